// The "PATH:LINE: " label that --lines writes before each comment, so that an extract reads like
// a compiler's messages. Lines are counted as the scanners see the source: after CR LF became
// one newline, so a CR LF or a LF ends a line, a lone CR does not, and nothing after a Ctrl-Z
// is seen at all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "text_files.h"

namespace comment {

class LineLabels {
  public:
    explicit LineLabels(std::string path) : path_(std::move(path)) {}

    // Each block of characters the machine is fed, before and after it sees them.
    void BeginBlock(std::string_view characters) {
        block_ = characters;
        counted_ = 0;
    }
    void EndBlock() { CountTo(block_.size()); }

    // A comment starts at `at`, a character of the current block: writes its label.
    void Label(const char* at, TextSink& sink) {
        CountTo(static_cast<std::size_t>(at - block_.data()));
        sink.PutText(path_);
        sink.PutText(":" + std::to_string(line_) + ": ");
    }

  private:
    void CountTo(std::size_t end) {
        line_ += static_cast<std::uint64_t>(
            std::count(block_.begin() + static_cast<std::ptrdiff_t>(counted_),
                       block_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        counted_ = end;
    }

    std::string path_;
    std::string_view block_;
    std::size_t counted_ = 0;  // characters of the block whose newlines are in line_
    std::uint64_t line_ = 1;
};

// A machine whose blocks are counted for its labels.
template <typename Machine>
class LabelledMachine {
  public:
    LabelledMachine(Machine machine, LineLabels& labels) : machine_(machine), labels_(labels) {}

    void Feed(std::string_view characters, TextSink& sink) {
        labels_.BeginBlock(characters);
        machine_.Feed(characters, sink);
        labels_.EndBlock();
    }

  private:
    Machine machine_;
    LineLabels& labels_;
};

}  // namespace comment
