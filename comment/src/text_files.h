// The Windows text-file conventions of the scanners, written out so that they hold on every
// platform: TextSource turns CR LF into one newline and stops at Ctrl-Z; TextSink writes every
// newline as CR LF. Both work in large blocks; memory does not grow with the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace comment {

// Reads (and writes) of a mebibyte, as dd bs=1M makes them: a large source costs few system
// calls, and memory stays small and fixed.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

class TextSource {
  public:
    // `size`: what fstat gave for a regular file (the read stops there, without a further
    // read to see the end); 0 when unknown, as for a pipe or a file in /proc. `buffer` is the
    // run's, one for all its sources.
    TextSource(int fd, long long size, std::vector<char>& buffer);

    // The next characters of the source, empty at its end. False on a read error, whose
    // errno is then errorNumber().
    bool Next(std::string_view& characters);
    int errorNumber() const { return errorNumber_; }

  private:
    bool ReadBlock(char* into, std::size_t& got);

    int fd_;
    long long left_;            // bytes still expected, when the size is known
    bool sizeKnown_;
    std::vector<char>& buffer_;  // one byte of headroom in front for a CR held over
    bool heldCr_ = false;       // a CR ended the last block: its LF may start the next one
    bool ended_ = false;
    int errorNumber_ = 0;
};

class TerminalLines;

// The extract on its way to the destination, one buffer for a whole run over many sources.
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

    // Characters as they are: no newline among them, or each already as CR LF.
    void PutSpan(const char* begin, const char* end) {
        Append(begin, static_cast<std::size_t>(end - begin));
    }

    // The characters, each newline as CR LF.
    void PutText(const char* begin, const char* end);

    // The characters from `at` up to the first `first` followed by `second`, each newline as
    // CR LF, in one pass that searches and copies 16 bytes at a time: comment text has a
    // newline every few dozen bytes, where a search and a copy call for each would cost more
    // than the bytes. Returns where that `first` is, or where a `first` is the last character
    // (what follows it is not known yet), or end.
    const char* PutTextUntilPair(const char* at, const char* end, char first, char second);
    void PutText(std::string_view text) { PutText(text.data(), text.data() + text.size()); }

    // Takes back the last byte put (it is always still buffered), as a write position moved
    // back by one would.
    void DropLast();

    // How many bytes have been put so far, as a mark for TakeBack.
    std::uint64_t position() const { return written_ + used_; }
    // Forgets what was put after `mark`: the part still buffered, and with `fileStart` 0 or
    // more also what reached the file, which is then cut back to fileStart + mark.
    void TakeBack(std::uint64_t mark, off_t fileStart);

    // Writes out what is buffered. False when any write failed.
    bool Flush();
    bool failed() const { return failed_; }
    // The errno of the failed write.
    int errorNumber() const { return errorNumber_; }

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
    std::uint64_t written_ = 0;  // bytes that left the buffer
    bool failed_ = false;
    int errorNumber_ = 0;
};

}  // namespace comment
