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

TEST(TintraCommandLine, PrintsTheColourInTheFormAskedFor) {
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
        {{"#FF8000"}, "#FF8000\n255 128   0\n"},
        {{"ff8000"}, "#FF8000\n255 128   0\n"},
        {{"#f80"}, "#FF8800\n255 136   0\n"},
        {{"--format=hex", "255", "128", "0"}, "#FF8000\n"},
        {{"--format", "rgb", "#0a0B0c"}, " 10  11  12\n"},
        {{"--format=css", "#FF8000"}, "rgb(255 128 0)\n"},
        {{"#FF8000", "--format=hsl"}, "hsl(30 100% 50%)\n"},
        {{"--format=hsl", "128", "128", "128"}, "hsl(0 0% 50%)\n"},
        {{"--format=all", "0", "128", "255"},
         "#0080FF\n  0 128 255\nrgb(0 128 255)\nhsl(210 100% 50%)\n"},
        {{"--format=hex", "--format=css", "#000"}, "rgb(0 0 0)\n"},  // the last one counts
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::Printed) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(TintraCommandLine, RejectsBadComponentsCodesAndFormsAsUsageErrors) {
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
        {{"1", "2"},
         "tintra: expected three components, red, green and blue, or one colour code (got 2)\n"},
        {{"1", "2", "3", "4"},
         "tintra: expected three components, red, green and blue, or one colour code (got 4)\n"},
        {{"--", "1", "2", "3", "4"},
         "tintra: expected three components, red, green and blue, or one colour code (got 4)\n"},
        {{},
         "tintra: expected three components, red, green and blue, or one colour code (got 0)\n"},
        {{"--bogus"}, "tintra: unknown option '--bogus'\n"},
        {{"#FF800"}, "tintra: '#FF800' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"F80"}, "tintra: 'F80' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"255"}, "tintra: '255' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"#GG0000"}, "tintra: '#GG0000' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"0xFF8000"}, "tintra: '0xFF8000' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"#\x1b[2J"}, "tintra: '#\\x1b[2J' is not a colour code (#RRGGBB, RRGGBB or #RGB)\n"},
        {{"--format=HEX", "#FF8000"},
         "tintra: 'HEX' is not a FORM for '--format' (use hex, rgb, css, hsl or all)\n"},
        {{"--format", "#FF8000"},  // the code is taken as the form
         "tintra: '#FF8000' is not a FORM for '--format' (use hex, rgb, css, hsl or all)\n"},
        {{"--format"}, "tintra: option '--format' needs a value FORM\n"},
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
    EXPECT_EQ(help.out.rfind("usage: tintra [--format=FORM] RED GREEN BLUE\n"
                             "       tintra [--format=FORM] CODE\n"
                             "       tintra --help | --version\n",
                             0),
              0u);
    EXPECT_NE(help.out.find("--format=FORM"), std::string::npos);
    EXPECT_NE(help.out.find("tintra -- -5 0 0"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const auto version = RunWith({"1", "-V"});
    EXPECT_EQ(version.status, ExitStatus::Printed);
    EXPECT_EQ(version.out, "tintra 1.0 (Velmora collection)\n");
    EXPECT_EQ(version.err, "");
}

// A result that never reached standard output (a full disk, a closed pipe) is no success.
TEST(TintraCommandLine, AColourThatCannotBeWrittenIsAFailure) {
    std::ostream unwritable(nullptr);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine({"255", "128", "0"}, unwritable, err), ExitStatus::OutputFailed);
    EXPECT_EQ(err.str(), "tintra: standard output: Input/output error\n");
}

}  // namespace
}  // namespace tintra
