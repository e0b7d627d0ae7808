// Text laid out for a terminal of 80 columns: the help of every program of the collection.
// Lines are broken only at a single blank between two words, never inside double quotes (so a
// quoted example such as "255 128   0" stays whole and keeps its blanks), and a part that is
// longer than a line has a line of its own rather than being cut. In prose a call such as
// "rgb(R, G, B)" stays whole, and so does a word with the option after it ("xargs -0").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr std::size_t kTerminalColumns = 80;

// The columns a text takes on a terminal: one a character, one for a byte that is not UTF-8.
std::size_t TerminalWidth(std::string_view text);

// What a text is: prose, or a usage line, which keeps "[--dry-run [--null]]" together and
// breaks before any option.
enum class TextKind { Prose, Synopsis };

// The text cut at every place where a line may be broken; joined by single blanks, the parts
// give the text back.
std::vector<std::string> BreakableParts(std::string_view text, TextKind kind = TextKind::Prose);

// `lead`, then the parts, as many on each line as fit into `columns`; the lines after the first
// start with `indent` blanks. Every line ends with '\n'.
std::string HangingLines(std::string_view lead, const std::vector<std::string>& parts,
                         std::size_t indent, std::size_t columns = kTerminalColumns);

// Paragraphs separated by empty lines, each filled anew: the lines of a paragraph are joined
// and broken again within `columns`. A line that starts with a blank (a row of a table such as
// "  vc       Visual C++: ...") stays a line of its own; when it runs over, it goes on under the
// text after its first gap of two or more blanks. Every line ends with '\n'.
std::string FillParagraphs(std::string_view text, std::size_t columns = kTerminalColumns);

// Rows of two columns: each left text padded to the widest and two blanks, then the right text
// broken within `columns` and continued under itself.
std::string TwoColumns(const std::vector<std::pair<std::string, std::string>>& rows,
                       std::size_t columns = kTerminalColumns);

}  // namespace velmora
