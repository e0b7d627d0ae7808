#include "scan.h"

#include <cstring>
#include <optional>

#include "byte_search.h"
#include "comment/scanners.h"
#include "line_labels.h"
#include "text_files.h"

namespace comment {

namespace {

// Block comments of C, and with lineComments the // comments of C++ too. Code is skipped to
// the next slash, comment text copied up to the next */. Each state is a
// place in the code and each change of state a jump to it, which the processor predicts far
// better than a dispatch on a state variable for every run; state_ holds the state only
// between blocks. The result is that of the character-by-character rules.
class BlockCommentMachine {
  public:
    BlockCommentMachine(bool lineComments, bool append, LineLabels* labels)
        : lineComments_(lineComments), append_(append), labels_(labels) {}

    void Feed(std::string_view characters, TextSink& sink) {
        const char* at = characters.data();
        const char* const end = at + characters.size();
        switch (state_) {
            case State::InCode:
                goto inCode;
            case State::AfterSlash:
                goto afterSlash;
            case State::InBlock:
                goto inBlock;
            case State::AfterStar:
                goto afterStar;
            case State::InLineComment:
                goto inLineComment;
        }

    inCode:
        at = FindByte(at, end, '/');
        if (at == end) {
            state_ = State::InCode;
            return;
        }
        ++at;
    afterSlash:
        if (at == end) {
            state_ = State::AfterSlash;
            return;
        }
        if (*at == '*') {
            Label(at++, sink);
            goto inBlock;  // the opening /* is not copied
        }
        if (*at == '/') {
            if (lineComments_) {
                Label(at++, sink);
                sink.PutSpan(kSlashes, kSlashes + 2);
                goto inLineComment;
            }
            ++at;
            goto afterSlash;
        }
        ++at;
        goto inCode;

    inBlock : {
        // Only the star of a */, or one that ends the block, leaves the comment text.
        const char* star = sink.PutTextUntilPair(at, end, '*', '/');
        if (star == end) {
            state_ = State::InBlock;
            return;
        }
        sink.Put('*');
        at = star + 1;
    }
    afterStar:
        if (at == end) {
            state_ = State::AfterStar;
            return;
        }
        if (*at == '/') {
            ++at;
            CloseBlock(sink);
            goto inCode;
        }
        sink.Put(*at);
        if (*at++ == '*') {
            goto afterStar;
        }
        goto inBlock;

    inLineComment : {
        const char* stop = sink.PutSpanUntilEither(at, end, '\n', '\0');
        if (stop == end) {
            state_ = State::InLineComment;
            return;
        }
        sink.Put(*stop);
        at = stop + 1;
        goto inCode;
    }
    }

  private:
    static constexpr char kSlashes[] = "//";
    static constexpr char kCloseBlank[] = "  \r\n";

  private:
    enum class State { InCode, AfterSlash, InBlock, AfterStar, InLineComment };

    // The comment's second character is on the line of its first: neither is a newline.
    void Label(const char* at, TextSink& sink) const {
        if (labels_) {
            labels_->Label(at, sink);
        }
    }

    // The */ just seen ends the comment. Replacing, it becomes two blanks and a newline, as if
    // the write position moved back over it; appending can only add, so it stays.
    void CloseBlock(TextSink& sink) const {
        if (append_) {
            sink.Put('/');
        } else {
            sink.DropLast();  // the star; the slash was never put
        }
        sink.PutSpan(kCloseBlank, kCloseBlank + 4);
    }

    bool lineComments_;
    bool append_;
    LineLabels* labels_;
    State state_ = State::InCode;
};

// Visual Basic: an apostrophe outside double quotes, or REM and a blank, starts a comment that
// runs to the end of the line. The quote flag flips on every double quote, inside comments
// too, and is kept across lines; REM needs no word boundary.
class BasicMachine {
  public:
    explicit BasicMachine(LineLabels* labels) : labels_(labels) {}

    void Feed(std::string_view characters, TextSink& sink) {
        for (const char& character : characters) {
            if (character == '"') {
                inString_ = !inString_;
            }
            if (character == ' ' && afterREM_) {
                Start(&character, sink);
            }
            const bool afterREM = afterRE_ && (character == 'M' || character == 'm');
            const bool afterRE = afterR_ && (character == 'E' || character == 'e');
            afterR_ = character == 'R' || character == 'r';
            afterRE_ = afterRE;
            afterREM_ = afterREM;
            if (inComment_) {
                sink.Put(character);
            }
            if (character == '\'' && !inString_) {
                Start(&character, sink);
            }
            if (inComment_ && (character == '\n' || character == '\0')) {
                inComment_ = afterR_ = afterRE_ = afterREM_ = false;
            }
        }
    }

  private:
    // A comment already running is not started again.
    void Start(const char* at, TextSink& sink) {
        if (!inComment_ && labels_) {
            labels_->Label(at, sink);
        }
        inComment_ = true;
    }

    LineLabels* labels_;
    bool inString_ = false;
    bool inComment_ = false;
    bool afterR_ = false;
    bool afterRE_ = false;
    bool afterREM_ = false;
};

// HTML: from any exclamation mark inside a tag to the first greater-than.
class HtmlMachine {
  public:
    explicit HtmlMachine(LineLabels* labels) : labels_(labels) {}

    void Feed(std::string_view characters, TextSink& sink) {
        for (const char& character : characters) {
            if (character == '<') {
                inTag_ = true;
            }
            if (character == '>') {
                if (inComment_) {
                    sink.Put('\n');
                }
                inTag_ = inComment_ = false;
            }
            if (inComment_) {
                sink.Put(character);
            }
            if (character == '!' && inTag_) {
                if (!inComment_ && labels_) {
                    labels_->Label(&character, sink);
                }
                inComment_ = true;
            }
        }
    }

  private:
    LineLabels* labels_;
    bool inTag_ = false;
    bool inComment_ = false;
};

// The bar is stepped whenever the count of characters since the last step reaches a tenth of
// the source's size (every character when that is 0); this works out how often that happened
// in a run of characters.
class ProgressCounter {
  public:
    explicit ProgressCounter(long long size) : tenth_(size / 10) {}

    long long StepsFor(long long characters) {
        if (tenth_ <= 1) {
            return characters;
        }
        const long long reached = count_ + characters;
        count_ = reached % tenth_;
        return reached / tenth_;
    }

  private:
    long long tenth_;
    long long count_ = 0;
};

// Runs the machine over the whole source, a block at a time, and steps the bar as it goes.
template <typename Machine>
ScanResult Run(Machine machine, TextSource& source, TextSink& sink, long long size,
               velmora::ProgressBar& progress) {
    progress.SetRange(0, 100);
    progress.SetStep(10);
    progress.SetPos(0);
    ProgressCounter counter(size);
    ScanResult count = 0;
    std::string_view characters;
    while (true) {
        if (!source.Next(characters)) {
            return kReadFailed;
        }
        if (characters.empty()) {
            return count;
        }
        machine.Feed(characters, sink);
        if (sink.failed()) {
            return count;
        }
        const auto length = static_cast<long long>(characters.size());
        for (long long steps = counter.StepsFor(length); steps > 0; --steps) {
            progress.StepIt();
        }
        count += length;
    }
}

template <typename Machine>
ScanResult RunMachine(Machine machine, LineLabels* labels, TextSource& source, TextSink& sink,
                      long long size, velmora::ProgressBar& progress) {
    if (labels) {
        return Run(LabelledMachine<Machine>(machine, *labels), source, sink, size, progress);
    }
    return Run(machine, source, sink, size, progress);
}

}  // namespace

ScanResult ScanText(Language language, const ScanOptions& options, TextSource& source,
                    TextSink& sink, long long size, velmora::ProgressBar& progress) {
    LineLabels labels(options.sourceName);
    LineLabels* const labelled = options.lineLabels ? &labels : nullptr;
    switch (language) {
        case Language::C:
            return RunMachine(BlockCommentMachine(false, options.append, labelled), labelled,
                              source, sink, size, progress);
        case Language::Cpp:
            return RunMachine(BlockCommentMachine(true, options.append, labelled), labelled, source,
                              sink, size, progress);
        case Language::Basic:
            return RunMachine(BasicMachine(labelled), labelled, source, sink, size, progress);
        case Language::Html:
            return RunMachine(HtmlMachine(labelled), labelled, source, sink, size, progress);
    }
    return 0;
}

}  // namespace comment
