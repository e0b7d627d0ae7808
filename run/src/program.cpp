/*
 * Picks what the program does from its arguments: a standard answer, a refusal, an explanation or
 * the opening itself. The first step that applies returns its own status, and opening takes
 * whatever is left and gives 0.
 */
#include "run/program.h"

#include "run/command_line.h"
#include "run/desktop_explainer.h"
#include "run/desktop_opener.h"
#include "run/explain.h"
#include "run/launcher.h"

namespace run {

int RunProgram(const std::vector<std::string>& arguments, const velmora::ConsoleStreams& streams) {
    IgnoreBrokenPipe();
    if (const auto answered = velmora::cli::AnswerStandardOption(
            CommandLineDeclaration(), arguments, streams.out, streams.err)) {
        return *answered;
    }
    // Without this step the option alone would reach RunCommandLine as an ordinary argument.
    if (const auto refused = RefuseExplainWithoutFile(arguments, streams.err)) {
        return *refused;
    }
    if (const auto file = ExplainRequest(arguments)) {
        DesktopExplainer explainer;
        return ExplainCommandLine(*file, explainer, CurrentDirectory(), streams.out, streams.err);
    }
    DesktopOpener opener;
    RunCommandLine(arguments, streams.in, streams.out, opener, CurrentDirectory());
    return 0;
}

}  // namespace run
