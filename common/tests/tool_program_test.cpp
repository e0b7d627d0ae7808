#include "velmora/tool_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

struct RouteCase {
    const char* name;
    std::vector<std::string> arguments;
    bool hasDialog;
    bool displayNamed;
    Route expected;
};

class ChooseRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ChooseRouteTest, TakesTheRouteTheArgumentsAskFor) {
    const RouteCase& row = GetParam();
    EXPECT_EQ(ChooseRoute(row.arguments, row.hasDialog, row.displayNamed), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseRouteTest,
    ::testing::Values(
        RouteCase{"NoArgumentsOnADisplay", {}, true, true, Route::Dialog},
        RouteCase{"NoArgumentsWithoutDisplay", {}, true, false, Route::NoDisplay},
        // The pictures are drawn offscreen: no display needed.
        RouteCase{"GrabWithoutDisplay", {"--grab", "pictures"}, true, false, Route::Dialog},
        // The dialog part says that the folder is missing.
        RouteCase{"GrabWithoutFolder", {"--grab"}, true, true, Route::Dialog},
        // Only a --grab that comes first is the dialog's.
        RouteCase{"GrabAfterAnOperand", {"project", "--grab"}, true, true, Route::CommandLine},
        RouteCase{"GrabAsAValue", {"--key-file", "--grab"}, true, true, Route::CommandLine},
        RouteCase{"AnOperand", {"project"}, true, true, Route::CommandLine},
        RouteCase{"HelpWithoutDisplay", {"--help"}, true, false, Route::CommandLine},
        RouteCase{"EmptyArgument", {""}, true, true, Route::CommandLine},
        // run and info: their command line has a form without arguments (run's prompt).
        RouteCase{"NoDialogNoArguments", {}, false, false, Route::CommandLine},
        RouteCase{"NoDialogGrab", {"--grab", "pictures"}, false, true, Route::CommandLine}),
    [](const ::testing::TestParamInfo<RouteCase>& row) { return std::string(row.param.name); });

const cli::Declaration& DemoDeclaration() {
    static const cli::Declaration declaration{"demo", "shows a demo", {"TEXT"}, "", {}, {}, ""};
    return declaration;
}

// A command line that writes `text` and returns `status`; a lost result is `outputFailed`.
Tool WritingTool(const std::string& text, int status, StandardOutput output, int outputFailed) {
    return {DemoDeclaration,
            [text, status](const std::vector<std::string>&, const ConsoleStreams& streams) {
                streams.out << text;
                return status;
            },
            output, outputFailed};
}

// A stream buffer that takes nothing: every write fails, as on a full disk.
class RefusingBuffer final : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

struct OutcomeCase {
    const char* name;
    int status;
    StandardOutput output;
    int outputFailed;  // the tool's status for a lost result
    bool outputFails;
    int expectedStatus;
    bool expectsLine;  // "demo: standard output: ..." on standard error
};

class CommandLineOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(CommandLineOutcomeTest, MapsTheOutcomeAndTheOutputToTheStatus) {
    const OutcomeCase& row = GetParam();
    RefusingBuffer refusing;
    std::ostringstream written;
    std::ostream refused(&refusing);
    std::ostringstream err;
    std::istringstream in;
    const ConsoleStreams streams(in, row.outputFails ? refused : written, err);
    const int status = RunToolCommandLine(
        WritingTool("a result\n", row.status, row.output, row.outputFailed), {"x"}, streams);
    EXPECT_EQ(status, row.expectedStatus);
    EXPECT_EQ(err.str().starts_with("demo: standard output: "), row.expectsLine) << err.str();
    if (!row.outputFails) {
        EXPECT_EQ(written.str(), "a result\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Written", 0, StandardOutput::IsResult, 1, false, 0, false},
        OutcomeCase{"ResultLost", 0, StandardOutput::IsResult, 1, true, 1, true},
        // A tool whose 1 means "nothing found" names its own status for it.
        OutcomeCase{"ResultLostWithItsOwnStatus", 0, StandardOutput::IsResult, 2, true, 2, true},
        // A failure is already the tool's own status and message.
        OutcomeCase{"FailureKeepsItsStatus", 3, StandardOutput::IsResult, 1, true, 3, false},
        // A report (run's sentence, info's one-file form) keeps the tool's status.
        OutcomeCase{"ReportLost", 0, StandardOutput::IsReport, 1, true, 0, false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& row) { return std::string(row.param.name); });

TEST(DialogPartPathTest, BesideTheProgramOrInTheInstalledFolder) {
    EXPECT_EQ(
        DialogPartPath("/opt/velmora/libexec/tidrak", "tidrak-dialog", "/usr/libexec/velmora"),
        "/opt/velmora/libexec/tidrak-dialog");
    EXPECT_EQ(DialogPartPath(std::nullopt, "tidrak-dialog", "/usr/libexec/velmora"),
              "/usr/libexec/velmora/tidrak-dialog");
    // Never relative to the current folder.
    EXPECT_EQ(DialogPartPath("tidrak", "tidrak-dialog", "/usr/libexec/velmora"),
              "/usr/libexec/velmora/tidrak-dialog");
}

TEST(StartDialogPartTest, NoPartIsNoDialog) {
    EXPECT_FALSE(StartDialogPart(""));
    EXPECT_TRUE(StartDialogPart("tidrak-dialog"));
}

}  // namespace
}  // namespace velmora
