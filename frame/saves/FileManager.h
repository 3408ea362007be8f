#pragma once
// File access of the save store, in the persistent data folder. Every failure is
// written as an information line naming the full path and gives false.
#include <string>

namespace frame {

class FileManager {
 public:
  FileManager() = delete;

  // Creates or replaces the whole file (atomically).
  static bool WriteToFile(const std::string& fileName, const std::string& data);
  // The whole text; on failure `data` is empty.
  static bool LoadFromFile(const std::string& fileName, std::string& data);
  // A file that does not exist counts as deleted.
  static bool DeleteFile(const std::string& fileName);
  static bool Contains(const std::string& fileName);
};

}  // namespace frame
