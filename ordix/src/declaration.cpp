/*
 * Builds the description of ordix's command line that parsing, the help and the option lookups
 * share. The constructor starts from the bare texts and adds the flags, keeping a handle for each.
 * Declared gives access to both, so the handles RunCommandLine asks about belong to the
 * declaration it parsed with.
 */
#include "ordix/declaration.h"

namespace ordix {

namespace {

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    // The values go to the fields by position, so their order counts; the empty braces hold the
    // place of the options, which AddFlag supplies later.
    return {
        "ordix",
        "shows the character codes of a string",
        {"[--hex | --unsigned | --codepoints] TEXT", "[--hex | --unsigned | --codepoints] -- TEXT"},
        "Prints the decimal code of every byte of TEXT, each followed by a space:\n"
        "ordix AB prints \"65 66 \". Bytes 128 to 255 count as signed, -128 to -1, so a\n"
        "character stored in several UTF-8 bytes gives several codes. --hex and --unsigned\n"
        "show the same bytes as 41 42 and 0 to 255; --codepoints reads TEXT as UTF-8 and\n"
        "shows one code point a character: an e with acute accent gives \"U+00E9 \". An\n"
        "empty TEXT prints nothing. A TEXT that starts with a dash is read as an option\n"
        "unless it follows --: ordix -- -x prints \"45 120 \", ordix -- --help the codes of\n"
        "\"--help\".\n"
        "\n"
        "Without arguments ordix opens its dialog; ordix --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"TEXT", velmora::cli::Completion::None}},
        "0 printed, 1 TEXT is not UTF-8 (with --codepoints) or standard output could not be\n"
        "written, 2 usage error.\n",
    };
}

}  // namespace

// AddFlag works on declaration, so that member must be constructed before the three handles. The
// order of the members in the class decides this, not the order of this list.
CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      hex(declaration.AddFlag("hex", '\0', "each byte as two upper-case hexadecimal digits")),
      unsignedCodes(declaration.AddFlag("unsigned", '\0', "each byte as a number from 0 to 255")),
      codepoints(declaration.AddFlag("codepoints", '\0',
                                     "each UTF-8 character as its code point, U+00E9")) {}

const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace ordix
