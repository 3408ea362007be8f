// The game, headless: builds the world on the sample data and runs its frames.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Game.h"

namespace {

void PrintHelp() {
  std::cout << "Usage: hotel [options]\n"
               "  --assets DIR     the data files (default: ./assets)\n"
               "  --data-dir DIR   the persistent data folder for saves\n"
               "                   (default: $XDG_DATA_HOME/hotel or ~/.local/share/hotel)\n"
               "  --seed N         the seed of the run's random source (default 12345)\n"
               "  --frames N       frames to simulate (default 600)\n"
               "  --seconds S      simulated seconds to run instead of a frame count\n"
               "  --next-level     raise the level and load the next one after the first load\n"
               "  --stick X,Y      hold the joystick at direction X,Y (each -1..1) from frame 10\n"
               "  --help           this text\n";
}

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
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    try {
      if (arg == "--help" || arg == "-h") {
        PrintHelp();
        return 0;
      } else if (arg == "--next-level") {
        options.nextLevel = true;
      } else if (arg == "--assets") {
        options.assets = value().value();
      } else if (arg == "--data-dir") {
        options.dataDir = value().value();
      } else if (arg == "--seed") {
        options.seed = static_cast<std::uint32_t>(std::stoul(value().value()));
      } else if (arg == "--frames") {
        options.frames = std::stoi(value().value());
      } else if (arg == "--stick") {
        std::string text = value().value();
        std::size_t comma = text.find(',');
        if (comma == std::string::npos) throw std::invalid_argument("stick");
        float x = std::stof(text.substr(0, comma));
        float y = std::stof(text.substr(comma + 1));
        if (x < -1 || x > 1 || y < -1 || y > 1) throw std::out_of_range("stick");
        options.stick = std::make_pair(x, y);
      } else if (arg == "--seconds") {
        options.seconds = std::stod(value().value());
      } else {
        std::cerr << "Unknown option: " << arg << "\n";
        PrintHelp();
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "Missing or bad value for " << arg << "\n";
      return 2;
    }
  }
  return app::RunGame(options);
}
