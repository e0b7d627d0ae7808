// Writes, at build time, the parts of the documentation that the tools' command-line
// declarations already say, so that the man pages and the shell completion cannot drift from
// the options the programs take:
//   velmora_docgen man TOOL TEMPLATE OUTPUT      a man page's scdoc source: TEMPLATE with its
//                                                marker lines (@NAME@, @SYNOPSIS@,
//                                                @OPTIONS@, @EXIT_STATUS@, @TOOLS@) filled in
//   velmora_docgen completion TEMPLATE OUTPUT    the bash completion: TEMPLATE with its
//                                                @TOOL_TABLES@ line filled in
// TOOL is a tool's name or "velmora" for the front command.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "front/front_command.h"
#include "front/tools.h"

namespace {

namespace cli = velmora::cli;

// Text as scdoc shows it literally: its markup characters escaped.
std::string Literal(std::string_view text) {
    // Only these three characters are escaped, so "a_b" becomes "a\_b". The backslash is among
    // them because one left bare would escape whatever follows it.
    std::string escaped;
    for (const char c : text) {
        if (c == '*' || c == '_' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// The words of a text that may run over several lines, on one line.
std::string OneLine(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string line;
    std::string word;
    // Extraction skips any run of blanks, tabs and line ends, so "one\n   two " gives "one two",
    // and a text of nothing but white space gives an empty string.
    while (words >> word) {
        line += (line.empty() ? "" : " ") + word;
    }
    return line;
}

// Escaping happens inside the asterisks; otherwise an asterisk within the text would end the bold
// early.
std::string Bold(std::string_view text) {
    return "*" + Literal(text) + "*";
}

// "velmora tidrak" for a tool, "velmora" for the front command.
std::string CommandName(const front::Tool& tool) {
    const std::string& program = tool.declaration->program;
    return program == "velmora" ? program : "velmora " + program;
}

// The page's name: "velmora-tidrak", "velmora".
std::string PageName(const front::Tool& tool) {
    const std::string& program = tool.declaration->program;
    return program == "velmora" ? program : "velmora-" + program;
}

// Collects the lines before writing any, because what ends a line depends on whether another
// follows. An empty synopsis stands for the command without arguments and gives its bare name,
// with no trailing blank.
void WriteSynopsis(const front::Tool& tool, std::ostream& out) {
    std::vector<std::string> lines;
    for (const std::string& synopsis : tool.declaration->synopses) {
        lines.push_back(Bold(CommandName(tool)) +
                        (synopsis.empty() ? "" : " " + Literal(synopsis)));
    }
    if (tool.standardOptions) {
        lines.push_back(Bold(CommandName(tool)) + " *--help* | *--version*");
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // "++" is scdoc's forced line break. Without it the forms would flow together into one
        // paragraph; the last line has nothing after it to be parted from.
        out << lines[index] << (index + 1 < lines.size() ? "++" : "") << '\n';
    }
}

// Short name 'n' and long name "explain" without a value give "*-n*, *--explain*"; a value named
// FILE adds "=_FILE_", which scdoc underlines.
std::string OptionHeading(const cli::Option& option) {
    std::string heading;
    if (option.shortName != '\0') {
        heading = Bold(std::string{'-', option.shortName}) + ", ";
    }
    heading += Bold("--" + option.name);
    if (!option.valueName.empty()) {
        heading += "=_" + Literal(option.valueName) + "_";
    }
    return heading;
}

// Whether `text` already names every one of `choices`, as "the project type: vc, builder or c".
bool NamesEvery(std::string_view text, const std::vector<std::string>& choices) {
    // An empty list counts as named in full, so WriteOptions never adds an empty "(one of )".
    return std::all_of(choices.begin(), choices.end(), [&](const std::string& choice) {
        return text.find(choice) != std::string_view::npos;
    });
}

void WriteOptions(const front::Tool& tool, std::ostream& out) {
    const std::vector<cli::Option> options = front::OptionsOf(tool);
    if (options.empty()) {
        out << "None: every argument is taken as it stands.\n";
        return;
    }
    for (const cli::Option& option : options) {
        // The tab makes the help an indented block under its heading. OneLine is needed here: a
        // line end inside the help would put its remaining text outside the indentation.
        out << OptionHeading(option) << "\n\t" << Literal(OneLine(option.help));
        // The choices are added only when the help leaves at least one of them out, so that the
        // page does not list them twice.
        if (option.completion == cli::Completion::Choices &&
            !NamesEvery(option.help, option.choices)) {
            std::string choices;
            for (const std::string& choice : option.choices) {
                choices += (choices.empty() ? "" : ", ") + Bold(choice);
            }
            out << " (one of " << choices << ")";
        }
        // The blank line closes this entry before the next heading.
        out << "\n\n";
    }
}

void WriteToolSection(std::ostream& out) {
    for (const front::Tool& tool : front::Tools()) {
        const std::string& name = tool.declaration->program;
        out << Bold(name) << "\n\t" << Literal(OneLine(tool.declaration->summary)) << "\n\n";
    }
}

// Fills the marker lines of `templateText`; false (with a message) for an unknown marker.
bool FillManPage(const front::Tool& tool, const std::string& templateText, std::ostream& out) {
    // A marker counts only when it is the whole line; one with a blank before it or text after it
    // is copied as ordinary text. On false, `out` may already hold the lines before the bad
    // marker, so the caller has to discard it.
    std::istringstream lines(templateText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "@NAME@") {
            out << PageName(tool) << " - " << Literal(OneLine(tool.declaration->summary)) << '\n';
        } else if (line == "@SYNOPSIS@") {
            WriteSynopsis(tool, out);
        } else if (line == "@OPTIONS@") {
            WriteOptions(tool, out);
        } else if (line == "@EXIT_STATUS@") {
            out << Literal(OneLine(tool.declaration->exitStatus)) << '\n';
        } else if (line == "@TOOLS@") {
            // Unlike the other markers, this one does not depend on `tool`: it lists the whole
            // collection.
            WriteToolSection(out);
        } else if (line.size() > 1 && line.front() == '@' && line.back() == '@') {
            // The size test lets a line holding a single "@" through as text, since there the
            // first and last character are the same one.
            std::cerr << "velmora_docgen: unknown marker " << line << '\n';
            return false;
        } else {
            out << line << '\n';
        }
    }
    return true;
}

// Nothing is quoted here. The callers put the result between single quotes in the generated
// script, where blanks separate the words, so a word must hold neither a blank nor a single quote.
std::string ShellWords(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// The answer is a kind, followed for choices by the words themselves: "vc" and "c" give "choices
// vc c".
std::string CompletionWord(cli::Completion completion, const std::vector<std::string>& choices) {
    switch (completion) {
        case cli::Completion::File:
            return "file";
        case cli::Completion::Directory:
            return "directory";
        case cli::Completion::Choices:
            return "choices " + ShellWords(choices);
        case cli::Completion::None:
            break;
    }
    return "none";
}

// One tool's table: see the template's head for the three questions it answers.
void WriteToolTable(const front::Tool& tool, std::ostream& out) {
    const cli::Declaration& declaration = *tool.declaration;
    std::vector<std::string> spellings;
    std::ostringstream values;
    for (const cli::Option& option : front::OptionsOf(tool)) {
        // Becomes a shell case pattern that matches either spelling, such as "--explain|-n".
        std::string pattern = "--" + option.name;
        if (option.shortName != '\0') {
            spellings.push_back(std::string{'-', option.shortName});
            pattern += std::string("|-") + option.shortName;
        }
        spellings.push_back("--" + option.name);
        // An option without a value gets no branch, so asking for its value prints nothing.
        if (!option.valueName.empty()) {
            values << "                " << pattern << ") echo '"
                   << CompletionWord(option.completion, option.choices) << "' ;;\n";
        }
    }
    // The generated function takes the question as $1 and, for "value" and "operand", the option's
    // spelling or the operand's index from 0 as $2. The program's name becomes part of the
    // function's name.
    out << "_velmora_tool_" << declaration.program << "() {\n"
        << "    case $1 in\n"
        << "        options) echo '" << ShellWords(spellings) << "' ;;\n"
        << "        value)\n"
        << "            case $2 in\n"
        << values.str() << "            esac ;;\n"
        << "        operand)\n"
        << "            case $2 in\n";
    // Operands beyond those declared are files; a declared "NAME..." takes all that follow.
    std::string last = "file";
    for (std::size_t index = 0; index < declaration.operands.size(); ++index) {
        const cli::Operand& operand = declaration.operands[index];
        const std::string how = CompletionWord(operand.completion, {});
        out << "                " << index << ") echo '" << how << "' ;;\n";
        // With operands "TARGET" and "NAME...", the second completing directories, the branches
        // are 0, 1 and "*", and both 1 and "*" answer "directory".
        if (operand.name.ends_with("...")) {
            last = how;
        }
    }
    // The catch-all has to come after the numbered branches, because the shell takes the first
    // pattern that matches.
    out << "                *) echo '" << last << "' ;;\n"
        << "            esac ;;\n"
        << "    esac\n"
        << "}\n\n";
}

void WriteCompletionTables(std::ostream& out) {
    // Names are gathered in the loop that writes the tables, so each listed name has its function.
    std::vector<std::string> names;
    for (const front::Tool& tool : front::Tools()) {
        names.push_back(tool.declaration->program);
        WriteToolTable(tool, out);
    }
    out << "_velmora_tool_names='" << ShellWords(names) << "'\n";
    std::vector<std::string> frontOptions;
    for (const cli::Option& option : cli::AllOptions(front::CommandLineDeclaration())) {
        if (option.shortName != '\0') {
            frontOptions.push_back(std::string{'-', option.shortName});
        }
        frontOptions.push_back("--" + option.name);
    }
    out << "_velmora_front_options='" << ShellWords(frontOptions) << "'\n";
}

// Unlike FillManPage it refuses nothing: any other line, even one shaped like a marker, is copied.
void FillCompletion(const std::string& templateText, std::ostream& out) {
    std::istringstream lines(templateText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "@TOOL_TABLES@") {
            WriteCompletionTables(out);
        } else {
            out << line << '\n';
        }
    }
}

const front::Tool* FindTool(std::string_view name) {
    // Static, because its address is returned and must outlive the call.
    static const front::Tool velmora{&front::CommandLineDeclaration()};
    if (name == "velmora") {
        return &velmora;
    }
    for (const front::Tool& tool : front::Tools()) {
        if (tool.declaration->program == name) {
            return &tool;
        }
    }
    return nullptr;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    // Tests the file's stream, not `contents`: inserting an empty file sets the failure flag of
    // `contents` alone, so an empty template still counts as read. A file that could not be opened
    // leaves `in` failed.
    return static_cast<bool>(in);
}

int Usage() {
    std::cerr << "usage: velmora_docgen man TOOL TEMPLATE OUTPUT\n"
                 "       velmora_docgen completion TEMPLATE OUTPUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool man = arguments.size() == 4 && arguments[0] == "man";
    const bool completion = arguments.size() == 3 && arguments[0] == "completion";
    if (!man && !completion) {
        return Usage();
    }
    // Null for completion, which needs no tool; past the next check, a man request has one.
    const front::Tool* tool = man ? FindTool(arguments[1]) : nullptr;
    if (man && tool == nullptr) {
        std::cerr << "velmora_docgen: no tool named " << arguments[1] << '\n';
        return 2;
    }
    // Both forms end in TEMPLATE OUTPUT, so counting from the end serves the four arguments of
    // "man" and the three of "completion".
    const std::string& templatePath = arguments[arguments.size() - 2];
    const std::string& outputPath = arguments.back();
    std::string templateText;
    if (!ReadFile(templatePath, templateText)) {
        std::cerr << "velmora_docgen: cannot read " << templatePath << '\n';
        return 1;
    }
    // The page is built in memory first, so an unknown marker ends the run before the output file
    // is opened and truncated.
    std::ostringstream output;
    if (!man) {
        FillCompletion(templateText, output);
    } else if (!FillManPage(*tool, templateText, output)) {
        return 1;
    }
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << output.str();
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // check below.
    out.close();
    if (!out) {
        std::cerr << "velmora_docgen: cannot write " << outputPath << '\n';
        return 1;
    }
    return 0;
}
