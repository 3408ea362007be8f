#pragma once
// The command line of the game.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

void PrintHelp(std::ostream& out);

// Fills `options` from the arguments (without the program name). Returns the exit
// code when the program should stop here: 0 after --help, 2 (kExitUsage) for an
// unknown option or a missing, malformed, non-finite or out-of-range value, with the
// reason written to `err`.
std::optional<int> ParseOptions(const std::vector<std::string>& args, GameOptions& options, std::ostream& out,
                                std::ostream& err);

}  // namespace app
