#pragma once
// The engine log: information, warning and error lines, written to standard error.
// Tests install a sink (LogCapture) to read what was written. The texts the game
// logs are its own and are passed through unchanged.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Write(LogLevel level, std::string_view text);
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  template <class... A>
    requires(sizeof...(A) > 0)
  static void Info(fmt::format_string<A...> f, A&&... a) { Info(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
  template <class... A>
    requires(sizeof...(A) > 0)
  static void Warning(fmt::format_string<A...> f, A&&... a) { Warning(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
  template <class... A>
    requires(sizeof...(A) > 0)
  static void Error(fmt::format_string<A...> f, A&&... a) { Error(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

  // Replaces the sink; returns the previous one. An empty sink restores standard error.
  static Sink SetSink(Sink sink);
  // Minimum level written to standard error by the default sink.
  static void SetStderrLevel(LogLevel level);
};

// Outside input quoted in a log line: the text itself when it is at most `limit`
// bytes long, else its first `limit` bytes (a character is never cut) followed by
// "... (N bytes)", so a damaged file cannot make a huge line.
std::string Excerpt(std::string_view text, std::size_t limit = 80);

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line written while it exists (tests). Lines still reach the
// previous sink only when `echo` is set.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  Log::Sink previous_;
};

}  // namespace engine
