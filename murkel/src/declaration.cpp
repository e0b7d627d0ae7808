/*
 * Builds the command line's declaration from its fixed texts, lets the constructor add the options
 * to that same object while keeping the handle returned for each, and then serves the result
 * through accessors that return read-only references.
 */
#include "murkel/declaration.h"

namespace murkel {

namespace {

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    return {
        "murkel",
        "transforms a file byte by byte with a password (XOR)",
        {"--encrypt|--decrypt [--key-file FILE] SOURCE DESTINATION"},
        "Writes DESTINATION as SOURCE with every byte combined with one key byte by\n"
        "exclusive-or. The same key decrypts what it encrypted. This hides a file from a\n"
        "casual look only: there are just 256 different keys.\n"
        "\n"
        "Without --key-file the key is asked for on the terminal. A key has at most 10\n"
        "characters. Without arguments murkel opens its dialog; murkel --grab DIR writes\n"
        "pictures of its dialogs into DIR.\n",
        {},
        {{"SOURCE", velmora::cli::Completion::File},
         {"DESTINATION", velmora::cli::Completion::File}},
        "0 done, 1 the transform failed, 2 usage error or the keys differ.\n",
    };
}

}  // namespace

// The class has to declare declaration ahead of the three handles: members are initialised in the
// order of their declaration in the class, whatever the order here, and each handle's initialiser
// already calls into declaration.
CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      encrypt(declaration.AddFlag("encrypt", '\0', "encrypt (the key is asked twice)")),
      decrypt(declaration.AddFlag("decrypt", '\0', "decrypt")),
      keyFile(declaration.AddValue("key-file", '\0', "FILE",
                                   "take the key from the first line of FILE ('-': standard input)",
                                   velmora::cli::Completion::File)) {}

const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

// Gives out the texts and options without the handles, for code that has no parsed values to look
// up.
const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace murkel
