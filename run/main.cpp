// run: opens the file named on the command line, or typed at its prompt, in the file's folder.
#include <iostream>
#include <string>
#include <vector>

#include "run/desktop_explainer.h"
#include "run/desktop_opener.h"
#include "run/launcher.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    run::IgnoreBrokenPipe();
    if (const auto file = run::ExplainRequest(arguments)) {
        run::DesktopExplainer explainer;
        return run::ExplainCommandLine(*file, explainer, run::CurrentDirectory(), std::cout,
                                       std::cerr);
    }
    run::DesktopOpener opener;
    run::RunCommandLine(arguments, std::cin, std::cout, opener, run::CurrentDirectory());
    return 0;  // the sentence tells the outcome; the status is always 0
}
