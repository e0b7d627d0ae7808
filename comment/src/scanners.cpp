#include "comment/scanners.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text_files.h"
#include "velmora/file_extension.h"
#include "velmora/result_file.h"

namespace comment {

namespace {

// Block comments of C, and with lineComments the // comments of C++ too. Code is skipped and
// comment text copied a run at a time; the result is that of the character-by-character rules.
class BlockCommentMachine {
  public:
    BlockCommentMachine(bool lineComments, bool append)
        : lineComments_(lineComments), append_(append) {}

    void Feed(std::string_view characters, TextSink& sink) {
        const char* at = characters.data();
        const char* const end = at + characters.size();
        while (at != end) {
            switch (state_) {
                case State::InCode: {
                    const auto* slash = static_cast<const char*>(std::memchr(at, '/', end - at));
                    if (!slash) {
                        return;
                    }
                    at = slash + 1;
                    state_ = State::AfterSlash;
                    break;
                }
                case State::AfterSlash: {
                    const char character = *at++;
                    if (character == '*') {
                        state_ = State::InBlock;  // the opening /* is not copied
                    } else if (character == '/') {
                        if (lineComments_) {
                            sink.PutText("//");
                            state_ = State::InLineComment;
                        }
                    } else {
                        state_ = State::InCode;
                    }
                    break;
                }
                case State::InBlock: {
                    const auto* star = static_cast<const char*>(std::memchr(at, '*', end - at));
                    sink.PutText(at, star ? star : end);
                    if (!star) {
                        return;
                    }
                    sink.Put('*');
                    at = star + 1;
                    state_ = State::AfterStar;
                    break;
                }
                case State::AfterStar: {
                    const char character = *at++;
                    if (character == '/') {
                        CloseBlock(sink);
                        state_ = State::InCode;
                    } else {
                        sink.Put(character);
                        if (character != '*') {
                            state_ = State::InBlock;
                        }
                    }
                    break;
                }
                case State::InLineComment: {
                    const char* stop = FindLineEnd(at, end);
                    if (stop == end) {
                        sink.PutText(at, end);
                        return;
                    }
                    sink.PutText(at, stop + 1);
                    at = stop + 1;
                    state_ = State::InCode;
                    break;
                }
            }
        }
    }

  private:
    enum class State { InCode, AfterSlash, InBlock, AfterStar, InLineComment };

    // The */ just seen ends the comment. Replacing, it becomes two blanks and a newline, as if
    // the write position moved back over it; appending can only add, so it stays.
    void CloseBlock(TextSink& sink) const {
        if (append_) {
            sink.Put('/');
        } else {
            sink.DropLast();  // the star; the slash was never put
        }
        sink.PutText("  \n");
    }

    // The first newline or NUL, or end.
    static const char* FindLineEnd(const char* at, const char* end) {
        const auto* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* limit = newline ? newline : end;
        const auto* nul = static_cast<const char*>(std::memchr(at, '\0', limit - at));
        return nul ? nul : limit;
    }

    bool lineComments_;
    bool append_;
    State state_ = State::InCode;
};

// Visual Basic: an apostrophe outside double quotes, or REM and a blank, starts a comment that
// runs to the end of the line. The quote flag flips on every double quote, inside comments
// too, and is kept across lines; REM needs no word boundary.
class BasicMachine {
  public:
    void Feed(std::string_view characters, TextSink& sink) {
        for (const char character : characters) {
            if (character == '"') {
                inString_ = !inString_;
            }
            if (character == ' ' && afterREM_) {
                inComment_ = true;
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
                inComment_ = true;
            }
            if (inComment_ && (character == '\n' || character == '\0')) {
                inComment_ = afterR_ = afterRE_ = afterREM_ = false;
            }
        }
    }

  private:
    bool inString_ = false;
    bool inComment_ = false;
    bool afterR_ = false;
    bool afterRE_ = false;
    bool afterREM_ = false;
};

// HTML: from any exclamation mark inside a tag to the first greater-than.
class HtmlMachine {
  public:
    void Feed(std::string_view characters, TextSink& sink) {
        for (const char character : characters) {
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
                inComment_ = true;
            }
        }
    }

  private:
    bool inTag_ = false;
    bool inComment_ = false;
};

class FileCloser {
  public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

  private:
    int fd_;
};

// Opens the source as fopen would: a folder is no source.
int OpenSource(const std::string& path, struct stat& status) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IsSameFile(const struct stat& source, const std::string& destinationPath) {
    struct stat destination {};
    return stat(destinationPath.c_str(), &destination) == 0 &&
           destination.st_dev == source.st_dev && destination.st_ino == source.st_ino;
}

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

ScanResult Fail(StripHost& host, const char* text, ScanResult result) {
    host.ShowMessage(text, kErrorTitle);
    return result;
}

// The frame every scanner shares; only the machine and the notice differ.
template <typename Machine>
ScanResult Scan(const std::string& sourcePath, const std::string& destinationPath, bool append,
                bool noticeOnAppend, StripHost& host, Machine machine) {
    struct stat sourceStatus {};
    const int source = OpenSource(sourcePath, sourceStatus);
    if (noticeOnAppend && append) {
        host.ShowNotice(kAppendNotice);
    }
    if (source < 0) {
        return Fail(host, kSourceNotOpenedText, kSourceNotOpened);
    }
    FileCloser sourceCloser(source);
    if (IsSameFile(sourceStatus, destinationPath)) {
        return Fail(host, kSameFileText, kSameFile);
    }
    int systemError = 0;
    auto destination = velmora::ResultFile::Open(
        destinationPath, append ? velmora::ResultMode::Append : velmora::ResultMode::Replace,
        systemError);
    if (!destination) {
        errno = systemError;  // for a host that names the reason
        return Fail(host, kDestinationNotOpenedText, kDestinationNotOpened);
    }

    const long long size = S_ISREG(sourceStatus.st_mode) ? sourceStatus.st_size : 0;
    host.SetRange(0, 100);
    host.SetStep(10);
    host.SetPos(0);

    ProgressCounter progress(size);
    TextSource reader(source);
    TextSink sink(destination->fd());
    ScanResult count = 0;
    std::string_view characters;
    while (true) {
        if (!reader.Next(characters)) {
            destination->Abandon();
            return Fail(host, kReadFailedText, kReadFailed);
        }
        if (characters.empty()) {
            break;
        }
        machine.Feed(characters, sink);
        if (sink.failed()) {
            break;
        }
        const auto length = static_cast<long long>(characters.size());
        for (long long steps = progress.StepsFor(length); steps > 0; --steps) {
            host.StepIt();
        }
        count += length;
    }
    if (!sink.Flush()) {
        destination->Abandon();
        return Fail(host, kWriteFailedText, kWriteFailed);
    }
    host.StepIt();
    if (!destination->Commit(systemError)) {
        errno = systemError;
        return Fail(host, kWriteFailedText, kWriteFailed);
    }
    return count;
}

}  // namespace

ScanResult StripC(const std::string& sourcePath, const std::string& destinationPath, bool append,
                  StripHost& host) {
    return Scan(sourcePath, destinationPath, append, true, host,
                BlockCommentMachine(false, append));
}

ScanResult StripCpp(const std::string& sourcePath, const std::string& destinationPath, bool append,
                    StripHost& host) {
    return Scan(sourcePath, destinationPath, append, false, host,
                BlockCommentMachine(true, append));
}

ScanResult StripBasic(const std::string& sourcePath, const std::string& destinationPath,
                      bool append, StripHost& host) {
    return Scan(sourcePath, destinationPath, append, false, host, BasicMachine());
}

ScanResult StripHtml(const std::string& sourcePath, const std::string& destinationPath, bool append,
                     StripHost& host) {
    return Scan(sourcePath, destinationPath, append, false, host, HtmlMachine());
}

namespace {

struct ScannerEntry {
    const char* extension;
    Scanner scanner;
};

constexpr ScannerEntry kScanners[] = {
    {"c", StripC}, {"cpp", StripCpp}, {"frm", StripBasic}, {"cls", StripBasic}, {"htm", StripHtml},
};

}  // namespace

Scanner FindScanner(std::string_view sourcePath) {
    const std::string extension = velmora::GetFileExtension(sourcePath);
    for (const auto& entry : kScanners) {
        if (velmora::EqualsIgnoringAsciiCase(extension, entry.extension)) {
            return entry.scanner;
        }
    }
    return nullptr;
}

std::string SupportedExtensions() {
    std::string list;
    for (const auto& entry : kScanners) {
        if (!list.empty()) {
            list += ", ";
        }
        list += entry.extension;
    }
    return list;
}

void StripComments(const std::string& sourcePath, const std::string& destinationPath, bool append,
                   StripHost& host) {
    if (const Scanner scanner = FindScanner(sourcePath)) {
        scanner(sourcePath, destinationPath, append, host);
    }
}

}  // namespace comment
