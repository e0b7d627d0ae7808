/*
 * Runs ermino's command line in-process and compares exit status, standard output and standard
 * error. Most tests go through RunWith, which captures both streams around RunCommandLine; the
 * last one goes through ProgramTool and the shared runner, because a failed write is noticed
 * there. Expected texts for codes are taken from strerror and so follow the current locale, while
 * the lines for names are written out in English.
 */
#include "ermino/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "ermino/error_names.h"

#include "velmora/testing/console_capture.h"

namespace ermino {
namespace {

// The lambda picks the overload that takes two streams, which leaves the locale alone; the one for
// ConsoleStreams would switch the whole test process to the user's language.
auto RunWith(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole(
        [&](std::ostream& out, std::ostream& err) { return RunCommandLine(arguments, out, err); });
}

TEST(ErminoCommandLine, PrintsTheDescriptionAndOneLineEnd) {
    struct Case {
        std::string code;
        std::string out;
    };
    // Leading zeros do not change the code and the empty text is code 0. 4294967298 is 2 to the
    // power of 32 plus 2, so a conversion that wrapped round would print the text of code 2.
    // Having no description is still an answer, hence the same status for every case.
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
    // "E NOENT" starts like a name, but its blank rules that out, so it is judged as a code and
    // refused. The lone "-" gets the same message, which shows that the parser passes it on as an
    // operand and not as an option.
    for (const char* code : {"+2", " 2", "2 ", "0x2", "2E", "E NOENT", "-"}) {
        const auto run = RunWith({code});
        EXPECT_EQ(run.status, ExitStatus::UsageError) << code;
        EXPECT_EQ(run.out, "");
        // The message is written out here and again in the next test, so a new wording of
        // kNotANumberText has to be made in both places.
        EXPECT_EQ(run.err, "ermino: You can only enter numberic data as your error code !\n");
    }
}

// Covers the choice between the jobs and the messages of each refusal, with both streams compared
// in full, so that a stray line on the wrong one fails the case.
TEST(ErminoCommandLine, ArgumentVectors) {
    struct Case {
        std::vector<std::string> arguments;
        ExitStatus status;
        std::string out;
        std::string err;
    };
    const std::string tryHelp = "Try 'ermino --help'.\n";
    // Carries no tryHelp line: the arguments were well formed and only the code's text was wrong.
    const std::string notANumber =
        "ermino: You can only enter numberic data as your error code !\n";
    // After "--" the text "-2" is an operand and fails as a code; without it, it fails as an
    // option. "-V" counts after an operand too. --search is a plain flag that takes no value, so
    // "perm --search" searches for perm: EPERM matches by its name, EACCES by "Permission". A
    // second name such as EWouldBlock prints the line of the number's main name, EAGAIN. A search
    // without a match is silent on both streams and shows only in its status.
    const Case cases[] = {
        {{}, ExitStatus::UsageError, "", "ermino: expected one CODE or NAME, got 0\n" + tryHelp},
        {{"1", "2"},
         ExitStatus::UsageError,
         "",
         "ermino: expected one CODE or NAME, got 2\n" + tryHelp},
        {{"--", "2"}, ExitStatus::Described, std::string(std::strerror(ENOENT)) + "\n", ""},
        {{"--", "-2"}, ExitStatus::UsageError, "", notANumber},
        {{"-2"}, ExitStatus::UsageError, "", "ermino: unknown option '-2'\n" + tryHelp},
        {{"--bogus", "2"},
         ExitStatus::UsageError,
         "",
         "ermino: unknown option '--bogus'\n" + tryHelp},
        {{"--version"}, ExitStatus::Described, "ermino 1.0 (Velmora collection)\n", ""},
        {{"2", "-V"}, ExitStatus::Described, "ermino 1.0 (Velmora collection)\n", ""},
        // Names, the list and the search.
        {{"ENOENT"}, ExitStatus::Described, "2 ENOENT No such file or directory\n", ""},
        {{"eacces"}, ExitStatus::Described, "13 EACCES Permission denied\n", ""},
        {{"EWouldBlock"},
         ExitStatus::Described,
         "11 EAGAIN Resource temporarily unavailable\n",
         ""},
        {{"EFOO"}, ExitStatus::NotFound, "", "ermino: no error number is named EFOO\n"},
        {{"two"}, ExitStatus::NotFound, "", "ermino: no error number is named two\n"},
        {{"--search", "no", "such", "FILE"},
         ExitStatus::Described,
         "2 ENOENT No such file or directory\n",
         ""},
        {{"perm", "--search"},
         ExitStatus::Described,
         "1 EPERM Operation not permitted\n13 EACCES Permission denied\n",
         ""},
        {{"--search", "--", "-", "xyzzy"}, ExitStatus::NotFound, "", ""},
        {{"--search", "xyzzy"}, ExitStatus::NotFound, "", ""},
        {{"--search"},
         ExitStatus::UsageError,
         "",
         "ermino: --search needs at least one WORD\n" + tryHelp},
        {{"--list", "2"},
         ExitStatus::UsageError,
         "",
         "ermino: --list takes no operand, got 2\n" + tryHelp},
        {{"--list", "--search", "x"},
         ExitStatus::UsageError,
         "",
         "ermino: --list and --search exclude each other\n" + tryHelp},
        {{"ENOENT", "EPERM"},
         ExitStatus::UsageError,
         "",
         "ermino: expected one CODE or NAME, got 2\n" + tryHelp},
    };
    for (const auto& c : cases) {
        // All cases share the checks below, so the trace is what names the failing arguments.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto run = RunWith(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ErminoCommandLine, ListsEveryNumberOnALineOfItsOwn) {
    const auto run = RunWith({"--list"});
    EXPECT_EQ(run.status, ExitStatus::Described);
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    // The count comes from ListErrorNumbers, so it follows the C library in use. A mismatch ends
    // the test before the first and last lines are read.
    ASSERT_EQ(all.size(), ListErrorNumbers().size());
    EXPECT_EQ(all.front(), "1 EPERM Operation not permitted");
    EXPECT_NE(std::find(all.begin(), all.end(), "2 ENOENT No such file or directory"), all.end());
    // A C library that names a number above 133 needs a new last line here.
    EXPECT_EQ(all.back(), "133 EHWPOISON Memory page has hardware error");
}

TEST(ErminoCommandLine, HelpGoesToStandardOutput) {
    const auto run = RunWith({"--help"});
    EXPECT_EQ(run.status, ExitStatus::Described);
    // With start position 0, rfind can match only at the very beginning, so the result is 0 when
    // the help starts with this text and npos otherwise.
    EXPECT_EQ(run.out.rfind("usage: ermino CODE\n"
                            "       ermino NAME\n"
                            "       ermino --list\n"
                            "       ermino --search WORD...\n"
                            "       ermino --help | --version\n",
                            0),
              0u);
    EXPECT_NE(run.out.find("Exit status: 0 printed, 1 unknown NAME or nothing found by --search, "
                           "2 not a number, usage error\nor standard output that could not be "
                           "written."),
              std::string::npos);
    EXPECT_EQ(run.err, "");
}

// Lines that never reached standard output (a full disk, a closed pipe) are no success of the
// program, and not the "nothing found" of status 1 either.
TEST(ErminoCommandLine, LinesThatCannotBeWrittenAreAFailure) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"2"}, {"ENOENT"}, {"--list"}, {"--search", "file"}}) {
        std::istringstream in;
        // A stream without a buffer is in the bad state from the start, so each write to it fails.
        std::ostream unwritable(nullptr);
        std::ostringstream err;
        const velmora::ConsoleStreams streams(in, unwritable, err);
        // RunCommandLine does not look at the state of its output stream and would return
        // Described here. Turning the lost output into OutputFailed is up to the runner, which
        // takes that status from ProgramTool.
        EXPECT_EQ(velmora::RunToolCommandLine(ProgramTool(), arguments, streams),
                  static_cast<int>(ExitStatus::OutputFailed))
            << arguments.front();
        // The program reads the user's language, so the reason comes in it.
        EXPECT_EQ(err.str(), "ermino: standard output: " + std::string(std::strerror(EIO)) + "\n");
    }
}

}  // namespace
}  // namespace ermino
