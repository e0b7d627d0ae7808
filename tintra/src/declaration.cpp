/*
 * Declares the command line once, for both parsing and help: the texts, the operands and the three
 * options. Declared() gives access to the shared CommandLine, whose handles (format, paste, pick)
 * RunCommandLine uses to query a parsed result. CommandLineDeclaration() returns the declaration
 * inside that same object, so the handles and the parsed options belong together.
 */
#include "tintra/declaration.h"

namespace tintra {

namespace {

using velmora::cli::Completion;

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    // The values are matched to fields by position, so their order matters. The texts describe
    // behaviour coded elsewhere, such as the accepted paste forms, the rounding and the exit
    // statuses, and must change along with it.
    return {
        "tintra",
        "mixes a colour from three sliders",
        {"[--format=FORM] RED GREEN BLUE", "[--format=FORM] CODE", "[--format=FORM] --paste",
         "[--format=FORM] --pick"},
        "Prints the hexadecimal colour code and the decimal RGB text of a colour.\n"
        "Each component is a decimal number from 0 to 255, e.g. tintra 255 128 0; a CODE\n"
        "is #RRGGBB, RRGGBB or #RGB in any letter case, e.g. tintra '#ff8000' or tintra '#F80'\n"
        "(#F80 is #FF8800; quote the # from the shell).\n"
        "\n"
        "--paste reads the clipboard's text as a colour: a code, rgb(R G B) or rgb(R, G, B),\n"
        "rgba(...) (its first three numbers), hsl(H S% L%) or hsl(H, S%, L%), or the dialog's\n"
        "RGB text \"255 128   0\", with blanks around and in any letter case. --pick lets you\n"
        "click a pixel of the screen (through the desktop portal, else by grabbing the pointer\n"
        "on X11; Escape or a right click cancels). Both need a display.\n"
        "\n"
        "Without --format it prints the dialog's two texts, hex and rgb, on two lines. The\n"
        "forms: hex #FF8000, rgb \"255 128   0\", css rgb(255 128 0), hsl hsl(30 100% 50%)\n"
        "(hue in degrees 0 to 359, saturation and lightness in percent, each rounded to the\n"
        "nearest, halves up; a grey has hue 0), all the four in that order, one a line.\n"
        "\n"
        "A text that starts with a dash is read as an option (tintra -5 0 0 is an unknown\n"
        "option '-5'); after -- it is a component: tintra -- -5 0 0 says that -5 is outside\n"
        "0 to 255.\n"
        "\n"
        "Without arguments tintra opens its dialog; tintra --grab DIR writes pictures of its\n"
        "dialogs into DIR.\n",
        {},
        {{"RED", Completion::None}, {"GREEN", Completion::None}, {"BLUE", Completion::None}},
        "0 printed, 1 standard output could not be written, or no colour on the clipboard,\n"
        "none picked or no display for --paste and --pick, 2 usage error.\n",
    };
}

}  // namespace

// The handles come from calls on declaration, so it has to be initialised first. Members are
// initialised in the order the class declares them, not in the order of this list. The choices
// must match the names in ParseColorForm: one listed only here would be accepted and then print
// the default form.
CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      format(declaration.AddValue(
          "format", '\0', "FORM",
          "print the colour as hex, rgb, css, hsl or all (default: hex and rgb)",
          Completion::Choices, {"hex", "rgb", "css", "hsl", "all"})),
      paste(declaration.AddFlag("paste", '\0', "take the colour from the clipboard's text")),
      pick(declaration.AddFlag("pick", '\0', "take the colour of a pixel picked on the screen")) {}

const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

// The reference points into the object behind Declared(), not to a copy.
const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace tintra
