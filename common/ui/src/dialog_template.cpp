/*
 * Turns the text of a resource script into entries of a ResourceScript. The text is cut into
 * lines, each line into tokens, and the first token picks the statement. A DIALOG line opens a
 * dialog that is held inside the parser, the control lines after it are added to that dialog, and
 * END moves it into the result. Strings, the about entry and names go straight into the result.
 * The first line that fails ends the parse with a message giving source and line, and entries
 * stored before it stay in the result.
 */
#include "velmora/ui/dialog_template.h"

#include <charconv>
#include <optional>
#include <utility>

namespace velmora::ui {

// Returns the first match in script order, or null. The pointer refers to an element of controls,
// so it must not outlive that container. Number -1 may occur several times in a dialog, so looking
// it up finds just the first such control.
const ControlTemplate* DialogTemplate::FindControl(int controlNumber) const {
    for (const ControlTemplate& control : controls) {
        if (control.number == controlNumber) {
            return &control;
        }
    }
    return nullptr;
}

namespace {

// Ties a script keyword to a control kind. LTEXT, CTEXT and RTEXT share ControlKind::Text and
// differ only in textAlign, which is why the alignment is part of the table.
struct KindName {
    std::string_view name;
    ControlKind kind;
    char textAlign;
};

constexpr KindName kKinds[] = {
    {"PUSHBUTTON", ControlKind::PushButton, 'L'},
    {"GROUPBOX", ControlKind::GroupBox, 'L'},
    {"RADIOBUTTON", ControlKind::RadioButton, 'L'},
    {"CHECKBOX", ControlKind::CheckBox, 'L'},
    {"EDIT", ControlKind::Edit, 'L'},
    {"LTEXT", ControlKind::Text, 'L'},
    {"CTEXT", ControlKind::Text, 'C'},
    {"RTEXT", ControlKind::Text, 'R'},
    {"LISTBOX", ControlKind::ListBox, 'L'},
    {"PROGRESS", ControlKind::Progress, 'L'},
    {"SLIDER", ControlKind::Slider, 'L'},
    {"ICON", ControlKind::Icon, 'L'},
    {"PICTUREBUTTON", ControlKind::PictureButton, 'L'},
    {"FRAME", ControlKind::Frame, 'L'},
};

// A script word and the bits it sets; Lookup compares the word exactly, case included.
struct FlagName {
    std::string_view name;
    std::uint32_t flag;
};

constexpr FlagName kFlags[] = {
    {"default", kDefault},
    {"tabstop", kTabStop},
    {"group", kGroup},
    {"readonly", kReadOnly},
    {"password", kPassword},
    {"nomnemonic", kNoMnemonic},
    {"hidden", kHidden},
    {"disabled", kDisabled},
    {"multiline", kMultiLine},
    {"autohscroll", kAutoHScroll},
    {"autovscroll", kAutoVScroll},
    {"vscroll", kVScroll},
    {"hscroll", kHScroll},
    {"border", kBorder},
    {"noborder", kNoBorder},
    {"staticedge", kStaticEdge},
    {"nowrap", kNoWrap},
    {"sort", kSort},
    {"notify", kNotify},
    {"nointegralheight", kNoIntegralHeight},
    {"vertical", kVertical},
    {"autoticks", kAutoTicks},
    {"both", kTicksBoth},
    {"topleft", kTicksTopLeft},
    {"noticks", kNoTicks},
    {"rightjust", kRightJust},
    {"etched", kEtched},
    {"black", kBlack},
    {"gray", kGray},
};

constexpr FlagName kStyles[] = {
    {"sysmenu", kStyleSysMenu},
    {"minimizebox", kStyleMinimizeBox},
    {"appwindow", kStyleAppWindow},
    {"modalframe", kStyleModalFrame},
};

// One line split into words; a quoted word keeps its spaces and its escapes are resolved.
struct Token {
    std::string text;
    bool quoted = false;
};

// Commas count as blanks, so "1,2" and "1 , 2" both give two tokens and a doubled comma adds no
// empty one. A quote starts a new token even without a blank before it. An empty quoted text still
// yields a token, which keeps later positions in place. On failure error is set and nothing is
// returned, while a blank or comment line gives an empty list.
std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string& error) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        // Tested only where a token would start: a # inside a quoted text or in the middle of a
        // word such as a#b is kept as text.
        if (c == '#') {
            break;  // the rest of the line is a comment
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // A backslash at the very end has nothing to escape; leaving the loop with
                    // closed still false reports the missing quote.
                    if (i >= line.size()) {
                        break;
                    }
                    const char escaped = line[i++];
                    switch (escaped) {
                        case 'n':
                            token.text += '\n';
                            break;
                        case 't':
                            token.text += '\t';
                            break;
                        case '"':
                            token.text += '"';
                            break;
                        case '\\':
                            token.text += '\\';
                            break;
                        default:
                            error = std::string("unknown escape \\") + escaped + " in a text";
                            return std::nullopt;
                    }
                    continue;
                }
                token.text += q;
            }
            if (!closed) {
                error = "a text has no closing quote";
                return std::nullopt;
            }
        } else {
            // The first character is known to be no separator, quote or #, so at least one
            // character is taken. That keeps the outer loop moving and means an unquoted token is
            // not empty.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != ',' && line[i] != '"') {
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads decimal or 0x hexadecimal with an optional minus: "-0x10" loses its sign, is read as 16 in
// base 16 and comes back as -16. Quoted tokens, trailing characters and values too large for int
// give no value.
std::optional<int> ToInt(const Token& token) {
    if (token.quoted || token.text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    int base = 10;
    bool negative = false;
    if (*first == '-') {
        negative = true;
        ++first;
    }
    // More than two characters are required, so a bare "0x" stays decimal and is then refused
    // because of its x.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    const auto [end, status] = std::from_chars(first, last, value, base);
    // from_chars stops at the first character it can't use without reporting an error, so "12a"
    // would pass as 12 if the end were not compared.
    if (status != std::errc() || end != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A name for code: a capital letter, then letters and digits ("InputEdit").
bool IsName(std::string_view text) {
    // Emptiness has to be tested before text[0] is read. The explicit ranges keep the answer
    // independent of the locale.
    if (text.empty() || text[0] < 'A' || text[0] > 'Z') {
        return false;
    }
    for (const char c : text) {
        if (!IsAsciiLetterOrDigit(c)) {
            return false;
        }
    }
    return true;
}

// The number of a dialog or a control, alone ("1000") or after the name code knows it by
// ("InputEdit=1000").
struct NamedNumber {
    std::optional<std::string> name;
    std::optional<int> number;
};

// Splits at the first equals sign: "InputEdit=1000" gives the name InputEdit and the number 1000,
// while "1000" gives no name. The name is not checked here; "=5" yields an empty name, which
// TakeName refuses.
NamedNumber ToNamedNumber(const Token& token) {
    const std::size_t equals = token.quoted ? std::string::npos : token.text.find('=');
    if (equals == std::string::npos) {
        return {std::nullopt, ToInt(token)};
    }
    return {token.text.substr(0, equals), ToInt(Token{token.text.substr(equals + 1), false})};
}

class ScriptParser {
  public:
    ScriptParser(std::string_view sourceName, ResourceScript& into)
        : sourceName_(sourceName), into_(into) {}

    // Counts lines from 1 and stops at the first failure. Text that ends in a newline has one
    // more, empty, line after it, which parses as nothing. A carriage return before the newline is
    // left to Tokenize, which skips it.
    ParseResult Parse(std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            ++lineNumber_;
            if (!ParseLine(text.substr(start, end - start))) {
                return Failure();
            }
            if (end == text.size()) {
                break;
            }
            start = end + 1;
        }
        // A dialog still open at the end has not reached the result, so it must be reported
        // instead of being dropped silently.
        if (current_) {
            error_ = "DIALOG " + std::to_string(current_->number) + " has no END";
            return Failure();
        }
        return ParseResult{true, {}};
    }

  private:
    // Relies on the failing step having set error_ before it returned false; a new check that
    // returns false must do the same, or the message ends after the line number.
    ParseResult Failure() const {
        return ParseResult{
            false, std::string(sourceName_) + ":" + std::to_string(lineNumber_) + ": " + error_};
    }

    bool ParseLine(std::string_view line) {
        const auto tokens = Tokenize(line, error_);
        if (!tokens) {
            return false;
        }
        if (tokens->empty()) {
            return true;
        }
        const Token& head = tokens->front();
        if (head.quoted) {
            error_ = "a line starts with a text instead of a keyword";
            return false;
        }
        // While a dialog is open, every line is END or a control. A DIALOG or STRING line there is
        // therefore reported as an unknown control kind, so dialogs can't nest.
        if (current_) {
            if (head.text == "END") {
                return EndDialog(*tokens);
            }
            return ParseControl(*tokens);
        }
        if (head.text == "DIALOG") {
            return BeginDialog(*tokens);
        }
        if (head.text == "STRING") {
            return ParseString(*tokens);
        }
        if (head.text == "ABOUTENTRY") {
            return ParseAboutEntry(*tokens);
        }
        error_ = "unknown statement '" + head.text + "' (expected DIALOG, STRING or ABOUTENTRY)";
        return false;
    }

    // DIALOG number "caption" width height [styles...]
    bool BeginDialog(const std::vector<Token>& tokens) {
        // Guards the fixed positions 1 to 4 read below; words from position 5 on are styles.
        if (tokens.size() < 5) {
            error_ = "DIALOG needs a number, a caption, a width and a height";
            return false;
        }
        DialogTemplate dialog;
        const auto [name, number] = ToNamedNumber(tokens[1]);
        const auto width = ToInt(tokens[3]);
        const auto height = ToInt(tokens[4]);
        if (!number || !tokens[2].quoted || !width || !height || *width <= 0 || *height <= 0) {
            error_ = "DIALOG needs a number, a quoted caption and a positive width and height";
            return false;
        }
        // Looking only at finished dialogs is enough, since no other dialog can be open at this
        // point.
        if (into_.dialogs.count(*number) != 0) {
            error_ = "DIALOG " + std::to_string(*number) + " is defined twice";
            return false;
        }
        if (!TakeName(name, *number)) {
            return false;
        }
        dialog.number = *number;
        dialog.name = name.value_or("");
        dialog.caption = tokens[2].text;
        dialog.width = *width;
        dialog.height = *height;
        for (std::size_t i = 5; i < tokens.size(); ++i) {
            const auto style = Lookup(kStyles, tokens[i]);
            if (!style) {
                error_ = "unknown dialog style '" + tokens[i].text + "'";
                return false;
            }
            dialog.styles |= *style;
        }
        // The dialog becomes current only once the whole line is valid, and from then on ParseLine
        // treats lines as its content.
        current_ = std::move(dialog);
        return true;
    }

    bool EndDialog(const std::vector<Token>& tokens) {
        if (tokens.size() != 1) {
            error_ = "END takes nothing after it";
            return false;
        }
        // The number is copied before the dialog is moved from. BeginDialog has refused numbers
        // already in use, so the emplace finds the place free.
        const int number = current_->number;
        into_.dialogs.emplace(number, std::move(*current_));
        // A moved-from optional still holds a value, so without the reset the next line would be
        // read as a control.
        current_.reset();
        return true;
    }

    // KIND number "caption" x y width height [flags...]
    bool ParseControl(const std::vector<Token>& tokens) {
        const KindName* kind = nullptr;
        for (const KindName& candidate : kKinds) {
            if (candidate.name == tokens[0].text) {
                kind = &candidate;
            }
        }
        if (!kind) {
            error_ = "unknown control kind '" + tokens[0].text + "'";
            return false;
        }
        if (tokens.size() < 7) {
            error_ = tokens[0].text + " needs a number, a caption, x, y, width and height";
            return false;
        }
        ControlTemplate control;
        control.kind = kind->kind;
        control.textAlign = kind->textAlign;
        const auto [name, number] = ToNamedNumber(tokens[1]);
        if (!number || !tokens[2].quoted) {
            error_ = tokens[0].text + " needs a control number and a quoted caption";
            return false;
        }
        // The four targets are listed in token order, so tokens 3 to 6 fill x, y, width and
        // height.
        int* const geometry[] = {&control.x, &control.y, &control.width, &control.height};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto value = ToInt(tokens[3 + i]);
            if (!value) {
                error_ = "'" + tokens[3 + i].text + "' is not a number (x, y, width, height)";
                return false;
            }
            *geometry[i] = *value;
        }
        // Zero is accepted here, unlike for a dialog, and x and y may be negative.
        if (control.width < 0 || control.height < 0) {
            error_ = "a control's width and height cannot be negative";
            return false;
        }
        control.number = *number;
        control.caption = tokens[2].text;
        for (std::size_t i = 7; i < tokens.size(); ++i) {
            const auto flag = Lookup(kFlags, tokens[i]);
            if (!flag) {
                error_ = "unknown flag '" + tokens[i].text + "' on " + tokens[0].text;
                return false;
            }
            control.flags |= *flag;
        }
        // Numbers must be unique within one dialog only, and -1 is exempt, so labels that no code
        // addresses can share it.
        if (control.number != -1 && current_->FindControl(control.number)) {
            error_ = "control " + std::to_string(control.number) + " appears twice";
            return false;
        }
        if (name && control.number == -1) {
            error_ = "control -1 takes no name: no code addresses it";
            return false;
        }
        // Names are unique across the whole result, not per dialog: two dialogs may both have a
        // control 1000, but only one of them can call it InputEdit.
        if (!TakeName(name, control.number)) {
            return false;
        }
        control.name = name.value_or("");
        current_->controls.push_back(std::move(control));
        return true;
    }

    // STRING number "text"
    bool ParseString(const std::vector<Token>& tokens) {
        // With a wrong token count number stays empty, and the test below then stops before it
        // touches tokens[2].
        const auto number = tokens.size() == 3 ? ToInt(tokens[1]) : std::nullopt;
        if (!number || !tokens[2].quoted) {
            error_ = "STRING needs a number and a quoted text";
            return false;
        }
        // emplace leaves an existing entry alone, so a duplicate is detected without overwriting
        // the first text.
        if (!into_.strings.emplace(*number, tokens[2].text).second) {
            error_ = "STRING " + std::to_string(*number) + " is defined twice";
            return false;
        }
        return true;
    }

    // ABOUTENTRY "text"
    bool ParseAboutEntry(const std::vector<Token>& tokens) {
        if (tokens.size() != 2 || !tokens[1].quoted) {
            error_ = "ABOUTENTRY needs one quoted text";
            return false;
        }
        // A later ABOUTENTRY replaces an earlier one, whereas a repeated STRING is an error.
        into_.aboutEntry = tokens[1].text;
        return true;
    }

    // Records the name of a number, if it has one.
    bool TakeName(const std::optional<std::string>& name, int number) {
        // Having no name is fine. One number may be recorded under several names, but a name
        // belongs to one number.
        if (!name) {
            return true;
        }
        if (!IsName(*name)) {
            error_ = "'" + *name + "' is not a name (a capital letter, then letters and digits)";
            return false;
        }
        if (!into_.names.emplace(*name, number).second) {
            error_ = "the name " + *name + " is given twice";
            return false;
        }
        return true;
    }

    // N is deduced from the table, so one function serves both styles and flags. A quoted word
    // does not match, even if its text equals an entry.
    template <std::size_t N>
    static std::optional<std::uint32_t> Lookup(const FlagName (&table)[N], const Token& token) {
        if (token.quoted) {
            return std::nullopt;
        }
        for (const FlagName& entry : table) {
            if (entry.name == token.text) {
                return entry.flag;
            }
        }
        return std::nullopt;
    }

    // A view, like into_ a reference: the caller's objects must outlive the parser.
    std::string_view sourceName_;
    ResourceScript& into_;
    // Holds a value from a valid DIALOG line to its END, and so decides how ParseLine reads a
    // line.
    std::optional<DialogTemplate> current_;
    int lineNumber_ = 0;
    std::string error_;
};

}  // namespace

// Adds to what the result already holds, so several scripts can be read into one, and their
// numbers and names must not clash. A dialog can't continue from one call to the next, as the open
// one lives in the parser.
ParseResult ParseResourceScript(std::string_view text, std::string_view sourceName,
                                ResourceScript& into) {
    ScriptParser parser(sourceName, into);
    return parser.Parse(text);
}

}  // namespace velmora::ui
