#include "ordix/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "velmora/testing/console_capture.h"

namespace ordix {
namespace {

auto RunWith(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole(
        [&](std::ostream& out, std::ostream& err) { return RunCommandLine(arguments, out, err); });
}

TEST(OrdixCommandLine, PrintsTheCodesOfTheText) {
    struct Case {
        std::vector<std::string> arguments;
        const char* out;
    };
    const Case cases[] = {
        {{"AB"}, "65 66 \n"},
        {{"a b"}, "97 32 98 \n"},
        {{"\xc3\xa9"}, "-61 -87 \n"},
        {{"-5"}, "45 53 \n"},  // a dash is text unless it is an option the tool knows
        {{""}, ""},            // nothing, as the dialog shows nothing new
        {{"--", "--help"}, "45 45 104 101 108 112 \n"},
        {{"--", ""}, ""},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::Printed) << c.out;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(OrdixCommandLine, TakesATextLongerThanTheInputBox) {
    const auto run = RunWith({std::string(1000, 'A')});
    EXPECT_EQ(run.status, ExitStatus::Printed);
    EXPECT_EQ(run.out.size(), 3001u);
}

TEST(OrdixCommandLine, RefusesAnythingButOneText) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "ordix: expected one TEXT, got 0 (quote a text that holds blanks)\n"},
        {{"a", "b"}, "ordix: expected one TEXT, got 2 (quote a text that holds blanks)\n"},
        {{"--"}, "ordix: expected one TEXT, got 0 (quote a text that holds blanks)\n"},
        {{"--", "a", "b"}, "ordix: expected one TEXT, got 2 (quote a text that holds blanks)\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.message) +
                               "usage: ordix TEXT\n"
                               "       ordix -- TEXT\n"
                               "       ordix --help\n");
    }
}

TEST(OrdixCommandLine, HelpGoesToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const auto run = RunWith({option});
        EXPECT_EQ(run.status, ExitStatus::Printed);
        EXPECT_EQ(run.out.rfind("usage: ordix TEXT\n", 0), 0u);
        EXPECT_NE(run.out.find("Exit status: 0 printed, 2 usage error."), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace ordix
