#include "velmora/text_layout.h"

#include <algorithm>

#include "velmora/utf8.h"

namespace velmora {

namespace {

bool IsBlank(char character) {
    return character == ' ';
}

// The position of the double quote that an opening one at `index` pairs with; npos when none
// follows, and then the quote opens nothing.
std::size_t ClosingQuote(std::string_view text, std::size_t index) {
    return text.find('"', index + 1);
}

// The position of the bracket that closes the one at `index`; npos when none does.
std::size_t ClosingBracket(std::string_view text, std::size_t index) {
    const char opening = text[index];
    const char closing = opening == '[' ? ']' : ')';
    std::size_t depth = 0;
    for (std::size_t at = index; at < text.size(); ++at) {
        if (text[at] == opening) {
            ++depth;
        } else if (text[at] == closing && --depth == 0) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where a part that may not be broken starts at `index`: a quotation, a call's parentheses
// in prose ("rgb(R, G, B)"), a group in square brackets in a usage line. Gives the position of
// its end, or npos when nothing starts there.
std::size_t EndOfWhole(std::string_view text, std::size_t index, TextKind kind) {
    const char character = text[index];
    if (character == '"') {
        return ClosingQuote(text, index);
    }
    const bool isCall = kind == TextKind::Prose && character == '(' && index > 0 &&
                        !IsBlank(text[index - 1]) && text[index - 1] != '(';
    const bool isGroup = kind == TextKind::Synopsis && character == '[';
    return isCall || isGroup ? ClosingBracket(text, index) : std::string_view::npos;
}

// A single blank with a character other than a blank on either side.
bool IsSingleBlank(std::string_view text, std::size_t index) {
    return IsBlank(text[index]) && index > 0 && !IsBlank(text[index - 1]) &&
           index + 1 < text.size() && !IsBlank(text[index + 1]);
}

// In prose, an option stays with the word before it ("xargs -0", "run -- -h"), unless that
// word ends a clause.
bool KeepsOptionWithWord(std::string_view text, std::size_t blank, TextKind kind) {
    return kind == TextKind::Prose && text[blank + 1] == '-' &&
           std::string_view(".,;:)").find(text[blank - 1]) == std::string_view::npos;
}

std::string RightTrimmed(std::string_view line) {
    const auto end = line.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? "" : line.substr(0, end + 1));
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsEmptyLine(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// A row of a table: its own line, going on under the text after its first wide gap (or under
// its own indent where it has none).
std::string IndentedLine(std::string_view line, std::size_t columns) {
    const std::size_t indent = line.find_first_not_of(' ');
    std::size_t hang = indent;
    const auto gap = line.find("  ", indent);
    if (gap != std::string_view::npos) {
        const auto text = line.find_first_not_of(' ', gap);
        if (text != std::string_view::npos) {
            hang = text;
        }
    }
    return HangingLines(line.substr(0, hang), BreakableParts(line.substr(hang)),
                        TerminalWidth(line.substr(0, hang)), columns);
}

}  // namespace

std::size_t TerminalWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t index = 0; index < text.size(); ++width) {
        char32_t codePoint = 0;
        index += std::max<std::size_t>(DecodeUtf8(text, index, codePoint), 1);
    }
    return width;
}

std::vector<std::string> BreakableParts(std::string_view text, TextKind kind) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (const auto end = EndOfWhole(text, index, kind); end != std::string_view::npos) {
            index = end;  // nothing inside is a place to break
        } else if (IsSingleBlank(text, index) && !KeepsOptionWithWord(text, index, kind)) {
            parts.emplace_back(text.substr(start, index - start));
            start = index + 1;
        }
    }
    if (start < text.size()) {
        parts.emplace_back(text.substr(start));
    }
    return parts;
}

std::string HangingLines(std::string_view lead, const std::vector<std::string>& parts,
                         std::size_t indent, std::size_t columns) {
    std::string out;
    std::string line(lead);
    std::size_t width = TerminalWidth(lead);
    bool lineHasPart = false;
    for (const std::string& part : parts) {
        const std::size_t partWidth = TerminalWidth(part);
        if (lineHasPart && width + 1 + partWidth > columns) {
            out += line + '\n';
            line.assign(indent, ' ');
            width = indent;
            lineHasPart = false;
        }
        if (lineHasPart) {
            line += ' ';
            ++width;
        }
        line += part;
        width += partWidth;
        lineHasPart = true;
    }
    return out + line + '\n';
}

std::string FillParagraphs(std::string_view text, std::size_t columns) {
    std::string out;
    std::string paragraph;
    bool blockStarted = false;  // something written since the last empty line
    bool emptyLineDue = false;
    const auto flushParagraph = [&] {
        if (!paragraph.empty()) {
            out += HangingLines("", BreakableParts(paragraph), 0, columns);
            paragraph.clear();
        }
    };
    for (const std::string_view line : Lines(text)) {
        if (IsEmptyLine(line)) {
            flushParagraph();
            emptyLineDue = blockStarted;
            continue;
        }
        if (emptyLineDue) {
            out += '\n';
            emptyLineDue = false;
        }
        blockStarted = true;
        if (IsBlank(line.front())) {
            flushParagraph();
            out += IndentedLine(RightTrimmed(line), columns);
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + RightTrimmed(line);
        }
    }
    flushParagraph();
    return out;
}

std::string TwoColumns(const std::vector<std::pair<std::string, std::string>>& rows,
                       std::size_t columns) {
    std::size_t leftWidth = 0;
    for (const auto& row : rows) {
        leftWidth = std::max(leftWidth, TerminalWidth(row.first));
    }
    const std::size_t indent = leftWidth + 2;
    std::string out;
    for (const auto& [left, right] : rows) {
        const std::string lead = left + std::string(indent - TerminalWidth(left), ' ');
        out += HangingLines(lead, BreakableParts(right), indent, columns);
    }
    return out;
}

}  // namespace velmora
