#include "terminal_lines.h"

#include <string_view>

#include "text_files.h"
#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

namespace comment {

namespace {

// Where a long piece of a line may end: before a CR that may begin a CR LF pair, and before a
// UTF-8 sequence that the next bytes may complete.
std::size_t SafeCut(std::string_view text) {
    if (!text.empty() && text.back() == '\r') {
        return text.size() - 1;
    }
    return velmora::CompleteUtf8Prefix(text);
}

}  // namespace

std::string TerminalLines::Take(const char* data, std::size_t size) {
    pending_.append(data, size);
    std::string out;
    std::size_t begin = 0;
    for (std::size_t newline; (newline = pending_.find('\n', begin)) != std::string::npos;
         begin = newline + 1) {
        std::string_view line(pending_.data() + begin, newline - begin);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out += velmora::EscapeForTerminal(line);
        out += "\r\n";
    }
    pending_.erase(0, begin);
    if (pending_.size() > kBlockSize) {
        const std::size_t cut = SafeCut(pending_);
        out += velmora::EscapeForTerminal(std::string_view(pending_).substr(0, cut));
        pending_.erase(0, cut);
    }
    return out;
}

std::string TerminalLines::Finish() {
    std::string out = velmora::EscapeForTerminal(pending_);
    pending_.clear();
    return out;
}

}  // namespace comment
