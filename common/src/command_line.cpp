// A small parser of its own rather than getopt_long: getopt keeps its state in globals (optind,
// optarg, the position inside a bundle), wants writable char* arguments that it reorders, and
// its messages would have to be silenced and rebuilt anyway. Reading a vector of strings by the
// declaration is about as long as the glue getopt would need, and every tool can be run twice
// in one process (the tests do) without resetting anything.
#include "velmora/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "output_flush.h"
#include "velmora/terminal_text.h"
#include "velmora/text_layout.h"

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must come from the build (the project's version)"
#endif

namespace velmora::cli {

namespace {

// Reads a tool's arguments by its Declaration and writes the texts drawn from that same
// declaration: usage, help, version and error lines. Parse makes a new Reader for each call; it
// walks the arguments once and either fills a ParsedCommandLine or stops with an exit status,
// after an answered help or version or after a refusal. An option is known by its index in the
// declaration's list: the handles AddFlag and AddValue return hold it, and so does each given
// option, so the order of that list must not change once handles exist. The only state kept
// between calls is g_argumentZero, which has to be noted before a usage text or error is written
// if that text is to show the front's spelling.
constexpr std::string_view kHelpName = "help";
constexpr std::string_view kVersionName = "version";
// The blank at the end belongs to the prefix: TypedCommand counts it in the length it compares.
constexpr std::string_view kFrontCommand = "velmora ";

// Empty until NoteArgumentZero runs; TypedCommand then falls back to the program's own name. No
// lock guards it.
std::string g_argumentZero;

// For messages, not for a shell: a quote inside the text stays as it is.
std::string Quoted(std::string_view text) {
    return "'" + EscapeForTerminal(text) + "'";
}

// Three choices read "a, b or c", two "a or b"; a single one stands alone and an empty list gives
// an empty text.
std::string JoinChoices(const std::vector<std::string>& choices) {
    std::string joined;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            joined += i + 1 == choices.size() ? " or " : ", ";
        }
        joined += choices[i];
    }
    return joined;
}

// How an option was written, for the messages: "--type" or "-t".
std::string Spelling(const Option& option, bool asShort) {
    return asShort ? std::string("-") + option.shortName : "--" + option.name;
}

// Reads one argument vector; each Read* returns false once the layer has answered or refused.
class Reader {
  public:
    // Only references to the declaration and the streams are kept, so they must outlive the
    // reader.
    Reader(const Declaration& declaration, std::ostream& out, std::ostream& err)
        : declaration_(declaration), options_(AllOptions(declaration)), out_(out), err_(err) {}

    // next_ moves past an argument before that argument is looked at, so TakeNextAsValue finds a
    // separate value at next_ and steps over it; that is why the loop has no increment of its own.
    // Options are recognised after operands too, until "--".
    ParseResult Read(const std::vector<std::string>& arguments) {
        arguments_ = &arguments;
        for (next_ = 0; next_ < arguments.size();) {
            const std::string& argument = arguments[next_++];
            // Only a "--" that stands where an option could is the end marker; after an option
            // that needs a value it has already been taken as that value.
            if (argument == "--") {
                EndOptions();
                break;
            }
            // A lone "-" and an empty argument are too short to be options and count as operands.
            const bool isOption = argument.size() > 1 && argument[0] == '-';
            if (!isOption) {
                parsed_.AddOperand(argument);
            } else if (!(argument[1] == '-' ? ReadLong(argument) : ReadShorts(argument))) {
                return {std::nullopt, status_};
            }
        }
        // A filled first member is what tells success: an answered help returns the same status,
        // but with nothing parsed.
        return {std::move(parsed_), kExitAnswered};
    }

  private:
    void EndOptions() {
        for (; next_ < arguments_->size(); ++next_) {
            parsed_.AddOperand((*arguments_)[next_]);
        }
    }

    // The name must match in full; abbreviations are not accepted. The pointer leads into
    // options_, which Take needs to work out the index.
    const Option* FindLong(std::string_view name) const {
        const auto found = std::find_if(options_.begin(), options_.end(),
                                        [name](const Option& o) { return o.name == name; });
        return found == options_.end() ? nullptr : &*found;
    }

    // "; did you mean '--name'?" for a long name near the one typed, else nothing.
    std::string SuggestedLong(std::string_view typed) const {
        std::vector<std::string> names;
        for (const Option& option : options_) {
            names.push_back(option.name);
        }
        const auto nearest = NearestName(typed, names);
        return nearest ? DidYouMean("--" + *nearest) : "";
    }

    // Options without a short letter hold '\0', so that value is ruled out first; otherwise a zero
    // byte in an argument would match one of them.
    const Option* FindShort(char letter) const {
        const auto found = std::find_if(options_.begin(), options_.end(), [letter](const auto& o) {
            return o.shortName != '\0' && o.shortName == letter;
        });
        return found == options_.end() ? nullptr : &*found;
    }

    // "--name", "--name=value" or "--name value".
    bool ReadLong(const std::string& argument) {
        // The first '=' splits, so "--name=a=b" gives the value "a=b". The argument starts with
        // two dashes, so the '=' is at 2 or later and equals - 2 cannot wrap.
        const auto equals = argument.find('=');
        const std::string name =
            argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const Option* option = FindLong(name);
        if (option == nullptr) {
            return Refuse("unknown option " + Quoted("--" + name) + SuggestedLong(name));
        }
        if (option->valueName.empty()) {
            // Even an empty value is refused here: "--dry-run=" is not the same as "--dry-run".
            if (equals != std::string::npos) {
                return Refuse("option " + Quoted("--" + name) + " takes no value");
            }
            return Take(*option, "");
        }
        // "--type=" gives an empty value on purpose; it does not fall through to the next
        // argument.
        if (equals != std::string::npos) {
            return TakeValue(*option, false, argument.substr(equals + 1));
        }
        return TakeNextAsValue(*option, false);
    }

    // "-abc": flags bundled; a letter that takes a value takes the rest, or the next argument.
    bool ReadShorts(const std::string& argument) {
        // With a flag n and an option t that takes a value, "-nt5" takes n, then t with "5", and
        // ends there. An '=' is not special in this form: "-t=5" gives the value "=5". Flags taken
        // before an unknown letter do no harm, as Read then returns nothing parsed.
        for (std::size_t i = 1; i < argument.size(); ++i) {
            const Option* option = FindShort(argument[i]);
            if (option == nullptr) {
                // One byte is reported, so of a character that takes several only the first shows,
                // escaped by Quoted.
                return Refuse("unknown option " + Quoted(std::string("-") + argument[i]));
            }
            if (option->valueName.empty()) {
                if (!Take(*option, "")) {
                    return false;
                }
                continue;
            }
            if (i + 1 < argument.size()) {
                return TakeValue(*option, true, argument.substr(i + 1));
            }
            return TakeNextAsValue(*option, true);
        }
        return true;
    }

    // The next argument is the value whatever it looks like: "--type --help" gives "--help" as the
    // type and shows no help.
    bool TakeNextAsValue(const Option& option, bool asShort) {
        if (next_ == arguments_->size()) {
            return Refuse("option " + Quoted(Spelling(option, asShort)) + " needs a value " +
                          option.valueName);
        }
        return TakeValue(option, asShort, (*arguments_)[next_++]);
    }

    // Choices are compared exactly, case included. For the other kinds of completion any value
    // passes, and checking it is left to the caller.
    bool TakeValue(const Option& option, bool asShort, std::string value) {
        if (option.completion == Completion::Choices &&
            std::find(option.choices.begin(), option.choices.end(), value) ==
                option.choices.end()) {
            return Refuse(Quoted(value) + " is not a " + option.valueName + " for " +
                          Quoted(Spelling(option, asShort)) + " (use " +
                          JoinChoices(option.choices) + ")");
        }
        return Take(option, std::move(value));
    }

    // Help and version are answered where they stand; anything else is kept.
    bool Take(const Option& option, std::string value) {
        // The answer comes at once, so in "-hx" the x is never looked up, while a mistake that
        // stands before the help option is refused first.
        if (option.name == kHelpName) {
            WriteHelp(declaration_, out_);
            return Answered();
        }
        if (option.name == kVersionName) {
            out_ << VersionText(declaration_) << '\n';
            return Answered();
        }
        // The distance from the start of options_ is the index, which holds only for a reference
        // to an element of options_, never for a copy. AllOptions keeps the declared options in
        // front, so the number equals the one in the handle.
        const auto index = static_cast<std::size_t>(&option - options_.data());
        parsed_.AddOption({index, option.name, std::move(value)});
        return true;
    }

    // False only stops Read. The status may still be a write error, when the help or version could
    // not be written out.
    bool Answered() {
        status_ = FinishAnswer(declaration_.program, out_, err_);
        return false;
    }

    bool Refuse(const std::string& message) {
        status_ = UsageError(declaration_, err_, message);
        return false;
    }

    const Declaration& declaration_;
    // A copy of its own, since help and version are added to it; being const it never reallocates,
    // so the pointers the Find methods return stay valid.
    const std::vector<Option> options_;
    std::ostream& out_;
    std::ostream& err_;
    const std::vector<std::string>* arguments_ = nullptr;
    std::size_t next_ = 0;
    ParsedCommandLine parsed_;
    int status_ = kExitAnswered;
};

// "  -t, --type=TYPE" or "      --dry-run".
std::string OptionColumn(const Option& option) {
    // The six blanks are as wide as "  -t, ", so the long names line up whether or not there is a
    // short letter.
    std::string column = option.shortName != '\0' ? std::string("  -") + option.shortName + ", "
                                                  : std::string(6, ' ');
    column += "--" + option.name;
    if (!option.valueName.empty()) {
        column += "=" + option.valueName;
    }
    return column;
}

// The summary as the sentence that opens the help: capital first letter, full stop.
std::string SummarySentence(std::string summary) {
    if (!summary.empty()) {
        // toupper is undefined for a negative char, hence the cast to unsigned char first.
        summary.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
        summary += '.';
    }
    return summary;
}

// The empty value name is what makes an option a flag: ReadLong and ReadShorts test nothing else.
Option FlagOption(std::string name, char shortName, std::string help) {
    return Option{std::move(name), shortName, "", std::move(help), Completion::None, {}};
}

}  // namespace

// The handle is the position just filled, 0 for the first option. Removing or inserting options
// later would make older handles name other options.
FlagHandle Declaration::AddFlag(std::string name, char shortName, std::string help) {
    options.push_back(FlagOption(std::move(name), shortName, std::move(help)));
    return FlagHandle(options.size() - 1);
}

// valueName must not be empty, or the parser treats the option as a flag. The choices are enforced
// only with Completion::Choices.
ValueHandle Declaration::AddValue(std::string name, char shortName, std::string valueName,
                                  std::string help, Completion completion,
                                  std::vector<std::string> choices) {
    options.push_back(Option{std::move(name), shortName, std::move(valueName), std::move(help),
                             completion, std::move(choices)});
    return ValueHandle(options.size() - 1);
}

// at() throws for an index outside this declaration; a handle from another declaration that
// happens to be in range names the wrong option unnoticed.
std::string Declaration::Spelling(const OptionHandle& option) const {
    return "--" + options.at(option.index_).name;
}

// Only the bare forms match, "--type" or "-t"; "--type=x" and a letter inside a bundle do not.
bool Declaration::Spells(const OptionHandle& option, std::string_view argument) const {
    const Option& declared = options.at(option.index_);
    return argument == Spelling(option) ||
           (declared.shortName != '\0' && argument.size() == 2 && argument[0] == '-' &&
            argument[1] == declared.shortName);
}

bool ParsedCommandLine::Has(const OptionHandle& option) const {
    return std::any_of(given_.begin(), given_.end(),
                       [&](const GivenOption& given) { return given.index == option.index_; });
}

// Searches from the end, so the last one given wins: "--type=a --type=b" yields "b". The test i--
// > 0 lets the unsigned index reach 0 without wrapping.
std::optional<std::string> ParsedCommandLine::Value(const ValueHandle& option) const {
    for (std::size_t i = given_.size(); i-- > 0;) {
        if (given_[i].index == option.index_) {
            return given_[i].value;
        }
    }
    return std::nullopt;
}

// Every value in the order typed, repeats included; empty when the option was not given.
std::vector<std::string> ParsedCommandLine::Values(const ValueHandle& option) const {
    std::vector<std::string> values;
    for (const auto& given : given_) {
        if (given.index == option.index_) {
            values.push_back(given.value);
        }
    }
    return values;
}

void ParsedCommandLine::AddOption(GivenOption option) {
    given_.push_back(std::move(option));
}

void ParsedCommandLine::AddOperand(std::string operand) {
    operands_.push_back(std::move(operand));
}

ParseResult Parse(const Declaration& declaration, const std::vector<std::string>& arguments,
                  std::ostream& out, std::ostream& err) {
    return Reader(declaration, out, err).Read(arguments);
}

// Answers only when the option is the sole argument; an empty result means nothing was written and
// the caller goes on with its own handling.
std::optional<int> AnswerStandardOption(const Declaration& declaration,
                                        const std::vector<std::string>& arguments,
                                        std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1) {
        return std::nullopt;
    }
    const std::string& argument = arguments.front();
    if (argument == "-h" || argument == "--help") {
        WriteHelp(declaration, out);
    } else if (argument == "-V" || argument == "--version") {
        out << VersionText(declaration) << '\n';
    } else {
        return std::nullopt;
    }
    return FinishAnswer(declaration.program, out, err);
}

// Counts the fewest insertions, removals, replacements and swaps of neighbours that turn one text
// into the other, each costing one. It compares bytes, so replacing a character of several bytes
// can cost more than one.
std::size_t EditDistance(std::string_view from, std::string_view to) {
    // Three rows of the table of distances between prefixes: the row before the previous one
    // holds what a swap of two neighbours starts from.
    std::vector<std::size_t> beforePrevious(to.size() + 1);
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    // The row for an empty prefix of `from`: reaching j characters takes j insertions.
    for (std::size_t j = 0; j <= to.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t replaced = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replaced});
            // For "tpye" against "type" at i = 3, j = 3 the two letters are crossed; the distance
            // of "t" to "t" is 0, so the swap makes it 1 where two replacements would make it 2.
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
                current[j] = std::min(current[j], beforePrevious[j - 2] + 1);
            }
        }
        // After both swaps `previous` is the row just computed, `beforePrevious` the one above it,
        // and `current` the oldest, free to be overwritten. The result is therefore read from
        // `previous`, which is also right when `from` is empty.
        std::swap(beforePrevious, previous);
        std::swap(previous, current);
    }
    return previous[to.size()];
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
    constexpr std::size_t kMostEdits = 2;
    std::optional<std::string> nearest;
    // One more than the edits allowed, as a name must be strictly nearer. The typed length lowers
    // it: three or more letters allow two edits, two letters one, and a single letter none, since
    // otherwise replacing every letter would match almost anything.
    std::size_t nearestDistance = std::min(kMostEdits + 1, typed.size());
    for (const std::string& name : names) {
        // Texts whose lengths differ by more are more edits apart: not worth the table.
        const std::size_t lengthDifference =
            typed.size() > name.size() ? typed.size() - name.size() : name.size() - typed.size();
        if (lengthDifference >= nearestDistance) {
            continue;
        }
        const std::size_t distance = EditDistance(typed, name);
        // Strictly less, so of equally near names the one listed first is kept.
        if (distance < nearestDistance) {
            nearest = name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::string DidYouMean(std::string_view spelling) {
    return "; did you mean " + Quoted(spelling) + "?";
}

// The whole message is escaped, which keeps it on one line. Parts that went through Quoted are not
// changed a second time, because their escapes are plain characters and backslashes are kept.
int UsageError(const Declaration& declaration, std::ostream& err, std::string_view message) {
    err << declaration.program << ": " << EscapeForTerminal(message) << '\n'
        << "Try '" << TypedCommand(declaration.program) << " --help'.\n";
    return kExitUsageError;
}

void WriteUsage(const Declaration& declaration, std::ostream& out) {
    const std::string indent(std::strlen("usage: "), ' ');
    const std::string command = TypedCommand(declaration.program);
    std::vector<std::string> synopses = declaration.synopses;
    // Added to a copy, so the declaration stays as it is; a tool without synopses still gets this
    // one line.
    synopses.emplace_back("--help | --version");
    bool first = true;
    for (const auto& synopsis : synopses) {
        // A synopsis that runs over goes on under its own start, its brackets kept whole.
        const std::string lead =
            (first ? "usage: " : indent) + command + (synopsis.empty() ? "" : " ");
        // The indent is the width of the lead in columns: "usage: ordix " makes continued lines
        // start after 13 blanks.
        out << HangingLines(lead, BreakableParts(synopsis, TextKind::Synopsis),
                            TerminalWidth(lead));
        first = false;
    }
}

// Writes without checking the stream; callers here follow it with FinishAnswer, which finds out
// whether the text got through.
void WriteHelp(const Declaration& declaration, std::ostream& out) {
    WriteUsage(declaration, out);
    out << FillParagraphs(SummarySentence(declaration.summary)) << "\nOptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& option : AllOptions(declaration)) {
        rows.emplace_back(OptionColumn(option), option.help);
    }
    out << TwoColumns(rows);
    if (!declaration.description.empty()) {
        out << '\n' << FillParagraphs(declaration.description);
    }
    if (!declaration.exitStatus.empty()) {
        out << '\n' << FillParagraphs("Exit status: " + declaration.exitStatus);
    }
}

// The literals are joined at compile time, so VELMORA_VERSION has to be defined as a quoted
// string.
std::string VersionText(const Declaration& declaration) {
    return declaration.program + " " VELMORA_VERSION " (Velmora collection)";
}

// Help and version go last: placed in front, they would shift each declared option's index away
// from its handle.
std::vector<Option> AllOptions(const Declaration& declaration) {
    auto options = declaration.options;
    options.push_back(FlagOption(std::string(kHelpName), 'h', "show this help and exit"));
    options.push_back(FlagOption(std::string(kVersionName), 'V', "show the version and exit"));
    return options;
}

// Takes the error number as an argument instead of reading errno, which calls made since the
// failure may have changed. The line has no line end; the caller adds it.
std::string SystemErrorLine(std::string_view program, std::string_view subject, int errorNumber) {
    std::ostringstream line;
    // An empty name as GNU tools show it, so that the line still reads as "what: why".
    line << program << ": " << (subject.empty() ? "''" : EscapeForTerminal(subject)) << ": "
         << std::strerror(errorNumber);
    return line.str();
}

std::string SystemErrorLine(std::string_view program, const SystemError& error) {
    return SystemErrorLine(program, error.subject, error.errorNumber);
}

// Reports a failed flush but leaves the exit status to the caller, unlike FinishAnswer.
bool FlushResult(std::string_view program, std::ostream& out, std::ostream& err) {
    const int reason = FlushFailure(out);
    if (reason == 0) {
        return true;
    }
    err << SystemErrorLine(program, "standard output", reason) << '\n';
    return false;
}

// Output is buffered, so a full disk may show only at the flush; without this check a help text
// that was lost would count as answered.
int FinishAnswer(std::string_view program, std::ostream& out, std::ostream& err) {
    const int reason = FlushFailure(out);
    if (reason == 0) {
        return kExitAnswered;
    }
    err << program << ": write error: " << std::strerror(reason) << '\n';
    return kExitWriteError;
}

// Argument zero may be null when a program is started with an empty argument list, and a string
// cannot be built from null.
void NoteArgumentZero(const char* argumentZero) {
    g_argumentZero = argumentZero != nullptr ? argumentZero : "";
}

std::string TypedCommand(std::string_view program) {
    // With the length fixed to the sum, the prefix and the suffix cannot overlap and nothing can
    // stand between them: "velmora ordix" is 8 + 5 = 13 characters. A path such as
    // "/usr/bin/ordix" fails the test, and the plain name is shown.
    const bool throughFront = g_argumentZero.size() == kFrontCommand.size() + program.size() &&
                              g_argumentZero.starts_with(kFrontCommand) &&
                              g_argumentZero.ends_with(program);
    return throughFront ? g_argumentZero : std::string(program);
}

}  // namespace velmora::cli
