// An extract shown on a terminal: every line escaped, its CR LF kept, whatever the pieces it
// arrives in; and the command line does it when standard output is a terminal.
#include "../src/terminal_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../src/text_files.h"
#include "comment/command_line.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using namespace std::string_literals;

// Finish comes after the last piece because Take may hold bytes back until it sees what follows,
// such as a CR at the end of a piece.
std::string Through(const std::vector<std::string>& pieces) {
    TerminalLines lines;
    std::string out;
    for (const auto& piece : pieces) {
        out += lines.Take(piece.data(), piece.size());
    }
    return out + lines.Finish();
}

TEST(TerminalLines, EscapesEachLineAndKeepsItsEnd) {
    struct Case {
        const char* note;
        std::vector<std::string> pieces;
        std::string shown;
    };
    // The NUL case needs the s suffix: a plain literal would be read only up to its NUL, and the
    // piece would be just "a".
    const Case cases[] = {
        {"plain lines", {" a   \r\n// b\r\n"}, " a   \r\n// b\r\n"},
        {"controls escaped", {" \x1b[2J\x07\r\n"}, " \\x1b[2J\\x07\r\n"},
        {"a lone CR is no line end", {"a\rb\r\n"}, "a\\x0db\r\n"},
        {"NUL", {"a\0b\r\n"s}, "a\\x00b\r\n"},
        {"CR LF split between pieces", {"a\r", "\nb"}, "a\r\nb"},
        {"UTF-8 split between pieces", {"caf\xC3", "\xA9\r\n"}, "caf\xC3\xA9\r\n"},
        {"no end at the end", {"open"}, "open"},
        {"invalid UTF-8", {"\xFF\r\n"}, "\\xff\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Through(c.pieces), c.shown) << c.note;
    }
}

TEST(TerminalLines, ALongLineIsPassedOnInPiecesThatSplitNoCharacter) {
    const std::string e = "\xC3\xA9";
    std::string line;
    while (line.size() < 3 * kBlockSize) {
        line += e;
    }
    line = "x" + line;  // so that some cut would fall inside an e
    TerminalLines lines;
    std::string shown;
    std::size_t largestPending = 0;
    // The x puts the first byte of each e at an odd offset, so every cut at a multiple of 1000
    // splits one: the first piece ends with byte 999, a \xC3, and the next begins with its \xA9.
    for (std::size_t at = 0; at < line.size(); at += 1000) {
        const auto piece = line.substr(at, 1000);
        const auto out = lines.Take(piece.data(), piece.size());
        EXPECT_EQ(out.find("\\x"), std::string::npos) << "a character was cut";
        shown += out;
        // Nothing in this line needs escaping, so output and input have equal lengths and the
        // difference is what is still held back. The check below bounds it by a block and one
        // piece, although no line end ever comes.
        largestPending = std::max(largestPending, at + piece.size() - shown.size());
    }
    shown += lines.Finish();
    EXPECT_EQ(shown, line);
    EXPECT_LE(largestPending, kBlockSize + 1000);
}

// A pseudo-terminal in raw mode as standard output: what the program writes arrives unchanged.
class PseudoTerminal {
  public:
    // Any failure up to opening the slave leaves slave_ at -1, which the test takes as the sign to
    // skip.
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave_ >= 0 && tcgetattr(slave_, &mode) == 0) {
            // Without raw mode the terminal's output processing could turn each LF into CR LF, and
            // a written CR LF would arrive as CR CR LF.
            cfmakeraw(&mode);
            tcsetattr(slave_, TCSANOW, &mode);
        }
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) {
            close(slave_);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }
    int slave() const { return slave_; }
    // The slave stays open in this object, so no end of file marks the end of the output; 200 ms
    // without new data does. Reading starts only after the writer has returned, so the output must
    // fit in the terminal's kernel buffer.
    std::string ReadAll() const {
        std::string text;
        pollfd ready{master_, POLLIN, 0};
        std::vector<char> chunk(4096);
        while (poll(&ready, 1, 200) > 0) {
            const ssize_t got = read(master_, chunk.data(), chunk.size());
            if (got <= 0) {
                break;
            }
            text.append(chunk.data(), static_cast<std::size_t>(got));
        }
        return text;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
};

TEST(TerminalLines, TheCommandLineEscapesWhatGoesToATerminal) {
    PseudoTerminal terminal;
    if (terminal.slave() < 0) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    velmora::testing::TemporaryFolder folder;
    const auto source = folder.Write("a.cpp", "// \x1b]0;title\x07\n/* b */");
    std::ostringstream out;
    std::ostringstream err;

    EXPECT_EQ(RunCommandLine({"--lines", source, "-"}, out, err, terminal.slave()),
              ExitStatus::Scanned);

    // After the number and one space, the line comment keeps its slashes and has its two control
    // bytes spelled out. The block comment gives its inner text " b " and two more spaces. Both
    // end in a real CR LF.
    EXPECT_EQ(terminal.ReadAll(),
              source + ":1: // \\x1b]0;title\\x07\r\n" + source + ":2:  b   \r\n");
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace comment
