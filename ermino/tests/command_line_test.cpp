#include "ermino/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "velmora/testing/console_capture.h"

namespace ermino {
namespace {

auto RunWith(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole(
        [&](std::ostream& out, std::ostream& err) { return RunCommandLine(arguments, out, err); });
}

TEST(ErminoCommandLine, PrintsTheDescriptionAndOneLineEnd) {
    struct Case {
        std::string code;
        std::string out;
    };
    const Case cases[] = {
        {"2", std::string(std::strerror(ENOENT)) + "\n"},
        {"002", std::string(std::strerror(ENOENT)) + "\n"},
        {"", std::string(std::strerror(0)) + "\n"},
        {"4000", "no description available\n"},
        {"4294967298", "no description available\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunWith({c.code});
        EXPECT_EQ(run.status, ExitStatus::Described) << c.code;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(ErminoCommandLine, RefusesACodeThatIsNotAllDigits) {
    for (const char* code : {"+2", " 2", "2 ", "0x2", "two", "-"}) {
        const auto run = RunWith({code});
        EXPECT_EQ(run.status, ExitStatus::UsageError) << code;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "ermino: You can only enter numberic data as your error code !\n");
    }
}

TEST(ErminoCommandLine, ArgumentVectors) {
    struct Case {
        std::vector<std::string> arguments;
        ExitStatus status;
        std::string out;
        std::string err;
    };
    const std::string tryHelp = "Try 'ermino --help'.\n";
    const std::string notANumber =
        "ermino: You can only enter numberic data as your error code !\n";
    const Case cases[] = {
        {{}, ExitStatus::UsageError, "", "ermino: expected one CODE, got 0\n" + tryHelp},
        {{"1", "2"}, ExitStatus::UsageError, "", "ermino: expected one CODE, got 2\n" + tryHelp},
        {{"--", "2"}, ExitStatus::Described, std::string(std::strerror(ENOENT)) + "\n", ""},
        {{"--", "-2"}, ExitStatus::UsageError, "", notANumber},
        {{"-2"}, ExitStatus::UsageError, "", "ermino: unknown option '-2'\n" + tryHelp},
        {{"--bogus", "2"},
         ExitStatus::UsageError,
         "",
         "ermino: unknown option '--bogus'\n" + tryHelp},
        {{"--version"}, ExitStatus::Described, "ermino 1.0 (Velmora collection)\n", ""},
        {{"2", "-V"}, ExitStatus::Described, "ermino 1.0 (Velmora collection)\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ErminoCommandLine, HelpGoesToStandardOutput) {
    const auto run = RunWith({"--help"});
    EXPECT_EQ(run.status, ExitStatus::Described);
    EXPECT_EQ(run.out.rfind("usage: ermino CODE\n       ermino --help | --version\n", 0), 0u);
    EXPECT_NE(run.out.find("Exit status: 0 printed, 2 not a number or usage error."),
              std::string::npos);
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace ermino
