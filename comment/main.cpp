// comment: without arguments (or with --grab DIR) the dialog, with arguments the command line.
#include <iostream>
#include <string>
#include <vector>

#include "comment/command_line.h"
#include "comment_dialog.h"
#include "velmora/ui/dialog_program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() != "--grab") {
        return static_cast<int>(comment::RunCommandLine(arguments, std::cout, std::cerr));
    }
    velmora::ui::DialogProgram program("comment");
    return program.Run<CCommentDlg>(argc, argv);
}
