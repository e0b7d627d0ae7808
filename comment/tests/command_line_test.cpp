#include "comment/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using velmora::testing::Exists;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

struct CommandCase {
    const char* note;
    std::vector<std::string> arguments;  // "@" stands for the test's folder
    ExitStatus status;
    std::string expectedErr;  // standard error, "@" for the test's folder
    std::string expectedOut;  // destination out.txt afterwards
};

const std::string kTryHelp = "Try 'comment --help'.\n";
const std::string kOpenSourceFailed =
    "comment: Error: There was a problem while opening the source file !\n";
const std::string kOpenDestinationFailed =
    "comment: Error: There was a problem while opening the destination file !\n";

const CommandCase kCommandCases[] = {
    {"no arguments",
     {},
     ExitStatus::UsageError,
     "comment: a source and a destination are needed\n" + kTryHelp,
     "old"},
    {"one path",
     {"@/a.c"},
     ExitStatus::UsageError,
     "comment: a source and a destination are needed\n" + kTryHelp,
     "old"},
    {"two sources, one without a scanner",
     {"@/a.h", "@/a.c", "@/out.txt"},
     ExitStatus::Failed,
     "comment: no scanner for '@/a.h': the extension must be one of c, cpp, frm, cls, htm\n",
     " note   \r\n"},
    {"three sources in order, the rest appended",
     {"@/a.c", "@/-odd.cpp", "@/a.c", "@/out.txt"},
     ExitStatus::Scanned,
     "",
     " note   \r\n// odd\r\n note */  \r\n"},
    {"a missing source among others",
     {"@/a.c", "@/missing.c", "@/a.c", "@/out.txt"},
     ExitStatus::Failed,
     kOpenSourceFailed + "comment: @/missing.c: No such file or directory\n",
     " note   \r\n note */  \r\n"},
    {"lines", {"--lines", "@/a.c", "@/out.txt"}, ExitStatus::Scanned, "", "@/a.c:1:  note   \r\n"},
    {"lines, appended, two sources",
     {"--lines", "--append", "@/a.c", "--", "@/-odd.cpp", "@/out.txt"},
     ExitStatus::Scanned,
     "comment: APPEND !\n",
     "old@/a.c:1:  note */  \r\n@/-odd.cpp:1: // odd\r\n"},
    {"a value to --lines",
     {"--lines=yes", "@/a.c", "@/out.txt"},
     ExitStatus::UsageError,
     "comment: option '--lines' takes no value\n" + kTryHelp,
     "old"},
    {"unknown option",
     {"--replace", "@/a.c", "@/out.txt"},
     ExitStatus::UsageError,
     "comment: unknown option '--replace'\n" + kTryHelp,
     "old"},
    {"replace", {"@/a.c", "@/out.txt"}, ExitStatus::Scanned, "", " note   \r\n"},
    {"append",
     {"--append", "@/a.c", "@/out.txt"},
     ExitStatus::Scanned,
     "comment: APPEND !\n",
     "old note */  \r\n"},
    {"option after the paths",
     {"@/a.c", "@/out.txt", "--append"},
     ExitStatus::Scanned,
     "comment: APPEND !\n",
     "old note */  \r\n"},
    {"no scanner",
     {"@/a.h", "@/new.txt"},
     ExitStatus::Failed,
     "comment: no scanner for '@/a.h': the extension must be one of c, cpp, frm, cls, htm\n",
     "old"},
    {"no scanner, the name escaped",
     {"tty\x1b[2J\nname.h", "@/new.txt"},
     ExitStatus::Failed,
     "comment: no scanner for 'tty\\x1b[2J\\x0aname.h': the extension must be one of c, cpp, "
     "frm, cls, htm\n",
     "old"},
    {"missing source",
     {"@/missing.c", "@/out.txt"},
     ExitStatus::Failed,
     kOpenSourceFailed + "comment: @/missing.c: No such file or directory\n",
     "old"},
    {"a folder as source",
     {"@/folder.c", "@/out.txt"},
     ExitStatus::Failed,
     kOpenSourceFailed + "comment: @/folder.c: Is a directory\n",
     "old"},
    {"empty destination",
     {"@/a.c", ""},
     ExitStatus::Failed,
     kOpenDestinationFailed + "comment: '': No such file or directory\n",
     "old"},
    {"destination in a missing folder",
     {"@/a.c", "@/missing/new.txt"},
     ExitStatus::Failed,
     kOpenDestinationFailed + "comment: @/missing/new.txt: No such file or directory\n",
     "old"},
    {"a folder as destination",
     {"@/a.c", "@/folder.c"},
     ExitStatus::Failed,
     kOpenDestinationFailed + "comment: @/folder.c: Is a directory\n",
     "old"},
    {"read-only destination",
     {"--append", "@/a.c", "@/locked.txt"},
     ExitStatus::Failed,
     "comment: APPEND !\n" + kOpenDestinationFailed + "comment: @/locked.txt: Permission denied\n",
     "old"},
    {"same file",
     {"@/a.c", "@/a.c"},
     ExitStatus::Failed,
     "comment: Error: The source and the destination are the same file !\n",
     "old"},
    {"name like an option",
     {"--", "@/-odd.cpp", "@/out.txt"},
     ExitStatus::Scanned,
     "",
     "// odd\r\n"},
};

std::string InFolder(const std::string& text, const std::string& folder) {
    std::string result;
    for (const char character : text) {
        result += character == '@' ? folder : std::string(1, character);
    }
    return result;
}

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.note;
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, ExitsWithItsStatus) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    folder.Write("a.c", "/* note */");
    folder.Write("a.h", "/* note */");
    folder.Write("-odd.cpp", "// odd\n");
    folder.Write("out.txt", "old");
    folder.MakeFolder("folder.c");
    folder.Write("locked.txt", "old");
    folder.SetMode("locked.txt", 0444);
    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments) {
        arguments.push_back(InFolder(argument, folder.root()));
    }
    std::ostringstream out;
    std::ostringstream err;

    EXPECT_EQ(RunCommandLine(arguments, out, err), c.status);

    EXPECT_EQ(err.str(), InFolder(c.expectedErr, folder.root()));
    EXPECT_EQ(ReadFile(folder.Path("out.txt")), InFolder(c.expectedOut, folder.root()));
    EXPECT_EQ(ReadFile(folder.Path("locked.txt")), "old");
    EXPECT_FALSE(Exists(folder.Path("new.txt")));
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, CommandLineTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& test) {
                             return "case_" + std::to_string(test.index);
                         });

// DESTINATION "-": the extract goes to the descriptor given as standard output, here a file.
TEST(CommandLine, DashWritesToStandardOutput) {
    struct Case {
        std::vector<std::string> arguments;
        ExitStatus status;
        std::string extract;
        std::string err;
    };
    const Case cases[] = {
        {{"@/a.c", "-"}, ExitStatus::Scanned, " note   \r\n", ""},
        {{"--lines", "@/a.c", "@/b.htm", "-"},
         ExitStatus::Scanned,
         "@/a.c:1:  note   \r\n@/b.htm:2: x\r\n",
         ""},
        {{"--append", "@/a.c", "-"}, ExitStatus::Scanned, " note */  \r\n", "comment: APPEND !\n"},
        {{"@/a.h", "-"},
         ExitStatus::Failed,
         "",
         "comment: no scanner for '@/a.h': the extension must be one of c, cpp, frm, cls, htm\n"},
        {{"@/stdout.c", "@/a.c", "-"},
         ExitStatus::Failed,
         " note   \r\n",  // the first source scanned replaces: the skipped one wrote nothing
         "comment: Error: The source and the destination are the same file !\n"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        folder.Write("a.c", "/* note */");
        folder.Write("a.h", "/* note */");
        folder.Write("b.htm", "<p>\n<!x>");
        const auto standardOutput = folder.Write("stdout.c", "");
        const int fd = open(standardOutput.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<std::string> arguments;
        for (const auto& argument : c.arguments) {
            arguments.push_back(InFolder(argument, folder.root()));
        }
        std::ostringstream out;
        std::ostringstream err;

        EXPECT_EQ(RunCommandLine(arguments, out, err, fd), c.status);
        close(fd);

        EXPECT_EQ(ReadFile(standardOutput), InFolder(c.extract, folder.root()));
        EXPECT_EQ(err.str(), InFolder(c.err, folder.root()));
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(Exists(folder.Path("-")));
    }
}

TEST(CommandLine, AClosedStandardOutputIsNoDestination) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* note */");
    const int closed = open(folder.Path("a.c").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(closed, 0);
    close(closed);  // a number no file holds now
    std::ostringstream out;
    std::ostringstream err;

    EXPECT_EQ(RunCommandLine({source, "-"}, out, err, closed), ExitStatus::Failed);

    EXPECT_EQ(err.str(), "comment: standard output: Bad file descriptor\n");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> arguments;
        std::string outStart;
    } cases[] = {
        {{"--help"},
         "usage: comment [--append] [--lines] SOURCE... DESTINATION\n"
         "       comment --help | --version\n"},
        {{"a.c", "-h"}, "usage: comment [--append] [--lines] SOURCE... DESTINATION\n"},
        {{"--version"}, "comment 1.0 (Velmora collection)\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(c.arguments, out, err), ExitStatus::Scanned);
        EXPECT_EQ(out.str().substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace comment
