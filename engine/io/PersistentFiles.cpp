#include "engine/io/PersistentFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/runtime/World.h"

namespace engine::io {
namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Where WriteText puts the text before it takes the file's place.
std::string TemporaryName(std::string_view name) { return fmt::format(".{}.tmp", name); }
bool IsTemporaryName(std::string_view name) {
  return name.size() > 5 && name.front() == '.' && name.ends_with(".tmp") && IsPlainName(name.substr(1, name.size() - 5));
}

// The full path of an accepted name, or false with `error` set.
bool Resolve(std::string_view name, std::filesystem::path& path, std::string& error) {
  std::filesystem::path folder = DataFolder();
  if (folder.empty()) {
    error = "no persistent data folder is set";
    return false;
  }
  if (!IsPlainName(name)) {
    error = "refused file name \"" + std::string(name) + "\": not a plain name inside the data folder";
    return false;
  }
  path = folder / std::string(name);
  return true;
}

bool WriteAll(int fd, std::string_view text, std::string& error) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// What the next SyncWrites flushes: files written and folders changed since the last.
struct Unsynced {
  std::mutex mutex;
  std::set<std::filesystem::path> files;
  std::set<std::filesystem::path> folders;
};
Unsynced& Pending() {
  static Unsynced pending;
  return pending;
}
void NoteWritten(const std::filesystem::path& file) {
  Unsynced& pending = Pending();
  std::lock_guard lock(pending.mutex);
  pending.files.insert(file);
  pending.folders.insert(file.parent_path());
}
void NoteFolderChanged(const std::filesystem::path& folder) {
  Unsynced& pending = Pending();
  std::lock_guard lock(pending.mutex);
  pending.folders.insert(folder);
}

// Writes `text` into a new file at `path` (opened with `flags`); not flushed to the device.
bool WriteNewFile(const std::filesystem::path& path, int flags, std::string_view text, std::string& error) {
  // Non-blocking: a FIFO left in the way fails the open instead of holding it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | flags, 0644);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  bool ok = WriteAll(fd, text, error);
  if (::close(fd) != 0 && ok) {
    error = ErrnoText(errno);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Puts the temporary file in the target's place, atomically. Over a regular file the two
// names are exchanged and the old text, now under the temporary name, removed: renaming
// over a file makes ext4 start writing the new one to the device at once (its guard for
// programs that never sync), which costs several times the write itself. Anything else
// in the target's place (none, a folder, a link) goes through a plain rename, whose
// refusals stand.
bool Replace(const std::filesystem::path& temporary, const std::filesystem::path& target, std::string& error) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    // Should this fail, the next write truncates it and the next start removes it.
    ::unlink(temporary.c_str());
    return true;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = ErrnoText(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Flushes a file or folder to the device; one that is gone counts as flushed.
bool SyncPath(const std::filesystem::path& path, bool folder, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = path.string() + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) error = path.string() + ": " + ErrnoText(errno);
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  // Non-blocking, so a FIFO in the file's place cannot hold the open; it is then refused
  // as not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "not a regular file";
    ::close(fd);
    return false;
  }
  auto tooLarge = [&] {
    error = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return false;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  text = std::move(out);
  return true;
}

bool RemoveStaleTemporaries(std::vector<std::string>& removed, std::string& error) {
  removed.clear();
  std::filesystem::path folder = DataFolder();
  if (folder.empty()) {
    error = "no persistent data folder is set";
    return false;
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) {
    error = ec.message();
    return ec == std::errc::no_such_file_or_directory;
  }
  bool ok = true;
  for (; it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!IsTemporaryName(name)) continue;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    if (::unlink(it->path().c_str()) == 0) {
      removed.push_back(name);
    } else if (errno != ENOENT) {
      error = name + ": " + ErrnoText(errno);
      ok = false;
    }
  }
  if (ec) {
    error = ec.message();
    ok = false;
  }
  return ok;
}

std::filesystem::path DataFolder() {
  World* world = World::TryCurrent();
  return world ? world->Settings().dataDir : std::filesystem::path();
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path FullPath(std::string_view name) { return DataFolder() / std::string(name); }

bool ReadText(std::string_view name, std::string& text, std::string& error) {
  text.clear();
  std::filesystem::path path;
  if (!Resolve(name, path, error)) return false;
  return ReadRegularFile(path, kMaxFileBytes, text, error);
}

bool WriteText(std::string_view name, std::string_view text, std::string& error) {
  std::filesystem::path path;
  if (!Resolve(name, path, error)) return false;
  std::filesystem::path temporary = path.parent_path() / TemporaryName(name);
  if (!WriteNewFile(temporary, O_TRUNC, text, error) || !Replace(temporary, path, error)) return false;
  NoteWritten(path);
  return true;
}

bool DeleteFile(std::string_view name, std::string& error) {
  std::filesystem::path path;
  if (!Resolve(name, path, error)) return false;
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return true;
    error = ErrnoText(errno);
    return false;
  }
  NoteFolderChanged(path.parent_path());
  return true;
}

bool Exists(std::string_view name) {
  std::filesystem::path path;
  std::string error;
  if (!Resolve(name, path, error)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool CopyToNew(std::string_view from, std::string_view to, std::string& error) {
  std::filesystem::path source;
  std::filesystem::path target;
  if (!Resolve(from, source, error) || !Resolve(to, target, error)) return false;
  std::string text;
  if (!ReadRegularFile(source, kMaxFileBytes, text, error)) return false;
  // O_EXCL: an earlier copy is never overwritten.
  if (!WriteNewFile(target, O_EXCL, text, error)) return false;
  NoteWritten(target);
  return true;
}

bool SyncWrites(std::string& error) {
  std::set<std::filesystem::path> files;
  std::set<std::filesystem::path> folders;
  {
    Unsynced& pending = Pending();
    std::lock_guard lock(pending.mutex);
    files.swap(pending.files);
    folders.swap(pending.folders);
  }
  bool ok = true;
  auto sync = [&](const std::filesystem::path& path, bool folder) {
    std::string reason;
    if (SyncPath(path, folder, reason)) return;
    if (ok) error = reason;
    ok = false;
  };
  // Files before their folders, so a flushed rename never names unflushed data.
  for (const auto& file : files) sync(file, false);
  for (const auto& folder : folders) sync(folder, true);
  return ok;
}

}  // namespace engine::io
