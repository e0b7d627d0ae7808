#include "text_files.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "terminal_lines.h"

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

TextSource::TextSource(int fd) : fd_(fd), buffer_(kBlockSize + 1) {}

bool TextSource::Next(std::string_view& characters) {
    characters = {};
    while (!ended_) {
        char* const start = buffer_.data() + 1;
        ssize_t got;
        do {
            got = read(fd_, start, kBlockSize);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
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

void TextSink::DropLast() {
    assert(used_ > 0);
    --used_;
}

bool TextSink::Flush() {
    if (used_ > 0) {
        WriteAll(buffer_.data(), used_);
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
            failed_ = true;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace comment
