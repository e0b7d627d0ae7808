// The Windows text-file conventions of the scanners, written out so that they hold on every
// platform: TextSource turns CR LF into one newline and stops at Ctrl-Z; TextSink writes every
// newline as CR LF. Both work in large blocks; memory does not grow with the file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "text_copy.h"
#include "velmora/page_aligned_buffer.h"
#include "velmora/write_behind.h"

namespace comment {

// Memory stays small and fixed whatever the size of a source: a mebibyte to read into, one to
// write from, the terminal's pieces cut at one.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// A source larger than a block is read ahead and its extract written behind, on threads of
// their own, in reads of an eighth of a block and writes of half of one.
inline constexpr std::size_t kReadSize = kBlockSize / 8;
inline constexpr std::size_t kWriteSize = kBlockSize / 2;

// The read memory of a run, one for all its sources: slots of kReadSize, each starting on a
// page (the kernel copies into that fastest) with one byte of headroom before it for a CR held
// over from the read before.
class ReadBuffer {
  public:
    static constexpr std::size_t kSlots = 8;

    ReadBuffer() : bytes_(kSlots * kStride) {}
    char* slot(std::size_t index) {
        return reinterpret_cast<char*>(bytes_.data()) + index * kStride + kHeadroom;
    }

  private:
    static constexpr std::size_t kHeadroom = velmora::PageAlignedBuffer::kAlignment;
    static constexpr std::size_t kStride = kReadSize + kHeadroom;
    velmora::PageAlignedBuffer bytes_;
};

// A source as runs of characters, one read after another into one slot: each CR LF joined into
// one newline, the end at the first Ctrl-Z. For a source that is not read ahead.
class SourceBlocks {
  public:
    // `size`: what fstat gave for a regular file (the read stops there, without a further
    // read to see the end); 0 when unknown, as for a pipe or a file in /proc.
    SourceBlocks(int fd, long long size) : fd_(fd), left_(size), sizeKnown_(size > 0) {}

    // The next characters, read into `slot` (kReadSize bytes, slot[-1] free for a CR held
    // over), empty at the end. False on a read error, whose errno is then errorNumber().
    bool Next(char* slot, std::string_view& characters);
    int errorNumber() const { return errorNumber_; }

  private:
    bool Read(char* into, std::size_t& got);

    int fd_;
    long long left_;  // bytes still expected, when the size is known
    bool sizeKnown_;
    bool heldCr_ = false;  // a CR ended the last read: its LF may start the next one
    bool ended_ = false;
    int errorNumber_ = 0;
};

class TextSource {
  public:
    // A regular file larger than a block is read ahead, on threads of their own, into the
    // other slots while the scanner works on one. `size` as for SourceBlocks; `buffer` is the
    // run's.
    TextSource(int fd, long long size, ReadBuffer& buffer);
    ~TextSource();
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    // The next characters of the source, empty at its end. False on a read error, whose
    // errno is then errorNumber().
    bool Next(std::string_view& characters);
    int errorNumber() const { return errorNumber_; }

  private:
    class ReadAhead;

    SourceBlocks blocks_;
    ReadBuffer& buffer_;
    std::unique_ptr<ReadAhead> readAhead_;
    int errorNumber_ = 0;
};

class TerminalLines;

// The extract on its way to the destination, one buffer for a whole run over many sources.
// A full half of the buffer is written on a thread of its own while the other half fills
// (unless the extract goes through a terminal's escaping, which is written in turn).
class TextSink {
  public:
    // With `terminal`, what is written goes through it first (an extract shown on a terminal).
    explicit TextSink(int fd, TerminalLines* terminal = nullptr);
    ~TextSink();
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void Put(char character) {
        if (used_ + 2 > kWriteSize) {
            Spill();
        }
        if (character == '\n') {
            data_[used_++] = '\r';
        }
        data_[used_++] = character;
    }

    // Characters as they are: no newline among them, or each already as CR LF.
    void PutSpan(const char* begin, const char* end) {
        Append(begin, static_cast<std::size_t>(end - begin));
    }

    // The characters, each newline as CR LF.
    void PutText(const char* begin, const char* end);

    // The characters from `at` up to the first `first` followed by `second`, each newline as
    // CR LF (the loop is in text_copy.h). Returns where that `first` is, or where a `first` is
    // the last character (what follows it is not known yet), or end.
    const char* PutTextUntilPair(const char* at, const char* end, char first, char second);
    // The characters as they are from `at` up to the first `first` or `second`, in the same
    // one pass. Returns where that is, or end.
    const char* PutSpanUntilEither(const char* at, const char* end, char first, char second);
    void PutText(std::string_view text) { PutText(text.data(), text.data() + text.size()); }

    // Takes back the last byte put (it is always still buffered), as a write position moved
    // back by one would.
    void DropLast();

    // How many bytes have been put so far, as a mark for TakeBack.
    std::uint64_t position() const { return written_ + used_; }
    // Forgets what was put after `mark`: the part still buffered, and with `fileStart` 0 or
    // more also what reached the file, which is then cut back to fileStart + mark.
    void TakeBack(std::uint64_t mark, off_t fileStart);

    // Writes out what is buffered and waits for it. False when any write failed.
    bool Flush();
    // Waits until no write is under way: before the descriptor is closed.
    void Settle();
    // A write may fail a little after the characters were put: the scan stops at the end of
    // its block either way.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    // The errno of the failed write.
    int errorNumber() const { return errorNumber_; }

  private:
    void Append(const char* data, std::size_t size) {
        if (size <= kWriteSize - used_) {
            std::memcpy(data_ + used_, data, size);
            used_ += size;
        } else {
            AppendSlowly(data, size);
        }
    }
    void AppendSlowly(const char* data, std::size_t size);
    bool CopyVectors(CopyFunction copy, const char*& at, const char* end, char first, char second);
    void Spill();                 // writes all but the last byte, which DropLast may still need
    void Hand(std::size_t size);  // the first `size` bytes of the half being filled leave it
    bool WriteRaw(const char* data, std::size_t size);

    int fd_;
    TerminalLines* terminal_;
    velmora::PageAlignedBuffer storage_;  // two halves of kWriteSize
    char* data_;                          // the half being filled
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;                          // bytes that left the buffer
    std::unique_ptr<velmora::WriteBehind> writeBehind_;  // from the first full half on
    std::atomic<bool> failed_{false};
    int errorNumber_ = 0;  // set before failed_, by whichever thread wrote
};

}  // namespace comment
