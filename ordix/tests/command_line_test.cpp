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
        {{"--", "-5"}, "45 53 \n"},  // a text that starts with a dash follows --
        {{"-"}, "45 \n"},            // a lone dash is a text
        {{""}, ""},                  // nothing, as the dialog shows nothing new
        {{"--", "--help"}, "45 45 104 101 108 112 \n"},
        {{"--", "--grab"}, "45 45 103 114 97 98 \n"},
        {{"--", "--"}, "45 45 \n"},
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
        {{"-5"}, "ordix: unknown option '-5'\n"},
        {{"--version=2"}, "ordix: option '--version' takes no value\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.message) + "Try 'ordix --help'.\n");
    }
}

TEST(OrdixCommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const auto run = RunWith({option});
        EXPECT_EQ(run.status, ExitStatus::Printed);
        EXPECT_EQ(
            run.out.rfind(
                "usage: ordix TEXT\n       ordix -- TEXT\n       ordix --help | --version\n", 0),
            0u);
        EXPECT_NE(run.out.find("Exit status: 0 printed, 2 usage error."), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    for (const char* option : {"--version", "-V"}) {
        const auto run = RunWith({option});
        EXPECT_EQ(run.status, ExitStatus::Printed);
        EXPECT_EQ(run.out, "ordix 1.0 (Velmora collection)\n");
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace ordix
