/*
 * Thin wrappers over engine::io that turn its error text into a log line and a plain true or
 * false. Contains is the exception: it passes the answer on and logs nothing.
 */
#include "frame/saves/FileManager.h"

#include "engine/core/Log.h"
#include "engine/io/PersistentFiles.h"

namespace frame {

bool FileManager::WriteToFile(const std::string& fileName, const std::string& data) {
  std::string error;
  if (engine::io::WriteText(fileName, data, error)) return true;
  engine::Log::Info("Failed to write to {0} with exception {1}", engine::io::FullPath(fileName).string(), error);
  return false;
}

bool FileManager::LoadFromFile(const std::string& fileName, std::string& data) {
  std::string error;
  if (engine::io::ReadText(fileName, data, error)) return true;
  // Drops whatever a failed read may have left behind, so a caller that ignores the result sees an
  // empty text.
  data.clear();
  engine::Log::Info("Failed to read from {0} with exception {1}", engine::io::FullPath(fileName).string(), error);
  return false;
}

bool FileManager::DeleteFile(const std::string& fileName) {
  std::string error;
  if (engine::io::DeleteFile(fileName, error)) return true;
  engine::Log::Info("Failed to delete from {0} with exception {1}", engine::io::FullPath(fileName).string(), error);
  return false;
}

bool FileManager::Contains(const std::string& fileName) { return engine::io::Exists(fileName); }

}  // namespace frame
