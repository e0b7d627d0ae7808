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
    std::string expectedErr;  // contained in standard error ("" = empty)
    std::string expectedOut;  // destination out.txt afterwards; "-" = must not exist
};

const CommandCase kCommandCases[] = {
    {"no arguments", {}, ExitStatus::UsageError, "usage: comment", "old"},
    {"one path", {"@/a.c"}, ExitStatus::UsageError, "usage: comment", "old"},
    {"three paths", {"@/a.c", "@/out.txt", "x"}, ExitStatus::UsageError, "usage:", "old"},
    {"unknown option",
     {"--replace", "@/a.c", "@/out.txt"},
     ExitStatus::UsageError,
     "unknown option '--replace'",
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
     "APPEND !",
     "old note */  \r\n"},
    {"no scanner",
     {"@/a.h", "@/new.txt"},
     ExitStatus::Failed,
     "the extension must be one of c, cpp, frm, cls, htm\n",
     "old"},
    {"no scanner, the name escaped",
     {"tty\x1b[2J\nname.h", "@/new.txt"},
     ExitStatus::Failed,
     "comment: no scanner for 'tty\\x1b[2J\\x0aname.h'",
     "old"},
    {"missing source",
     {"@/missing.c", "@/out.txt"},
     ExitStatus::Failed,
     "comment: Error: There was a problem while opening the source file !\n",
     "old"},
    {"empty destination",
     {"@/a.c", ""},
     ExitStatus::Failed,
     "There was a problem while opening the destination file !",
     "old"},
    {"same file", {"@/a.c", "@/a.c"}, ExitStatus::Failed, "are the same file !", "old"},
    {"name like an option",
     {"--", "@/-odd.cpp", "@/out.txt"},
     ExitStatus::Scanned,
     "",
     "// odd\r\n"},
};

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
    std::vector<std::string> arguments;
    for (auto argument : c.arguments) {
        if (argument.rfind("@", 0) == 0) {
            argument = folder.root() + argument.substr(1);
        }
        arguments.push_back(argument);
    }
    std::ostringstream out;
    std::ostringstream err;

    EXPECT_EQ(RunCommandLine(arguments, out, err), c.status);

    if (c.expectedErr.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        EXPECT_NE(err.str().find(c.expectedErr), std::string::npos) << err.str();
    }
    EXPECT_EQ(ReadFile(folder.Path("out.txt")), c.expectedOut);
    EXPECT_FALSE(Exists(folder.Path("new.txt")));
    EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, CommandLineTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& test) {
                             return "case_" + std::to_string(test.index);
                         });

TEST(CommandLine, HelpGoesToStandardOutput) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine({"--help"}, out, err), ExitStatus::Scanned);
    EXPECT_NE(out.str().find("usage: comment [--append] SOURCE DESTINATION"), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace comment
