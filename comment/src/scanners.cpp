#include "comment/scanners.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "line_labels.h"
#include "terminal_lines.h"
#include "text_files.h"
#include "velmora/file_extension.h"
#include "velmora/result_file.h"

namespace comment {

namespace {

// Block comments of C, and with lineComments the // comments of C++ too. Code is skipped and
// comment text copied a run at a time; the result is that of the character-by-character rules.
class BlockCommentMachine {
  public:
    BlockCommentMachine(bool lineComments, bool append, LineLabels* labels)
        : lineComments_(lineComments), append_(append), labels_(labels) {}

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
                        Label(at - 1, sink);
                        state_ = State::InBlock;  // the opening /* is not copied
                    } else if (character == '/') {
                        if (lineComments_) {
                            Label(at - 1, sink);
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
        const int reason = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(fd);
        errno = reason;  // for a host that reports the reason with the message
        return -1;
    }
    return fd;
}

bool IsSameFile(const struct stat& source, const std::string& destinationPath, int destinationFd) {
    struct stat destination {};
    const int found = destinationFd >= 0 ? fstat(destinationFd, &destination)
                                         : stat(destinationPath.c_str(), &destination);
    return found == 0 && destination.st_dev == source.st_dev && destination.st_ino == source.st_ino;
}

// Where a scan writes: a result file that takes the extract only when the scan succeeded, or a
// descriptor that is written straight through (standard output), which nothing can take back.
class ScanOutput {
  public:
    static std::optional<ScanOutput> Open(const std::string& path, const ScanOptions& options) {
        if (options.destinationFd >= 0) {
            return ScanOutput(options.destinationFd, std::nullopt);
        }
        if (options.runResult) {
            return OpenShared(path, options);
        }
        int systemError = 0;
        auto file = velmora::ResultFile::Open(
            path, options.append ? velmora::ResultMode::Append : velmora::ResultMode::Replace,
            systemError);
        if (!file) {
            errno = systemError;  // the reason, for a host that reports it with the message
            return std::nullopt;
        }
        const int fd = file->fd();
        return ScanOutput(fd, std::move(file));
    }

    int fd() const { return fd_; }
    void Abandon() {
        if (file_) {
            file_->Abandon();
        } else if (sharedStart_ >= 0) {
            [[maybe_unused]] const int ignored = ftruncate(fd_, sharedStart_);
            lseek(fd_, sharedStart_, SEEK_SET);
        }
    }
    bool Commit() {
        int systemError = 0;
        if (!file_ || file_->Commit(systemError)) {
            return true;
        }
        errno = systemError;
        return false;
    }

  private:
    ScanOutput(int fd, std::optional<velmora::ResultFile> file) : fd_(fd), file_(std::move(file)) {}

    // The run's result file, opened now if no earlier scan did; a scan's extract starts at
    // its end.
    static std::optional<ScanOutput> OpenShared(const std::string& path,
                                                const ScanOptions& options) {
        auto& shared = *options.runResult;
        if (!shared) {
            int systemError = 0;
            shared = velmora::ResultFile::Open(
                path,
                options.runAppends ? velmora::ResultMode::Append : velmora::ResultMode::Replace,
                systemError);
            if (!shared) {
                errno = systemError;
                return std::nullopt;
            }
        }
        ScanOutput output(shared->fd(), std::nullopt);
        struct stat status {};
        if (fstat(output.fd_, &status) == 0 && S_ISREG(status.st_mode)) {
            output.sharedStart_ = status.st_size;
        }
        return output;
    }

    int fd_;
    std::optional<velmora::ResultFile> file_;
    off_t sharedStart_ = -1;  // where this scan's part of a shared result begins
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

ScanResult Fail(StripHost& host, const char* text, ScanResult result) {
    host.ShowMessage(text, kErrorTitle);
    return result;
}

// The frame every scanner shares; only the machine and the notice differ.
template <typename Machine>
ScanResult Scan(const std::string& sourcePath, const std::string& destinationPath,
                const ScanOptions& options, bool noticeOnAppend, StripHost& host, Machine machine) {
    struct stat sourceStatus {};
    const int source = OpenSource(sourcePath, sourceStatus);
    if (noticeOnAppend && options.append) {
        host.ShowNotice(kAppendNotice);
    }
    if (source < 0) {
        return Fail(host, kSourceNotOpenedText, kSourceNotOpened);
    }
    FileCloser sourceCloser(source);
    if (IsSameFile(sourceStatus, destinationPath, options.destinationFd)) {
        return Fail(host, kSameFileText, kSameFile);
    }
    auto destination = ScanOutput::Open(destinationPath, options);
    if (!destination) {
        return Fail(host, kDestinationNotOpenedText, kDestinationNotOpened);
    }

    const long long size = S_ISREG(sourceStatus.st_mode) ? sourceStatus.st_size : 0;
    host.SetRange(0, 100);
    host.SetStep(10);
    host.SetPos(0);

    ProgressCounter progress(size);
    TextSource reader(source);
    TerminalLines terminal;
    TextSink sink(destination->fd(), options.escapeForTerminal ? &terminal : nullptr);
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
    if (!destination->Commit()) {
        return Fail(host, kWriteFailedText, kWriteFailed);
    }
    return count;
}

}  // namespace

namespace {

template <typename Machine>
ScanResult ScanMachine(const std::string& sourcePath, const std::string& destinationPath,
                       const ScanOptions& options, bool noticeOnAppend, StripHost& host,
                       Machine machine, LineLabels* labels) {
    if (labels) {
        return Scan(sourcePath, destinationPath, options, noticeOnAppend, host,
                    LabelledMachine<Machine>(machine, *labels));
    }
    return Scan(sourcePath, destinationPath, options, noticeOnAppend, host, machine);
}

}  // namespace

ScanResult ScanComments(Language language, const std::string& sourcePath,
                        const std::string& destinationPath, const ScanOptions& options,
                        StripHost& host) {
    LineLabels labels(sourcePath);
    LineLabels* const labelled = options.lineLabels ? &labels : nullptr;
    switch (language) {
        case Language::C:
            return ScanMachine(sourcePath, destinationPath, options, options.appendNotice, host,
                               BlockCommentMachine(false, options.append, labelled), labelled);
        case Language::Cpp:
            return ScanMachine(sourcePath, destinationPath, options, false, host,
                               BlockCommentMachine(true, options.append, labelled), labelled);
        case Language::Basic:
            return ScanMachine(sourcePath, destinationPath, options, false, host,
                               BasicMachine(labelled), labelled);
        case Language::Html:
            return ScanMachine(sourcePath, destinationPath, options, false, host,
                               HtmlMachine(labelled), labelled);
    }
    return kSourceNotOpened;
}

ScanResult StripC(const std::string& sourcePath, const std::string& destinationPath, bool append,
                  StripHost& host) {
    return ScanComments(Language::C, sourcePath, destinationPath, {append}, host);
}

ScanResult StripCpp(const std::string& sourcePath, const std::string& destinationPath, bool append,
                    StripHost& host) {
    return ScanComments(Language::Cpp, sourcePath, destinationPath, {append}, host);
}

ScanResult StripBasic(const std::string& sourcePath, const std::string& destinationPath,
                      bool append, StripHost& host) {
    return ScanComments(Language::Basic, sourcePath, destinationPath, {append}, host);
}

ScanResult StripHtml(const std::string& sourcePath, const std::string& destinationPath, bool append,
                     StripHost& host) {
    return ScanComments(Language::Html, sourcePath, destinationPath, {append}, host);
}

namespace {

struct ScannerEntry {
    const char* extension;
    Scanner scanner;
    Language language;
};

constexpr ScannerEntry kScanners[] = {
    {"c", StripC, Language::C},           {"cpp", StripCpp, Language::Cpp},
    {"frm", StripBasic, Language::Basic}, {"cls", StripBasic, Language::Basic},
    {"htm", StripHtml, Language::Html},
};

const ScannerEntry* FindEntry(std::string_view sourcePath) {
    const std::string extension = velmora::GetFileExtension(sourcePath);
    for (const auto& entry : kScanners) {
        if (velmora::EqualsIgnoringAsciiCase(extension, entry.extension)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

Scanner FindScanner(std::string_view sourcePath) {
    const ScannerEntry* entry = FindEntry(sourcePath);
    return entry ? entry->scanner : nullptr;
}

std::optional<Language> FindLanguage(std::string_view sourcePath) {
    const ScannerEntry* entry = FindEntry(sourcePath);
    return entry ? std::optional<Language>(entry->language) : std::nullopt;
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
