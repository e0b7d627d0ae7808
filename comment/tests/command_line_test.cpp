/*
 * Runs the comment command in process, through RunCommandLine and two string streams, and checks
 * the exit status, the text on each stream and the files left behind. The table cases share one
 * test body, which builds the same set of files in a new temporary folder and puts that folder's
 * path in place of "@" in the arguments and the expected error text. Because the files are the
 * same for each case, the body can check out.txt, locked.txt and new.txt every time, even when the
 * case names another destination. Help and version have their own test, as they write to standard
 * output.
 */
#include "comment/command_line.h"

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
    // The test writes "old" to out.txt before the run, so "old" here means that the run left it
    // alone.
    std::string expectedOut;  // destination out.txt afterwards
};

// A std::string, so that the table can join it to a literal with +. It has to stand above the
// table, as objects in one source file are initialised from top to bottom.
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
    {"three paths",
     {"@/a.c", "@/out.txt", "x"},
     ExitStatus::UsageError,
     "comment: only one source and one destination\n" + kTryHelp,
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

// Puts the bare folder path in place of each "@", so a case writes the slash itself: "@/a.c"
// becomes the folder, then "/a.c". An empty argument stays empty, which the empty destination case
// relies on.
std::string InFolder(const std::string& text, const std::string& folder) {
    std::string result;
    for (const char character : text) {
        result += character == '@' ? folder : std::string(1, character);
    }
    return result;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase; a failure then shows the note in place of the raw bytes.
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
    // No write bit is left for anyone, so the append to this file has to be refused and its "old"
    // must survive.
    folder.SetMode("locked.txt", 0444);
    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments) {
        arguments.push_back(InFolder(argument, folder.root()));
    }
    std::ostringstream out;
    std::ostringstream err;

    EXPECT_EQ(RunCommandLine(arguments, out, err), c.status);

    EXPECT_EQ(err.str(), InFolder(c.expectedErr, folder.root()));
    EXPECT_EQ(ReadFile(folder.Path("out.txt")), c.expectedOut);
    EXPECT_EQ(ReadFile(folder.Path("locked.txt")), "old");
    // The case without a scanner names new.txt as its destination, and must fail before that file
    // is created.
    EXPECT_FALSE(Exists(folder.Path("new.txt")));
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, CommandLineTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& test) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used, not the note with its blanks: the first case is
                             // case_0.
                             return "case_" + std::to_string(test.index);
                         });

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> arguments;
        std::string outStart;
    } cases[] = {
        {{"--help"},
         "usage: comment [--append] SOURCE DESTINATION\n       comment --help | --version\n"},
        {{"a.c", "-h"}, "usage: comment [--append] SOURCE DESTINATION\n"},
        {{"--version"}, "comment 1.0 (Velmora collection)\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(c.arguments, out, err), ExitStatus::Scanned);
        // Compares just the beginning, so the help text may go on after it. Output shorter than
        // outStart still fails, as substr then returns the shorter text.
        EXPECT_EQ(out.str().substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace comment
