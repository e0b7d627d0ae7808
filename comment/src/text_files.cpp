#include "text_files.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "terminal_lines.h"
#include "text_copy.h"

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

// One read of at most a buffer, and never past the known size; got is 0 at the end.
bool TextSource::Read(std::size_t& got) {
    got = 0;
    if (sizeKnown_ && left_ <= 0) {
        return true;
    }
    const std::size_t wanted =
        sizeKnown_ ? static_cast<std::size_t>(std::min<long long>(left_, kReadSize)) : kReadSize;
    ssize_t count;
    do {
        count = read(fd_, buffer_.data(), wanted);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        errorNumber_ = errno;
        return false;
    }
    got = static_cast<std::size_t>(count);
    left_ -= count;
    return true;
}

// Where the bytes of a read become characters: cut at a Ctrl-Z, which ends the source; a CR
// at the end held over, since the next read may begin with its LF; each CR LF joined into one
// newline.
std::string_view TextSource::Decode(std::size_t got) {
    char* begin = buffer_.data();
    char* end = begin + got;
    if (auto* ctrlZ = static_cast<char*>(std::memchr(begin, kCtrlZ, got))) {
        end = ctrlZ;
        ended_ = true;
    }
    if (heldCr_) {
        *--begin = '\r';  // into the headroom
        heldCr_ = false;
    }
    if (!ended_ && end != begin && end[-1] == '\r') {
        heldCr_ = true;
        --end;
    }
    end = JoinCrLf(begin, end);
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

bool TextSource::Next(std::string_view& characters) {
    characters = {};
    if (errorNumber_ != 0) {
        return false;
    }
    while (!ended_) {
        std::size_t got = 0;
        if (!Read(got)) {
            return false;
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        characters = Decode(got);
        if (!characters.empty()) {
            return true;
        }
    }
    if (heldCr_) {  // the source ended right after a CR
        heldCr_ = false;
        char* const cr = buffer_.data() - 1;
        *cr = '\r';
        characters = std::string_view(cr, 1);
    }
    return true;
}

TextSink::TextSink(int fd, TerminalLines* terminal)
    : fd_(fd),
      terminal_(terminal),
      writer_(kWriteSize,
              [this](const unsigned char* data, std::size_t size) { return Write(data, size); }),
      data_(reinterpret_cast<char*>(writer_.slot())) {}

void TextSink::StartWriteBehind() {
    if (!terminal_) {  // the terminal's escaping keeps its lines in order on this thread
        writer_.StartHelper();
    }
}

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

void TextSink::Hand(std::size_t size) {
    written_ += size;
    writer_.Hand(size);
    data_ = reinterpret_cast<char*>(writer_.slot());
}

// On whichever thread writes: an extract for a terminal is escaped first.
bool TextSink::Write(const unsigned char* data, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    if (terminal_) {
        const std::string escaped = terminal_->Take(text, size);
        return WriteRaw(escaped.data(), escaped.size());
    }
    return WriteRaw(text, size);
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
        if (writeback_) {
            writeback_->Wrote(static_cast<std::size_t>(written));
        }
    }
    return true;
}

}  // namespace comment
