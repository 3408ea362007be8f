#pragma once
// Whole-file text access in the persistent data folder (WorldSettings::dataDir of the
// current world, set by --data-dir).
//
// Promises:
// - Every file is named by a plain name inside the folder. A name that is empty, holds a
//   path separator or a NUL, or is "." or "..", is refused: outside input never picks a
//   path outside the folder.
// - Texts are bytes as stored (UTF-8), without conversion.
// - WriteText replaces the file atomically: the text goes to a temporary file in the
//   same folder, which takes the old one's place once it holds the whole text (over a
//   regular file the two names are exchanged and the old file removed; see Durability).
//   No temporary file is left behind, on success or failure.
//
// Durability. Once WriteText (or DeleteFile, CopyToNew) returns, the change is in the
// system's file cache: every later read sees it, and a process killed at any moment
// leaves either the old file or the new one, never a truncated one. It reaches the
// device only at SyncWrites, which World::SetPaused(true) and World::Quit call after
// their events: those are where a phone may end the process for good or lose power
// unnoticed. A power loss or system crash between two syncs may undo the changes since
// the last one; a file then reads as an earlier whole text or as empty (which the save
// store reads as nothing stored), as the replacement is not ordered after the new data.
// Syncing every change would cost far more than the write itself, and so would ext4's
// own ordering of a plain rename over a file (it starts the new file's write-back on
// every replacement), which the exchange of names does not trigger.
// - Reads refuse anything but a regular file (a FIFO never blocks the open) and files
//   larger than kMaxFileBytes.
// - Every failure is a false result with `error` set to a readable reason; nothing is
//   logged and nothing throws. Without a current world or with an empty dataDir every
//   call fails.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::io {

// Far above any save or data file the game writes or ships.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

// Reads a regular file of at most `maxBytes` bytes at any path (data files use it too).
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

// The folder, or an empty path when there is none.
std::filesystem::path DataFolder();
bool IsPlainName(std::string_view name);
// The folder joined with `name`, for messages; also for refused names.
std::filesystem::path FullPath(std::string_view name);

bool ReadText(std::string_view name, std::string& text, std::string& error);
bool WriteText(std::string_view name, std::string_view text, std::string& error);
// A file that does not exist counts as deleted.
bool DeleteFile(std::string_view name, std::string& error);
bool Exists(std::string_view name);
// Copies `from` to `to`; fails, changing nothing, when `to` already exists.
bool CopyToNew(std::string_view from, std::string_view to, std::string& error);
// Deletes the temporary files that a write interrupted by a kill left in the folder;
// `removed` names them. A folder that does not exist holds none.
bool RemoveStaleTemporaries(std::vector<std::string>& removed, std::string& error);

// Flushes to the device every file written and every folder changed since the last
// sync (see Durability above), in any world. A file gone since is skipped; false with
// `error` naming the first file that could not be flushed (the others still are).
bool SyncWrites(std::string& error);

}  // namespace engine::io
