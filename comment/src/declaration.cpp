#include "comment/declaration.h"

#include "comment/languages.h"

namespace comment {

namespace {

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    return {
        "comment",
        "copies the comments of a C, C++, Visual Basic or HTML source file",
        {"[--append] [--lines] SOURCE... DESTINATION"},
        "The extract has CR LF line ends. The source's extension picks the scanner: " +
            SupportedExtensions() +
            ".\n"
            "\n"
            "Several sources are scanned in the order given into the one DESTINATION: the\n"
            "first replaces it (or, with --append, adds to it), each further one adds to it,\n"
            "as --append does. A source without a scanner, or one that cannot be read, is\n"
            "reported and skipped, and the others are still scanned. DESTINATION - is\n"
            "standard output (./- names a file called -).\n"
            "\n"
            "--lines puts PATH:LINE: before each comment, the line where it starts (CR LF and\n"
            "LF end a line, a lone CR does not), so that editors can jump to it; without it\n"
            "the extract holds the comments alone.\n"
            "\n"
            "Without arguments comment opens its dialog; comment --grab DIR writes\n"
            "pictures of its dialogs into DIR.\n",
        {},
        {{"SOURCE...", velmora::cli::Completion::File},
         {"DESTINATION", velmora::cli::Completion::File}},
        "0 every source scanned; 1 a file could not be opened, read or written, or a\n"
        "source's extension has no scanner; 2 usage error.\n",
    };
}

}  // namespace

CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      append(declaration.AddFlag("append", '\0',
                                 "add to the end of DESTINATION instead of replacing it")),
      lines(declaration.AddFlag("lines", '\0',
                                "put PATH:LINE: before each comment, where it starts")) {}

const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace comment
