// run: opens the file named on the command line, or typed at its prompt, in the file's folder.
#include <iostream>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/desktop_explainer.h"
#include "run/desktop_opener.h"
#include "run/launcher.h"
#include "velmora/command_line.h"

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    run::IgnoreBrokenPipe();
    if (const auto answered = run::AnswerStandardOptions(arguments, std::cout, std::cerr)) {
        return *answered;
    }
    if (const auto file = run::ExplainRequest(arguments)) {
        run::DesktopExplainer explainer;
        return run::ExplainCommandLine(*file, explainer, run::CurrentDirectory(), std::cout,
                                       std::cerr);
    }
    run::DesktopOpener opener;
    run::RunCommandLine(arguments, std::cin, std::cout, opener, run::CurrentDirectory());
    return 0;  // the sentence tells the outcome; the status is always 0
}
