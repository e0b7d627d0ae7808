/*
 * Runs the front command inside the test process with two made-up tools, alpha and be, and a
 * starter that records what it is asked to start instead of starting it. RunFront joins the three
 * and hands back the status and both output streams, while the starter stays with the test, which
 * then reads whether, where and with what arguments a tool would have run. The last two tests skip
 * that path and call the helpers for a tool's options and for the program folder directly.
 */
#include "front/front_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "velmora/testing/console_capture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace cli = velmora::cli;

// Stands in for the system's program start. Start returns the error number given at construction,
// so a test picks the failure it wants to see handled without needing a missing or unreadable
// program on disk.
class RecordingStarter final : public front::ProgramStarter {
  public:
    explicit RecordingStarter(int error) : error_(error) {}
    int Start(const std::string& path, const std::vector<std::string>& arguments) override {
        // Calls are counted, but the path and arguments are overwritten, so they describe the
        // latest call only.
        ++starts;
        startedPath = path;
        startedArguments = arguments;
        return error_;
    }
    int starts = 0;
    std::string startedPath;
    std::vector<std::string> startedArguments;

  private:
    int error_;
};

cli::Declaration MakeDeclaration(std::string program, std::string summary) {
    cli::Declaration declaration;
    declaration.program = std::move(program);
    declaration.summary = std::move(summary);
    return declaration;
}

// kTools stores the addresses of these two, so they have to live as long as it does. The names
// differ in length on purpose of the list test: 'alpha' plus two spaces and 'be' plus five both
// reach column seven of the name field.
const cli::Declaration kAlpha = MakeDeclaration("alpha", "does the first thing");
const cli::Declaration kBe = MakeDeclaration("be", "does the second");
const std::vector<front::Tool> kTools{{&kAlpha}, {&kBe, false}};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The starter comes in by reference because its records are read after the run. The folder is
// fixed, so every expected program path begins with /opt/tools.
Outcome RunFront(const std::vector<std::string>& arguments, RecordingStarter& starter) {
    const auto run = velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return front::RunFrontCommand(arguments, kTools, "/opt/tools", out, err, starter);
    });
    return {run.status, run.out, run.err};
}

struct ListCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
};

class FrontListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(FrontListTest, ListsEveryToolOnALineOfItsOwnAndStartsNothing) {
    RecordingStarter starter(0);
    const Outcome outcome = RunFront(GetParam().arguments, starter);
    EXPECT_EQ(outcome.status, 0);
    // The usage must come first; the rows below may follow anywhere after it, but their leading
    // newline ties them to the start of a line.
    EXPECT_THAT(outcome.out, ::testing::StartsWith("usage: velmora TOOL [ARGUMENT...]\n"
                                                   "       velmora --help | --version\n\n"));
    // Names padded to one column.
    EXPECT_THAT(outcome.out,
                HasSubstr("\n  alpha  does the first thing\n  be     does the second\n"));
    EXPECT_THAT(outcome.err, IsEmpty());
    EXPECT_EQ(starter.starts, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, FrontListTest,
                         ::testing::Values(ListCase{"alone", {}}, ListCase{"long", {"--help"}},
                                           ListCase{"short", {"-h"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FrontCommandTest, VersionIsTheCollectionsVersionLine) {
    for (const char* option : {"--version", "-V"}) {
        RecordingStarter starter(0);
        const Outcome outcome = RunFront({option}, starter);
        EXPECT_EQ(outcome.status, 0) << option;
        // The expected line comes from the shared version text, so a new version number needs no
        // change here. The literal name in the next check does not depend on that function.
        EXPECT_EQ(outcome.out, cli::VersionText(front::CommandLineDeclaration()) + "\n") << option;
        EXPECT_THAT(outcome.out, HasSubstr("velmora ")) << option;
        EXPECT_EQ(starter.starts, 0);
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    // Only a part of standard error; the test looks for the pointer to the help separately.
    std::string message;
};

class FrontRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FrontRefusalTest, IsAUsageErrorAndStartsNothing) {
    RecordingStarter starter(0);
    const Outcome outcome = RunFront(GetParam().arguments, starter);
    EXPECT_EQ(outcome.status, front::kUsageError);
    EXPECT_THAT(outcome.out, IsEmpty());
    EXPECT_THAT(outcome.err, HasSubstr(GetParam().message));
    EXPECT_THAT(outcome.err, HasSubstr("velmora --help"));
    EXPECT_EQ(starter.starts, 0);
}

// In the last case the input holds the raw bytes 0x1B and 0x07, while the expected message holds
// the visible characters \x1b and \x07, hence the doubled backslashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrontRefusalTest,
    ::testing::Values(
        RefusalCase{"unknown_tool", {"gamma", "x"}, "velmora: 'gamma' is not a tool"},
        // A tool's name must match whole: no prefix, no other case, no path.
        RefusalCase{"prefix", {"alph"}, "'alph' is not a tool"},
        RefusalCase{"other_case", {"Alpha"}, "'Alpha' is not a tool"},
        RefusalCase{"path", {"../alpha"}, "'../alpha' is not a tool"},
        RefusalCase{"empty", {""}, "'' is not a tool"},
        RefusalCase{"unknown_option", {"--dry-run", "alpha"}, "unknown option '--dry-run'"},
        // A name from outside reaches the terminal escaped.
        RefusalCase{"escaped", {"\x1b]0;owned\a"}, "'\\x1b]0;owned\\x07' is not a tool"}),
    [](const auto& test) { return std::string(test.param.name); });

// A tool's name or a front command's option within two edits gets the one it most likely meant.
TEST(FrontCommandTest, SuggestsWhatATypoMeant) {
    // Messages are compared whole, so a case without 'did you mean' also proves that nothing was
    // suggested. 'lapha' is two edits from 'alpha' (drop the l, put it back after the a) and gets
    // a suggestion; 'b' is one edit from 'be' and gets none, so distance alone does not decide.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"alpah", "x"}, "'alpah' is not a tool of the collection; did you mean 'alpha'?"},
        {{"lapha"}, "'lapha' is not a tool of the collection; did you mean 'alpha'?"},
        {{"bee"}, "'bee' is not a tool of the collection; did you mean 'be'?"},
        {{"Be"}, "'Be' is not a tool of the collection; did you mean 'be'?"},
        {{"b"}, "'b' is not a tool of the collection"},
        {{"gamma"}, "'gamma' is not a tool of the collection"},
        {{"--hepl"}, "unknown option '--hepl'; did you mean '--help'?"},
        {{"--versoin"}, "unknown option '--versoin'; did you mean '--version'?"},
        {{"--dry-run", "alpha"},
         "unknown option '--dry-run'; the options go after the tool's name"},
        {{"-x"}, "unknown option '-x'; the options go after the tool's name"},
    };
    for (const auto& c : cases) {
        RecordingStarter starter(0);
        const Outcome outcome = RunFront(c.arguments, starter);
        // Labels a failure with the first argument, so each case needs at least one.
        EXPECT_EQ(outcome.status, front::kUsageError) << c.arguments[0];
        EXPECT_EQ(outcome.err, "velmora: " + c.message + "\nTry 'velmora --help'.\n");
        EXPECT_EQ(starter.starts, 0);
    }
}

// Options after the tool's name belong to the tool: --help and -V are passed on, not answered
// here, and the empty argument keeps its place. Argument zero becomes 'velmora be', the words the
// user typed.
TEST(FrontCommandTest, StartsTheToolFromTheProgramFolderWithItsArgumentsUnchanged) {
    RecordingStarter starter(ENOENT);
    RunFront({"be", "--help", "two words", "", "-V"}, starter);
    EXPECT_EQ(starter.starts, 1);
    EXPECT_EQ(starter.startedPath, "/opt/tools/be");
    EXPECT_EQ(starter.startedArguments,
              (std::vector<std::string>{"velmora be", "--help", "two words", "", "-V"}));
}

// The statuses follow the shell's convention: 127 when the program is not found, 126 when it is
// there but cannot be run.
struct StartFailureCase {
    const char* name;
    int error;
    int status;
};

class FrontStartFailureTest : public ::testing::TestWithParam<StartFailureCase> {};

TEST_P(FrontStartFailureTest, NamesTheProgramAndTheReason) {
    RecordingStarter starter(GetParam().error);
    const Outcome outcome = RunFront({"alpha"}, starter);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.err,
              cli::SystemErrorLine("velmora", "/opt/tools/alpha", GetParam().error) + "\n");
    // Checks the path on its own, whatever wording the shared error line uses.
    EXPECT_THAT(outcome.err, HasSubstr("/opt/tools/alpha"));
}

INSTANTIATE_TEST_SUITE_P(Errors, FrontStartFailureTest,
                         ::testing::Values(StartFailureCase{"missing", ENOENT, 127},
                                           StartFailureCase{"not_allowed", EACCES, 126},
                                           StartFailureCase{"not_a_program", ENOEXEC, 126}),
                         [](const auto& test) { return std::string(test.param.name); });

// The same declaration is asked for twice, so the difference comes from the second field alone:
// one option of its own without the shared layer, three with it.
TEST(FrontCommandTest, StandardOptionsComeOnlyWithTheSharedLayer) {
    cli::Declaration declaration = MakeDeclaration("alpha", "does the first thing");
    declaration.AddFlag("fast", '\0', "goes fast");
    const std::vector<cli::Option> layer = front::OptionsOf({&declaration, true});
    const std::vector<cli::Option> own = front::OptionsOf({&declaration, false});
    // Has to stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(own.size(), 1U);
    EXPECT_EQ(own.front().name, "fast");
    EXPECT_EQ(layer.size(), 3U);
}

struct FolderCase {
    std::optional<std::string> executable;
    const char* folder;
};

// The executable's last component is dropped and the relative folder appended as text, with '..'
// left in place: /usr/bin/velmora gives /usr/bin/../libexec/velmora. A program directly under the
// root must not produce a double slash.
TEST(FrontCommandTest, ProgramFolderIsBesideTheFrontCommandsOwnFolderOrTheInstalledOne) {
    const FolderCase cases[] = {
        {"/usr/bin/velmora", "/usr/bin/../libexec/velmora"},
        {"/tmp/stage/usr/local/bin/velmora", "/tmp/stage/usr/local/bin/../libexec/velmora"},
        {"/velmora", "/../libexec/velmora"},
        // The system cannot tell, or tells no absolute path: never the current folder.
        {std::nullopt, "/usr/libexec/velmora"},
        {"velmora", "/usr/libexec/velmora"},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(
            front::ProgramFolderFor(c.executable, "../libexec/velmora", "/usr/libexec/velmora"),
            c.folder)
            << c.executable.value_or("(none)");
    }
}

}  // namespace
