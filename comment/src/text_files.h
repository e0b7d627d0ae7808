// The Windows text-file conventions of the scanners, written out so that they hold on every
// platform: TextSource turns CR LF into one newline and stops at Ctrl-Z; TextSink writes every
// newline as CR LF. Both work in large blocks; memory does not grow with the file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace comment {

inline constexpr std::size_t kBlockSize = std::size_t{64} << 10;

class TextSource {
  public:
    explicit TextSource(int fd);

    // The next characters of the source, empty at its end. False on a read error.
    bool Next(std::string_view& characters);

  private:
    int fd_;
    std::vector<char> buffer_;  // one byte of headroom in front for a CR held over
    bool heldCr_ = false;       // a CR ended the last block: its LF may start the next one
    bool ended_ = false;
};

class TerminalLines;

class TextSink {
  public:
    // With `terminal`, what is written goes through it first (an extract shown on a terminal).
    explicit TextSink(int fd, TerminalLines* terminal = nullptr);

    void Put(char character) {
        if (used_ + 2 > buffer_.size()) {
            Spill();
        }
        if (character == '\n') {
            buffer_[used_++] = '\r';
        }
        buffer_[used_++] = character;
    }

    // The characters, each newline as CR LF.
    void PutText(const char* begin, const char* end);
    void PutText(std::string_view text) { PutText(text.data(), text.data() + text.size()); }

    // Takes back the last byte put (it is always still buffered), as a write position moved
    // back by one would.
    void DropLast();

    // Writes out what is buffered. False when any write failed.
    bool Flush();
    bool failed() const { return failed_; }

  private:
    void Append(const char* data, std::size_t size) {
        if (size <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, data, size);
            used_ += size;
        } else {
            AppendSlowly(data, size);
        }
    }
    void AppendSlowly(const char* data, std::size_t size);
    void Spill();  // writes all but the last byte, which DropLast may still need
    bool WriteAll(const char* data, std::size_t size);
    bool WriteRaw(const char* data, std::size_t size);

    int fd_;
    TerminalLines* terminal_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace comment
