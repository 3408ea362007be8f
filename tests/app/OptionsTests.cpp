// The command line and the route text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Route.h"

namespace {

using app::RouteStep;

// Returns nullopt when the arguments are accepted and an exit code when parsing ends the run. Text
// written to `out` is dropped; `error`, if given, is overwritten with whatever went to `err`, so
// it becomes empty when nothing was reported.
std::optional<int> Parse(const std::vector<std::string>& args, app::GameOptions& options, std::string* error = nullptr) {
  std::ostringstream out, err;
  std::optional<int> code = app::ParseOptions(args, options, out, err);
  if (error) *error = err.str();
  return code;
}

TEST(OptionsTest, BadValuesAreUsageErrors) {
  // Each row must fail by itself. 4294967296 is one more than a 32-bit unsigned seed can hold,
  // "0,1x" has a valid start but trailing text, and a lone "--frames" lacks its value. A route and
  // a stick exclude each other, so that pair is listed in both orders.
  const std::vector<std::vector<std::string>> cases = {
      {"--stick", "nan,1"},  {"--stick", "1,inf"},      {"--stick", "2,0"},       {"--stick", "0.5"},
      {"--stick", "0,1x"},   {"--seconds", "nan"},      {"--seconds", "inf"},     {"--seconds", "1e300"},
      {"--seconds", "-1"},   {"--frames", "-1"},        {"--frames", "1e3"},      {"--frames", "99999999999"},
      {"--seed", "-1"},      {"--seed", "4294967296"},  {"--frames"},             {"--bogus"},
      {"--route", "1,2", "--stick", "0,1"},             {"--stick", "0,1", "--route", "1,2"},
      {"--route", "1,nan"},  {"--route", "1,2:-1"},     {"--route", "1,2:inf"},   {"--route", "1"},
      {"--route", "tap:"},   {"--route", ""},           {"--route", "# only a comment"},
      {"--route", "1e7,0"},  {"--route", "1,2", "--route", "3,4"},                {"--route-file", "/nonexistent"},
  };
  for (const auto& args : cases) {
    // Fresh options for each row, so a route or stick left by an earlier row can't be the reason a
    // later one is refused.
    app::GameOptions options;
    std::string error;
    EXPECT_EQ(Parse(args, options, &error), app::kExitUsage) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

TEST(OptionsTest, GoodValuesAreTaken) {
  app::GameOptions options;
  EXPECT_EQ(Parse({"--seed", "4294967295", "--frames", "0", "--seconds", "2.5", "--stick", "-1,0.25", "--next-level"},
                  options),
            std::nullopt);
  EXPECT_EQ(options.seed, 4294967295u);
  EXPECT_EQ(options.frames, 0);
  EXPECT_EQ(options.seconds, 2.5);
  // Exact comparison works here because -1, 0.25 and 2.5 have exact binary representations.
  EXPECT_EQ(options.stick, std::make_pair(-1.0f, 0.25f));
  EXPECT_TRUE(options.nextLevel);
  // Calls ParseOptions directly, since the helper above discards the output stream that the help
  // text goes to.
  std::ostringstream out, err;
  EXPECT_EQ(app::ParseOptions({"--help"}, options, out, err), app::kExitOk);
  EXPECT_NE(out.str().find("--route-file"), std::string::npos);
}

TEST(OptionsTest, ARouteFromTheCommandLineOrAFileGivesTheSameSteps) {
  const std::vector<RouteStep> expected = {
      RouteStep::Point(1, -2.5f),
      RouteStep::Point(3, 4, 1.5),
      RouteStep::Tap("Next Level Button"),
  };
  app::GameOptions fromText;
  // Blanks around numbers and names are ignored, a plus sign is accepted, and the closing
  // semicolon adds no fourth step. The blanks inside the button's name stay.
  EXPECT_EQ(Parse({"--route", " 1,-2.5; +3, 4 :1.5 ;tap: Next Level Button;"}, fromText), std::nullopt);
  EXPECT_EQ(fromText.route, expected);

  auto file = std::filesystem::temp_directory_path() / ("hotel-route-" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // parsed. Line ends and semicolons both separate steps, and the carriage return must not end up
  // in the button's name.
  std::ofstream(file) << "# to the point\n1,-2.5   # first\n\n3,4:1.5;tap:Next Level Button\r\n";
  app::GameOptions fromFile;
  EXPECT_EQ(Parse({"--route-file", file.string()}, fromFile), std::nullopt);
  EXPECT_EQ(fromFile.route, expected);
  std::ofstream(file) << "1,2\n3,x\n";
  std::string error;
  EXPECT_EQ(Parse({"--route-file", file.string()}, fromFile, &error), app::kExitUsage);
  EXPECT_NE(error.find("line 2: \"3,x\""), std::string::npos) << error;
  std::filesystem::remove(file);
}

}  // namespace
