/*
 * Turns a list of words into one line that a shell reads back as the same words and a terminal can
 * show. Each word takes the plainest form that keeps it intact: bare, in single quotes, or in
 * bash's $'...' form when some character would not show as itself. The first word counts as the
 * command name and has a stricter rule for staying bare.
 */
#include "velmora/shell_words.h"

#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

namespace velmora {

namespace {

// The shell would read an equals sign in the first word as a variable assignment, so A=b stays
// bare as an argument but is quoted as a command name.
bool IsBareInShell(char character, bool isCommandName) {
    const bool isLetterOrDigit = (character >= 'a' && character <= 'z') ||
                                 (character >= 'A' && character <= 'Z') ||
                                 (character >= '0' && character <= '9');
    return isLetterOrDigit ||
           std::string_view("_-./,:@%+").find(character) != std::string_view::npos ||
           (character == '=' && !isCommandName);
}

bool IsBare(std::string_view word, bool isCommandName) {
    // Left bare, an empty word would vanish from the line and shift the arguments after it;
    // QuoteForShell turns it into ''.
    if (word.empty()) {
        return false;
    }
    for (const char character : word) {
        if (!IsBareInShell(character, isCommandName)) {
            return false;
        }
    }
    return true;
}

// Whether a terminal shows every character of the word as itself.
bool ShowsAsItself(std::string_view word) {
    for (std::size_t index = 0; index < word.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(word, index, codePoint);
        if (length == 0 || IsTerminalControl(codePoint)) {
            return false;
        }
        index += length;
    }
    return true;
}

// Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped quote
// and reopens it: it's becomes 'it'\''s'.
std::string SingleQuoted(std::string_view word) {
    std::string quoted = "'";
    for (const char character : word) {
        quoted += character == '\'' ? std::string_view("'\\''") : std::string_view(&character, 1);
    }
    return quoted + "'";
}

// The escapes bash's $'...' form has a name for; 0 for a byte it has none for.
char NamedEscape(char character) {
    switch (character) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\x1b':
            return 'E';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        case '\v':
            return 'v';
        case '\\':
            return '\\';
        case '\'':
            return '\'';
        default:
            return '\0';
    }
}

// Writes three digits even for small values, because the shell reads up to three: byte 1 before
// the character 7 gives \0017, while \17 would be another byte.
void AppendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6) & 7));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

std::string AnsiCQuoted(std::string_view word) {
    std::string quoted = "$'";
    for (std::size_t index = 0; index < word.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(word, index, codePoint);
        if (const char name = length == 1 ? NamedEscape(word[index]) : '\0'; name != '\0') {
            quoted += '\\';
            quoted += name;
            index += 1;
        } else if (length == 0 || IsTerminalControl(codePoint)) {
            // A byte that does not decode is escaped alone and decoding resumes at the next one,
            // so the loop advances and no byte is lost.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t byte = index; byte < index + bytes; ++byte) {
                AppendOctal(quoted, static_cast<unsigned char>(word[byte]));
            }
            index += bytes;
        } else {
            quoted.append(word.substr(index, length));
            index += length;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string QuoteForShell(std::string_view word, bool isCommandName) {
    if (IsBare(word, isCommandName)) {
        return std::string(word);
    }
    return ShowsAsItself(word) ? SingleQuoted(word) : AnsiCQuoted(word);
}

std::string ShellCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (std::size_t index = 0; index < words.size(); ++index) {
        line += (index == 0 ? "" : " ") + QuoteForShell(words[index], index == 0);
    }
    return line;
}

}  // namespace velmora
