#include "text_files.h"

#include <sys/types.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "terminal_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

TextSource::TextSource(int fd, long long size, std::vector<char>& buffer)
    : fd_(fd), left_(size), sizeKnown_(size > 0), buffer_(buffer) {
    buffer_.resize(kBlockSize + 1);  // allocated by the first source of a run only
}

// One read of at most a block; got is 0 at the end, and at once when the known size was read.
bool TextSource::ReadBlock(char* into, std::size_t& got) {
    got = 0;
    if (sizeKnown_ && left_ <= 0) {
        return true;
    }
    ssize_t count;
    do {
        count = read(fd_, into, kBlockSize);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        errorNumber_ = errno;
        return false;
    }
    got = static_cast<std::size_t>(count);
    left_ -= count;
    return true;
}

bool TextSource::Next(std::string_view& characters) {
    characters = {};
    while (!ended_) {
        char* const start = buffer_.data() + 1;
        std::size_t got = 0;
        if (!ReadBlock(start, got)) {
            return false;
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        char* begin = start;
        char* end = start + got;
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
        buffer_[0] = '\r';
        characters = std::string_view(buffer_.data(), 1);
    }
    return true;
}

TextSink::TextSink(int fd, TerminalLines* terminal)
    : fd_(fd), terminal_(terminal), buffer_(kBlockSize) {}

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

const char* TextSink::PutTextUntilPair(const char* at, const char* end, char first,
                                       char second) {
#if defined(__SSE2__)
    constexpr std::ptrdiff_t kChunk = 16;
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i seconds = _mm_set1_epi8(second);
    const __m128i newlines = _mm_set1_epi8('\n');
    char* const data = buffer_.data();
    // Room for a whole chunk and the CR it may bring is kept before each store.
    char* const last = data + buffer_.size() - (kChunk + 1);
    char* out = data + used_;
    // Each chunk is read with the byte after it, which tells whether its last byte starts a pair.
    while (end - at > kChunk) {
        if (out >= last) {
            used_ = static_cast<std::size_t>(out - data);
            Spill();
            out = data + used_;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const __m128i pairs =
            _mm_and_si128(_mm_cmpeq_epi8(bytes, firsts), _mm_cmpeq_epi8(next, seconds));
        const auto found = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(pairs, _mm_cmpeq_epi8(bytes, newlines))));
        if (found == 0) {
            out += kChunk;
            at += kChunk;
            continue;
        }
        const int length = std::countr_zero(found);
        out += length;
        at += length;
        if (*at != '\n') {
            used_ = static_cast<std::size_t>(out - data);
            return at;
        }
        *out++ = '\r';
        *out++ = '\n';
        ++at;
    }
    used_ = static_cast<std::size_t>(out - data);
#endif
    for (; at != end; ++at) {
        if (*at == first && (at + 1 == end || at[1] == second)) {
            return at;
        }
        Put(*at);
    }
    return end;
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
        WriteAll(buffer_.data(), used_);
        written_ += used_;
        used_ = 0;
    }
    if (terminal_) {
        const std::string rest = terminal_->Finish();
        WriteRaw(rest.data(), rest.size());
    }
    return !failed_;
}

void TextSink::AppendSlowly(const char* data, std::size_t size) {
    while (size > 0) {
        if (used_ == buffer_.size()) {
            Spill();
        }
        const std::size_t room = buffer_.size() - used_;
        const std::size_t chunk = size < room ? size : room;
        std::memcpy(buffer_.data() + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        size -= chunk;
    }
}

void TextSink::Spill() {
    if (used_ <= 1) {
        return;
    }
    WriteAll(buffer_.data(), used_ - 1);
    written_ += used_ - 1;
    buffer_[0] = buffer_[used_ - 1];
    used_ = 1;
}

bool TextSink::WriteAll(const char* data, std::size_t size) {
    if (!terminal_) {
        return WriteRaw(data, size);
    }
    const std::string escaped = terminal_->Take(data, size);
    return WriteRaw(escaped.data(), escaped.size());
}

bool TextSink::WriteRaw(const char* data, std::size_t size) {
    if (failed_) {
        return false;  // the scan stops at the end of its block; nothing more is written
    }
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            errorNumber_ = written < 0 ? errno : EIO;
            failed_ = true;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace comment
