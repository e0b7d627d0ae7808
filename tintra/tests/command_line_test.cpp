#include "tintra/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "velmora/testing/console_capture.h"

namespace tintra {
namespace {

auto RunWith(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole(
        [&](std::ostream& out, std::ostream& err) { return RunCommandLine(arguments, out, err); });
}

TEST(TintraCommandLine, PrintsHexThenRgbText) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    const Case cases[] = {
        {{"255", "128", "0"}, "#FF8000\n255 128   0\n"},
        {{"0", "0", "0"}, "#000000\n  0   0   0\n"},
        {{"10", "11", "12"}, "#0A0B0C\n 10  11  12\n"},
        {{"255", "255", "255"}, "#FFFFFF\n255 255 255\n"},
        {{"007", "0", "00"}, "#070000\n  7   0   0\n"},      // leading zeros are still decimal
        {{"--", "0", "-0", "5"}, "#000005\n  0   0   5\n"},  // minus zero is zero
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::Printed) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(TintraCommandLine, RejectsBadComponentsAsUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"256", "0", "0"}, "tintra: red component 256 is outside 0 to 255\n"},
        {{"--", "0", "-1", "0"}, "tintra: green component -1 is outside 0 to 255\n"},
        {{"--", "-5", "0", "0"}, "tintra: red component -5 is outside 0 to 255\n"},
        {{"-5", "0", "0"}, "tintra: unknown option '-5'\n"},
        {{"0", "0", "99999999999999999999999"},
         "tintra: blue component 99999999999999999999999 is outside 0 to 255\n"},
        {{"x", "0", "0"}, "tintra: red component 'x' is not a decimal number\n"},
        {{"0", "", "0"}, "tintra: green component '' is not a decimal number\n"},
        {{"0", "0", "0x10"}, "tintra: blue component '0x10' is not a decimal number\n"},
        {{"+5", "0", "0"}, "tintra: red component '+5' is not a decimal number\n"},
        {{" 5", "0", "0"}, "tintra: red component ' 5' is not a decimal number\n"},
        {{"5 ", "0", "0"}, "tintra: red component '5 ' is not a decimal number\n"},
        {{"1.5", "0", "0"}, "tintra: red component '1.5' is not a decimal number\n"},
        {{"-", "0", "0"}, "tintra: red component '-' is not a decimal number\n"},
        {{"\x1b[2J", "0", "0"}, "tintra: red component '\\x1b[2J' is not a decimal number\n"},
        {{"1", "2"}, "tintra: expected three components, red, green and blue (got 2)\n"},
        {{"1", "2", "3", "4"}, "tintra: expected three components, red, green and blue (got 4)\n"},
        {{"--", "1", "2", "3", "4"},
         "tintra: expected three components, red, green and blue (got 4)\n"},
        {{"--bogus"}, "tintra: unknown option '--bogus'\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err, std::string(c.message) + "Try 'tintra --help'.\n");
    }
}

TEST(TintraCommandLine, HelpAndVersionGoToStandardOutput) {
    const auto help = RunWith({"--help"});
    EXPECT_EQ(help.status, ExitStatus::Printed);
    EXPECT_EQ(help.out.rfind("usage: tintra RED GREEN BLUE\n       tintra --help | --version\n", 0),
              0u);
    EXPECT_NE(help.out.find("tintra -- -5 0 0"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const auto version = RunWith({"1", "-V"});
    EXPECT_EQ(version.status, ExitStatus::Printed);
    EXPECT_EQ(version.out, "tintra 1.0 (Velmora collection)\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace tintra
