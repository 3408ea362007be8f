// The game, headless: builds the world on the sample data and runs its frames.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

namespace {

// An empty variable counts as unset, so the choice falls from XDG_DATA_HOME to HOME to a folder
// under the working directory.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hotel";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "hotel";
  return std::filesystem::current_path() / "saves";
}

}  // namespace

int main(int argc, char** argv) {
  app::GameOptions options;
  options.assets = std::filesystem::current_path() / "assets";
  options.dataDir = DefaultDataDir();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Runs after the defaults are set, so arguments can replace them. A returned code ends the
  // program before the game starts.
  if (std::optional<int> code = app::ParseOptions(args, options, std::cout, std::cerr)) return *code;
  return app::RunGame(options).exitCode;
}
