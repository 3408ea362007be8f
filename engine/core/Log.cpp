/*
 * Sends each log line to one process-wide sink if one is set, otherwise to standard error with a
 * level prefix and a minimum level. LogCapture puts its own sink in place and restores the former
 * one when destroyed, so nested captures must end in reverse order of creation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel& StderrLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "Warning: ";
    case LogLevel::Error: return "Error: ";
  }
  return "";
}
}  // namespace

std::string Excerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // When the byte at the cut continues a character, the cut moves back. "abcé" is 5 bytes; with
  // limit 4, text[4] is the second byte of é, so end drops to 3, giving "abc... (5 bytes)".
  std::size_t end = limit;
  // Back to the first byte of a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void Log::Write(LogLevel level, std::string_view text) {
  // A sink receives every level; the minimum below applies to standard error alone.
  if (auto& sink = CurrentSink()) {
    sink(level, text);
    return;
  }
  if (level < StderrLevel()) return;
  // A string_view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetStderrLevel(LogLevel level) { StderrLevel() = level; }

LogCapture::LogCapture(bool echo) {
  // Setting an empty sink is how the current one is fetched.
  previous_ = Log::SetSink(nullptr);
  Log::Sink previous = previous_;
  Log::SetSink([this, echo, previous](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (!echo) return;
    if (previous) {
      previous(level, text);
    } else {
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
  });
}

LogCapture::~LogCapture() { Log::SetSink(previous_); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& line : lines_)
    if (line.level == level && line.text.find(text) != std::string::npos) return true;
  return false;
}

std::size_t LogCapture::Count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& line : lines_)
    if (line.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
