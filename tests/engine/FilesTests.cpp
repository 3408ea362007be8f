// The persistent data folder: plain names only, atomic replace, failures as values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/io/PersistentFiles.h"
#include "engine/runtime/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The process id separates parallel runs and the counter separates tests within one run. An old
// folder with the same name is removed first. The data folder sits one level below the returned
// root, so a test can place files beside it that are still cleaned up.
fs::path MakeFolder() {
  static int counter = 0;
  fs::path root = fs::temp_directory_path() /
                  ("files-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(root);
  fs::create_directories(root / "data");
  return root;
}

WorldSettings InFolder(const fs::path& folder) {
  WorldSettings settings;
  settings.dataDir = folder;
  return settings;
}

class FilesTest : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration, and each one here uses the one
  // before it: root_, folder_, world_. Reordering the fields would break this.
  FilesTest() : root_(MakeFolder()), folder_(root_ / "data"), world_(InFolder(folder_)) {}
  ~FilesTest() override { fs::remove_all(root_); }

  // Hidden names and folders are listed too, so a leftover temporary file such as ".a.save.tmp"
  // would show up in a comparison.
  std::set<std::string> Listing(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  // Reads around the io functions and in binary mode, so a test sees the exact bytes on disk. A
  // missing file gives an empty string.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  fs::path folder_;
  World world_;
  std::string error_;
};

TEST_F(FilesTest, WriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  // Multi-byte UTF-8 characters and a newline check that text is stored byte for byte. It is also
  // shorter than the first text written, so an overwrite without truncation would leave a visible
  // tail.
  const std::string text = "{\"caf\xC3\xA9\":\"\xE2\x82\xAC\"}\n";
  std::ofstream(folder_ / ".a.save.tmp") << "left by a crash";
  ASSERT_TRUE(io::WriteText("a.save", "a much longer first text that the second must not keep", error_));
  ASSERT_TRUE(io::WriteText("a.save", text, error_)) << error_;
  EXPECT_EQ(Bytes("a.save"), text);
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"a.save"});

  std::string read = "stale";
  ASSERT_TRUE(io::ReadText("a.save", read, error_));
  EXPECT_EQ(read, text);
  EXPECT_TRUE(io::Exists("a.save"));
  EXPECT_EQ(io::FullPath("a.save"), folder_ / "a.save");
}

TEST_F(FilesTest, SyncFlushesWhatWasWrittenAndSkipsFilesGoneSince) {
  ASSERT_TRUE(io::WriteText("a.save", "kept", error_));
  ASSERT_TRUE(io::WriteText("b.save", "gone", error_));
  ASSERT_TRUE(io::CopyToNew("a.save", "a.save.damaged", error_));
  ASSERT_TRUE(io::DeleteFile("a.save.damaged", error_));
  // Removed behind the library's back, unlike a.save.damaged, which goes through DeleteFile. The
  // sync must accept both kinds of missing file.
  fs::remove(folder_ / "b.save");
  EXPECT_TRUE(io::SyncWrites(error_)) << error_;
  EXPECT_EQ(Bytes("a.save"), "kept");
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"a.save"});
  // Nothing is left to flush, and a folder removed since is skipped too.
  EXPECT_TRUE(io::SyncWrites(error_)) << error_;
  ASSERT_TRUE(io::WriteText("c.save", "x", error_));
  fs::remove_all(folder_);
  EXPECT_TRUE(io::SyncWrites(error_)) << error_;
}

TEST_F(FilesTest, AFailedReplaceKeepsTheOldTargetAndRemovesItsTemporaryFile) {
  // A folder in the file's place: the rename over it fails.
  fs::create_directories(folder_ / "b.save" / "inside");
  EXPECT_FALSE(io::WriteText("b.save", "text", error_));
  EXPECT_FALSE(error_.empty());
  EXPECT_TRUE(fs::is_directory(folder_ / "b.save" / "inside"));
  EXPECT_EQ(Listing(folder_), std::set<std::string>{"b.save"});

  std::string read = "stale";
  EXPECT_FALSE(io::ReadText("b.save", read, error_));
  // A failed read clears the output, so a caller that ignores the result does not go on with old
  // text.
  EXPECT_EQ(read, "");
  EXPECT_FALSE(io::DeleteFile("b.save", error_));
}

TEST_F(FilesTest, MissingFilesReadAsFailuresAndDeleteAsSuccess) {
  std::string read;
  EXPECT_FALSE(io::ReadText("none.save", read, error_));
  EXPECT_NE(error_.find("No such file"), std::string::npos) << error_;
  EXPECT_FALSE(io::Exists("none.save"));
  // Deleting a file that is not there succeeds, since the wanted state is already reached.
  EXPECT_TRUE(io::DeleteFile("none.save", error_));

  ASSERT_TRUE(io::WriteText("c.save", "x", error_));
  EXPECT_TRUE(io::DeleteFile("c.save", error_));
  EXPECT_FALSE(io::Exists("c.save"));
}

TEST_F(FilesTest, CopyToNewNeverOverwrites) {
  ASSERT_TRUE(io::WriteText("d.save", "damaged", error_));
  ASSERT_TRUE(io::CopyToNew("d.save", "d.save.damaged", error_)) << error_;
  EXPECT_EQ(Bytes("d.save.damaged"), "damaged");

  // The source now differs from the earlier copy, so an overwrite would change "damaged" to
  // "newer" and be noticed.
  ASSERT_TRUE(io::WriteText("d.save", "newer", error_));
  EXPECT_FALSE(io::CopyToNew("d.save", "d.save.damaged", error_));
  EXPECT_EQ(Bytes("d.save.damaged"), "damaged");
  EXPECT_FALSE(io::CopyToNew("missing.save", "e.save", error_));
  EXPECT_FALSE(io::Exists("e.save"));
}

TEST_F(FilesTest, NamesThatLeaveTheFolderAreRefused) {
  // The name with the embedded null needs its explicit length of 3. Built from the bare literal it
  // would end at "x", which is a plain name.
  const std::string names[] = {"", ".", "..", "../outside.save", "sub/x.save", "sub\\x.save",
                               std::string("x\0y", 3), "/tmp/abs.save"};
  // The subfolder and the outside file really exist, so the refusals come from the names and not
  // from missing targets.
  fs::create_directories(folder_ / "sub");
  std::ofstream(root_ / "outside.save") << "outside";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string read;
    EXPECT_FALSE(io::IsPlainName(name));
    EXPECT_FALSE(io::WriteText(name, "x", error_));
    EXPECT_NE(error_.find("refused"), std::string::npos);
    EXPECT_FALSE(io::ReadText(name, read, error_));
    EXPECT_FALSE(io::DeleteFile(name, error_));
    EXPECT_FALSE(io::Exists(name));
  }
  EXPECT_TRUE(fs::exists(root_ / "outside.save"));
  EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
  // Leading dots alone do no harm; only the exact names "." and ".." are refused for their dots.
  EXPECT_TRUE(io::IsPlainName("..hidden.save"));
}

TEST(FilesWithoutFolderTest, EveryCallFailsWithoutADataFolder) {
  std::string error;
  std::string read;
  {
    World world;  // no dataDir: nothing may land in the working folder
    EXPECT_FALSE(io::WriteText("a.save", "x", error));
    EXPECT_NE(error.find("no persistent data folder"), std::string::npos);
    EXPECT_FALSE(io::ReadText("a.save", read, error));
    EXPECT_FALSE(io::DeleteFile("a.save", error));
  }
  // The world has ended with the block above, so this call runs with no world at all and must
  // still fail as a value.
  EXPECT_FALSE(io::WriteText("a.save", "x", error));
  EXPECT_FALSE(fs::exists("a.save"));
}

}  // namespace
}  // namespace engine
