#include "text_files.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "terminal_lines.h"
#include "text_copy.h"
#include "velmora/polling_wait.h"
#include "velmora/write_behind.h"

namespace comment {

namespace {

constexpr char kCtrlZ = 0x1A;

// Removes the CR of every CR LF pair in place; returns the new end.
char* JoinCrLf(char* begin, char* end) {
    char* write = begin;
    const char* read = begin;
    while (true) {
        const auto* cr = static_cast<const char*>(std::memchr(read, '\r', end - read));
        const char* stop = cr ? cr : end;
        if (write != read) {
            std::memmove(write, read, stop - read);
        }
        write += stop - read;
        if (!cr) {
            return write;
        }
        read = cr + 1;
        if (read == end || *read != '\n') {
            *write++ = '\r';  // a lone CR is an ordinary character
        }
    }
}

}  // namespace

// One read of at most a slot, and never past the known size; got is 0 at the end.
bool SourceBlocks::Read(char* into, std::size_t& got) {
    got = 0;
    if (sizeKnown_ && left_ <= 0) {
        return true;
    }
    const std::size_t wanted =
        sizeKnown_ ? static_cast<std::size_t>(std::min<long long>(left_, kReadSize)) : kReadSize;
    ssize_t count;
    do {
        count = read(fd_, into, wanted);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        errorNumber_ = errno;
        return false;
    }
    got = static_cast<std::size_t>(count);
    left_ -= count;
    return true;
}

bool SourceBlocks::Next(char* slot, std::string_view& characters) {
    characters = {};
    while (!ended_) {
        std::size_t got = 0;
        if (!Read(slot, got)) {
            return false;
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        char* begin = slot;
        char* end = slot + got;
        if (heldCr_) {
            *--begin = '\r';
            heldCr_ = false;
        }
        if (auto* ctrlZ = static_cast<char*>(std::memchr(begin, kCtrlZ, end - begin))) {
            end = ctrlZ;
            ended_ = true;
        }
        if (!ended_ && end[-1] == '\r') {
            heldCr_ = true;
            --end;
        }
        end = JoinCrLf(begin, end);
        if (begin != end) {
            characters = std::string_view(begin, end - begin);
            return true;
        }
    }
    if (heldCr_) {  // the source ended right after a CR
        heldCr_ = false;
        slot[-1] = '\r';
        characters = std::string_view(slot - 1, 1);
    }
    return true;
}

// Reads a regular file of known size ahead of the scanner on threads of their own, which take
// the slots in turn: each slot holds one piece of the file read at its own offset, so that the
// kernel's copy, most of a read's cost, runs on several cores. Each piece is made ready by
// itself: its CR LF pairs joined, a CR at its end dropped when the file's next byte is an LF
// (that LF, first in the next piece, is the newline), and cut at a Ctrl-Z, which makes it the
// last. The scanner holds one slot at a time: the one handed out last is free again when it
// asks for the next.
class TextSource::ReadAhead {
  public:
    ReadAhead(int fd, long long size, ReadBuffer& buffer) : fd_(fd), size_(size), buffer_(buffer) {
        for (std::size_t first = 0; first < kReaders; ++first) {
            readers_[first] = std::thread([this, first] { ReadPieces(first); });
        }
    }

    ~ReadAhead() {
        stopped_.store(true);
        for (auto& reader : readers_) {
            reader.join();
        }
    }

    bool Next(std::string_view& characters, int& errorNumber) {
        characters = {};
        while (!ended_) {
            if (holding_) {
                released_.store(++taken_, std::memory_order_release);
                holding_ = false;
            }
            const Piece& piece = pieces_[taken_ % ReadBuffer::kSlots];
            velmora::WaitUntil(
                [&] { return piece.number.load(std::memory_order_acquire) == taken_; });
            if (!piece.read) {
                errorNumber = piece.errorNumber;  // not held: asked again, it answers again
                return false;
            }
            holding_ = true;
            ended_ = piece.last;
            if (!piece.characters.empty()) {
                characters = piece.characters;
                return true;
            }
        }
        return true;
    }

  private:
    static constexpr std::size_t kReaders = 2;

    struct Piece {
        // Which piece of the file the slot holds; stored last, when the rest is in place.
        std::atomic<std::size_t> number{SIZE_MAX};
        bool read = true;
        bool last = false;
        std::string_view characters;
        int errorNumber = 0;
    };

    // A reader's pieces: first, first + kReaders, and so on, each once its slot is free.
    void ReadPieces(std::size_t first) {
        for (std::size_t number = first;; number += kReaders) {
            velmora::WaitUntil([&] {
                return stopped_.load() ||
                       number - released_.load(std::memory_order_acquire) < ReadBuffer::kSlots;
            });
            if (stopped_.load()) {
                return;
            }
            Piece& piece = pieces_[number % ReadBuffer::kSlots];
            ReadPiece(number, buffer_.slot(number % ReadBuffer::kSlots), piece);
            piece.number.store(number, std::memory_order_release);
            if (piece.last || !piece.read) {
                return;
            }
        }
    }

    void ReadPiece(std::size_t number, char* into, Piece& piece) const {
        piece.read = true;
        piece.last = false;
        piece.characters = {};
        const auto offset = static_cast<long long>(number) * static_cast<long long>(kReadSize);
        const auto wanted =
            static_cast<std::size_t>(std::min<long long>(kReadSize, std::max(size_ - offset, 0LL)));
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t count =
                pread(fd_, into + got, wanted - got, offset + static_cast<long long>(got));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                return Fail(piece, errno);
            }
            if (count == 0) {
                break;  // the file is shorter now than it was
            }
            got += static_cast<std::size_t>(count);
        }
        char* end = into + got;
        piece.last = got < wanted || offset + static_cast<long long>(got) >= size_;
        if (auto* ctrlZ = static_cast<char*>(std::memchr(into, kCtrlZ, got))) {
            end = ctrlZ;
            piece.last = true;
        }
        if (!piece.last && end[-1] == '\r') {
            char next = 0;
            const ssize_t count = pread(fd_, &next, 1, offset + static_cast<long long>(got));
            if (count < 0) {
                return Fail(piece, errno);
            }
            if (count == 1 && next == '\n') {
                --end;
            }
        }
        end = JoinCrLf(into, end);
        piece.characters = std::string_view(into, static_cast<std::size_t>(end - into));
    }

    static void Fail(Piece& piece, int errorNumber) {
        piece.read = false;
        piece.errorNumber = errorNumber;
    }

    const int fd_;
    const long long size_;
    ReadBuffer& buffer_;
    Piece pieces_[ReadBuffer::kSlots];
    std::atomic<std::size_t> released_{0};  // pieces the scanner is done with
    std::atomic<bool> stopped_{false};
    std::size_t taken_ = 0;  // the scanner's own count of released_
    bool holding_ = false;   // the scanner works on piece `taken_`
    bool ended_ = false;     // the piece held is the last
    std::thread readers_[kReaders];
};

TextSource::TextSource(int fd, long long size, ReadBuffer& buffer)
    : blocks_(fd, size), buffer_(buffer) {
    if (size > static_cast<long long>(kBlockSize)) {
        readAhead_ = std::make_unique<ReadAhead>(fd, size, buffer_);
    }
}

TextSource::~TextSource() = default;

bool TextSource::Next(std::string_view& characters) {
    const bool read = readAhead_ ? readAhead_->Next(characters, errorNumber_)
                                 : blocks_.Next(buffer_.slot(0), characters);
    if (!read && !readAhead_) {
        errorNumber_ = blocks_.errorNumber();
    }
    return read;
}

TextSink::TextSink(int fd, TerminalLines* terminal)
    : fd_(fd),
      terminal_(terminal),
      storage_(2 * kWriteSize),
      data_(reinterpret_cast<char*>(storage_.data())) {}

TextSink::~TextSink() = default;

void TextSink::PutText(const char* begin, const char* end) {
    while (begin != end) {
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        const char* stop = newline ? newline : end;
        Append(begin, stop - begin);
        if (!newline) {
            return;
        }
        Append("\r\n", 2);
        begin = newline + 1;
    }
}

// Runs a copy loop while at least a vector of the source is left, making room in the buffer as
// it fills. True when the loop stopped at what it looks for, where `at` then is.
bool TextSink::CopyVectors(CopyFunction copy, const char*& at, const char* end, char first,
                           char second) {
    while (true) {
        const CopyStop stop =
            copy(at, end, data_ + used_, data_ + kWriteSize - kCopyRoom, first, second);
        at = stop.at;
        used_ = static_cast<std::size_t>(stop.out - data_);
        if (stop.found) {
            return true;
        }
        if (used_ < kWriteSize - kCopyRoom) {
            return false;  // the rest is shorter than a vector
        }
        Spill();
    }
}

const char* TextSink::PutTextUntilPair(const char* at, const char* end, char first, char second) {
    if (CopyVectors(CopyUntilPair, at, end, first, second)) {
        return at;
    }
    for (; at != end; ++at) {
        if (*at == first && (at + 1 == end || at[1] == second)) {
            return at;
        }
        Put(*at);
    }
    return end;
}

const char* TextSink::PutSpanUntilEither(const char* at, const char* end, char first, char second) {
    if (CopyVectors(CopyUntilEither, at, end, first, second)) {
        return at;
    }
    const char* stop = at;
    while (stop != end && *stop != first && *stop != second) {
        ++stop;
    }
    PutSpan(at, stop);
    return stop;
}

void TextSink::DropLast() {
    assert(used_ > 0);
    --used_;
}

void TextSink::TakeBack(std::uint64_t mark, off_t fileStart) {
    if (mark >= written_) {
        used_ = static_cast<std::size_t>(mark - written_);
        return;
    }
    Settle();
    used_ = 0;
    if (terminal_) {
        *terminal_ = TerminalLines();  // the taken-back part of its line is never shown
    }
    if (fileStart >= 0) {
        const off_t end = fileStart + static_cast<off_t>(mark);
        [[maybe_unused]] const int ignored = ftruncate(fd_, end);
        lseek(fd_, end, SEEK_SET);
        written_ = mark;
    }
}

bool TextSink::Flush() {
    if (used_ > 0) {
        Hand(used_);
        used_ = 0;
    }
    Settle();
    if (terminal_) {
        const std::string rest = terminal_->Finish();
        WriteRaw(rest.data(), rest.size());
    }
    return !failed();
}

void TextSink::Settle() {
    if (writeBehind_) {
        writeBehind_->Wait();
    }
}

void TextSink::AppendSlowly(const char* data, std::size_t size) {
    while (size > 0) {
        if (used_ == kWriteSize) {
            Spill();
        }
        const std::size_t room = kWriteSize - used_;
        const std::size_t chunk = size < room ? size : room;
        std::memcpy(data_ + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        size -= chunk;
    }
}

void TextSink::Spill() {
    if (used_ <= 1) {
        return;
    }
    const char last = data_[used_ - 1];
    Hand(used_ - 1);
    data_[0] = last;
    used_ = 1;
}

// An extract for a terminal is escaped and written here; any other goes to the write-behind,
// and the other half, whose write has ended, is filled next.
void TextSink::Hand(std::size_t size) {
    written_ += size;
    if (terminal_) {
        const std::string escaped = terminal_->Take(data_, size);
        WriteRaw(escaped.data(), escaped.size());
        return;
    }
    if (!writeBehind_) {
        writeBehind_ = std::make_unique<velmora::WriteBehind>(
            [this](const unsigned char* data, std::size_t count) {
                WriteRaw(reinterpret_cast<const char*>(data), count);
            });
    }
    writeBehind_->Write(reinterpret_cast<const unsigned char*>(data_), size);
    char* const first = reinterpret_cast<char*>(storage_.data());
    data_ = data_ == first ? first + kWriteSize : first;
}

bool TextSink::WriteRaw(const char* data, std::size_t size) {
    if (failed()) {
        return false;  // the scan stops at the end of its block; nothing more is written
    }
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            errorNumber_ = written < 0 ? errno : EIO;
            failed_.store(true, std::memory_order_release);
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace comment
