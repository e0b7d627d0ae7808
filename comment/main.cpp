// comment: without arguments (or with --grab DIR) the dialog, with arguments the command line.
#include <iostream>
#include <string>
#include <vector>

#include "comment/command_line.h"
#include "velmora/command_line.h"

#if COMMENT_WITH_DIALOG
#include "comment_dialog.h"
#include "velmora/ui/dialog_program.h"
#endif

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#if COMMENT_WITH_DIALOG
    if (arguments.empty() || arguments.front() == "--grab") {
        velmora::ui::DialogProgram program("comment");
        return program.Run<CCommentDlg>(argc, argv);
    }
#endif
    return static_cast<int>(comment::RunCommandLine(arguments, std::cout, std::cerr));
}
