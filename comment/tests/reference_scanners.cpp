/*
 * Extracts comments by feeding a source, one character at a time, to a small state machine chosen
 * by language. Run prepares the characters and owns the Output that the machine writes to, and its
 * bytes become the result. A machine is made fresh for each extract and remembers earlier
 * characters only through its own state, so the order of the checks inside Feed decides which
 * comment marks reach the extract.
 */
#include "reference_scanners.h"

namespace comment::testing {

namespace {

// The destination as a Windows text file: every newline written becomes CR LF.
class Output {
  public:
    void Write(char character) {
        if (character == '\n') {
            bytes += '\r';
        }
        bytes += character;
    }
    // The write position moved back over the two bytes of the closing */.
    void MoveBackTwo() { bytes.resize(bytes.size() - 2); }
    std::string bytes;
};

class BlockMachine {
  public:
    BlockMachine(bool lineComments, bool append) : lineComments_(lineComments), append_(append) {}

    void Feed(char ch, Output& out) {
        switch (state_) {
            case State::InCode:
                state_ = ch == '/' ? State::AfterSlash : State::InCode;
                break;
            case State::AfterSlash:
                if (ch == '*') {
                    state_ = State::InBlock;
                } else if (ch == '/' && lineComments_) {
                    out.Write('/');
                    out.Write('/');
                    state_ = State::InLineComment;
                } else if (ch != '/') {
                    state_ = State::InCode;
                }
                break;
            case State::InBlock:
                out.Write(ch);
                state_ = ch == '*' ? State::AfterStar : State::InBlock;
                break;
            case State::AfterStar:
                out.Write(ch);
                if (ch == '/') {
                    if (!append_) {
                        out.MoveBackTwo();
                    }
                    out.Write(' ');
                    out.Write(' ');
                    out.Write('\n');
                    state_ = State::InCode;
                } else if (ch != '*') {
                    state_ = State::InBlock;
                }
                break;
            case State::InLineComment:
                out.Write(ch);
                if (ch == '\n' || ch == '\0') {
                    state_ = State::InCode;
                }
                break;
        }
    }

  private:
    enum class State { InCode, AfterSlash, InBlock, AfterStar, InLineComment };
    bool lineComments_;
    bool append_;
    State state_ = State::InCode;
};

class BasicMachine {
  public:
    void Feed(char ch, Output& out) {
        if (ch == '"') {
            inString_ = !inString_;
        }
        // afterREM_ still describes the previous character here, so the blank must follow the M at
        // once. It starts the comment before the write below and is therefore written itself.
        if (ch == ' ' && afterREM_) {
            inComment_ = true;
        }
        // Both values come from the old flags before these are overwritten, so one character moves
        // the match on by one letter only.
        const bool afterREM = afterRE_ && (ch == 'M' || ch == 'm');
        const bool afterRE = afterR_ && (ch == 'E' || ch == 'e');
        afterR_ = ch == 'R' || ch == 'r';
        afterRE_ = afterRE;
        afterREM_ = afterREM;
        if (inComment_) {
            out.Write(ch);
        }
        // Checked after the write, so the apostrophe that opens a comment is left out, while a
        // later one inside it is written.
        if (ch == '\'' && !inString_) {
            inComment_ = true;
        }
        if (inComment_ && (ch == '\n' || ch == '\0')) {
            inComment_ = afterR_ = afterRE_ = afterREM_ = false;
        }
    }

  private:
    bool inString_ = false, inComment_ = false, afterR_ = false, afterRE_ = false,
         afterREM_ = false;
};

class HtmlMachine {
  public:
    void Feed(char ch, Output& out) {
        if (ch == '<') {
            inTag_ = true;
        }
        if (ch == '>') {
            // The flags are cleared before the write below, so the closing bracket gives a newline
            // and is not written itself.
            if (inComment_) {
                out.Write('\n');
            }
            inTag_ = inComment_ = false;
        }
        if (inComment_) {
            out.Write(ch);
        }
        // Set after the write: for !a!b inside a tag the first mark is dropped and the second
        // kept, giving a!b.
        if (ch == '!' && inTag_) {
            inComment_ = true;
        }
    }

  private:
    bool inTag_ = false, inComment_ = false;
};

// The source as a Windows text file: CR LF is one newline, Ctrl-Z ends it.
template <typename Machine>
std::string Run(Machine machine, const std::string& source) {
    Output out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        char ch = source[i];
        if (ch == '\x1A') {
            break;
        }
        if (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            ch = '\n';
            ++i;
        }
        machine.Feed(ch, out);
    }
    return out.bytes;
}

}  // namespace

std::string ReferenceExtract(Language language, const std::string& source, bool append) {
    switch (language) {
        case Language::C:
            return Run(BlockMachine(false, append), source);
        case Language::Cpp:
            return Run(BlockMachine(true, append), source);
        case Language::Basic:
            return Run(BasicMachine(), source);
        case Language::Html:
            return Run(HtmlMachine(), source);
    }
    return {};
}

}  // namespace comment::testing
