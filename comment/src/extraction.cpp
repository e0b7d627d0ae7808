/*
 * Runs a list of sources through the scanners into one destination. ExtractComments hands the
 * request to an ExtractionRun, whose ScanAll finds each source's language and whose Scan opens the
 * source, checks that it is not the destination and lets ScanText feed the sink held by
 * Destination. That sink is opened by the first source to get so far and shared by those after it.
 * Finish has to come last, as it commits or abandons the result file. Failures go to the host and
 * are counted in the outcome.
 */
#include "comment/extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "scan.h"
#include "terminal_lines.h"
#include "text_files.h"
#include "velmora/result_file.h"

namespace comment {

namespace {

// Closes the source on each way out of Scan. A copy would close the same descriptor number twice,
// so copying is deleted.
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
int OpenSource(const std::string& path, struct stat& status, velmora::SystemError& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = {errno, path};
        return -1;
    }
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        // The error is filled in before close, which may change errno. A folder needs EISDIR
        // spelled out because fstat succeeded on it and set no errno.
        error = {S_ISDIR(status.st_mode) ? EISDIR : errno, path};
        close(fd);
        return -1;
    }
    return fd;
}

// Where a run writes: one result file that takes the whole extract at the end, or a
// descriptor (standard output) written through after each source, which nothing can take back.
class Destination {
  public:
    explicit Destination(const Extraction& extraction)
        : extraction_(extraction),
          name_(extraction.destinationFd >= 0 ? extraction.destinationName
                                              : extraction.destinationPath) {
        // Looked up before the run opens anything. A path that does not exist yet leaves identity_
        // empty, so no source matches it.
        struct stat status {};
        const int found = writesThrough() ? fstat(extraction.destinationFd, &status)
                                          : stat(extraction.destinationPath.c_str(), &status);
        if (found == 0) {
            identity_ = Identity{status.st_dev, status.st_ino};
        }
    }

    bool writesThrough() const { return extraction_.destinationFd >= 0; }
    const std::string& name() const { return name_; }

    // Device and inode are compared, not paths, so a source that reaches the destination through a
    // link or another spelling is still recognised.
    bool IsTheDestination(const struct stat& source) const {
        return identity_ && identity_->device == source.st_dev && identity_->inode == source.st_ino;
    }

    // The run's sink; the first call opens the result file.
    TextSink* Open(velmora::SystemError& error) {
        if (sink_) {
            return &*sink_;
        }
        int fd = extraction_.destinationFd;
        if (!writesThrough()) {
            int systemError = 0;
            result_ = velmora::ResultFile::Open(
                extraction_.destinationPath,
                extraction_.append ? velmora::ResultMode::Append : velmora::ResultMode::Replace,
                systemError);
            if (!result_) {
                error = {systemError, name_};
                return nullptr;
            }
            fd = result_->fd();
            struct stat status {};
            // The size at this moment is what precedes the extract: 500 if the file already holds
            // 500 bytes, 0 if it is empty. For a descriptor or a file that is not regular,
            // fileStart_ stays -1.
            if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
                fileStart_ = status.st_size;
            }
        }
        sink_.emplace(fd, extraction_.escapeForTerminal ? &terminal_ : nullptr);
        return &*sink_;
    }

    // What a failed source put after `mark` is given up.
    void TakeBack(std::uint64_t mark) { sink_->TakeBack(mark, fileStart_); }

    // After each source: a descriptor gets the source's extract now. False when a write failed.
    bool EndSource(velmora::SystemError& error) {
        // A result file is not flushed here, so a write error that shows only on flushing turns up
        // in Finish.
        if (writesThrough()) {
            sink_->Flush();
        }
        return Succeeded(error);
    }

    // At the end of the run: the result takes the destination's name, or is given up.
    bool Finish(bool keep, velmora::SystemError& error) {
        // Without a result file, because the run writes to a descriptor or no source got as far as
        // opening one, there is nothing to commit or give up.
        if (!result_) {
            return true;
        }
        if (!keep) {
            sink_->Settle();
            result_->Abandon();
            return true;
        }
        // The flush can itself fail, so it comes before the check, and both come before Commit: an
        // incomplete extract is abandoned, not put in place.
        sink_->Flush();
        if (!Succeeded(error)) {
            result_->Abandon(error.errorNumber);
            return false;
        }
        int systemError = 0;
        if (!result_->Commit(systemError)) {
            error = {systemError, name_};
            return false;
        }
        return true;
    }

  private:
    struct Identity {
        dev_t device;
        ino_t inode;
    };

    // Needs sink_ to be set, so it may be called only after Open has succeeded.
    bool Succeeded(velmora::SystemError& error) const {
        if (sink_->failed()) {
            error = {sink_->errorNumber(), name_};
            return false;
        }
        return true;
    }

    const Extraction& extraction_;
    std::string name_;
    std::optional<Identity> identity_;
    // Members are destroyed in reverse order, so sink_ goes before the terminal_ and result_ it
    // was built on. Keep it declared after them.
    std::optional<velmora::ResultFile> result_;
    TerminalLines terminal_;
    std::optional<TextSink> sink_;
    off_t fileStart_ = -1;  // where a regular result file's extract begins
};

class ExtractionRun {
  public:
    ExtractionRun(const Extraction& extraction, ExtractionHost& host)
        : extraction_(extraction),
          host_(host),
          destination_(extraction),
          noticeDue_(extraction.append) {}

    ExtractionOutcome ScanAll() {
        const auto& sources = extraction_.sources;
        for (std::size_t i = 0; i < sources.size() && !ended_; ++i) {
            // With five sources and i at 1, left_ is 3; a destination failure then counts this
            // source and those 3 as failed.
            left_ = sources.size() - i - 1;
            const auto language = FindLanguage(sources[i]);
            if (!language) {
                host_.ReportNoScanner(sources[i]);
                outcome_.failedSources++;
                continue;
            }
            Scan(sources[i], *language);
        }
        velmora::SystemError error;
        // One scanned source is enough to keep the result, even if others failed. A refused run is
        // given up although earlier sources were scanned.
        const bool keep = anyScanned_ && !outcome_.destinationFailed && !refused_;
        if (!destination_.Finish(keep, error)) {
            // The failure concerns the whole run and is reported against the last source. back()
            // relies on ExtractComments turning away an empty list.
            Fail(sources.back(), kWriteFailedText, kWriteFailed, error);
            outcome_.destinationFailed = true;
        }
        return outcome_;
    }

  private:
    void Scan(const std::string& sourcePath, Language language) {
        // "APPEND !" answers the user's append, once a run, not the appends that follow.
        const bool notice = noticeDue_ && language == Language::C;
        // Appending x.cpp, a.c and b.c shows the notice once, at a.c: the C++ source leaves it
        // due, the first C source uses it up, even one that cannot be opened.
        noticeDue_ = noticeDue_ && language != Language::C;
        velmora::SystemError error;
        struct stat status {};
        const int source = OpenSource(sourcePath, status, error);
        if (notice) {
            host_.ShowNotice(kAppendNotice);
        }
        if (source < 0) {
            Fail(sourcePath, kSourceNotOpenedText, kSourceNotOpened, error);
            return;
        }
        FileCloser closer(source);
        // Checked before Open, so a first source that is the destination is met before the result
        // file is opened.
        if (destination_.IsTheDestination(status)) {
            Fail(sourcePath, kSameFileText, kSameFile, {});
            // With a descriptor, only this source fails and the run goes on.
            if (!destination_.writesThrough()) {
                // Writing the run's result would destroy this source: nothing is written.
                refused_ = ended_ = true;
                // Assigned, not added: the extracts of earlier sources are given up too, so all
                // sources count as failed.
                outcome_.failedSources = extraction_.sources.size();
            }
            return;
        }
        TextSink* sink = destination_.Open(error);
        if (!sink) {
            FailDestination(sourcePath, kDestinationNotOpenedText, kDestinationNotOpened, error);
            return;
        }

        const long long size = S_ISREG(status.st_mode) ? status.st_size : 0;
        TextSource reader(source, size, readBuffer_);
        const std::uint64_t mark = sink->position();
        const ScanOptions options{extraction_.append || anyScanned_, extraction_.lineLabels,
                                  sourcePath};
        const ScanResult result = ScanText(language, options, reader, *sink, size, host_);
        if (result == kReadFailed) {
            // Only this source's text is given up, back to mark; the run continues with the next
            // source.
            destination_.TakeBack(mark);
            Fail(sourcePath, kReadFailedText, kReadFailed, {reader.errorNumber(), sourcePath});
            return;
        }
        // ScanText stops early on a failed sink but still returns a count, so a write error is
        // noticed here, not through result.
        if (!destination_.EndSource(error)) {
            FailDestination(sourcePath, kWriteFailedText, kWriteFailed, error);
            return;
        }
        host_.StepIt();
        anyScanned_ = true;
        outcome_.characters += result;
    }

    void Fail(const std::string& source, const char* text, ScanResult result,
              const velmora::SystemError& error) {
        host_.ShowMessage(text, kErrorTitle);
        host_.ReportFailedScan(source, result, error);
        outcome_.failedSources++;
    }

    // Every further source would fail on the destination too.
    void FailDestination(const std::string& source, const char* text, ScanResult result,
                         const velmora::SystemError& error) {
        Fail(source, text, result, error);
        outcome_.destinationFailed = ended_ = true;
        outcome_.failedSources += left_;
    }

    const Extraction& extraction_;
    ExtractionHost& host_;
    Destination destination_;
    ExtractionOutcome outcome_;
    bool noticeDue_;
    bool anyScanned_ = false;
    bool refused_ = false;  // a source is the destination file
    bool ended_ = false;
    std::size_t left_ = 0;  // sources after the current one
    ReadBuffer readBuffer_;
};

}  // namespace

ExtractionOutcome ExtractComments(const Extraction& extraction, ExtractionHost& host) {
    if (extraction.sources.empty()) {
        return {};
    }
    return ExtractionRun(extraction, host).ScanAll();
}

// Returns the error when fd is not open, and nothing when it is. F_GETFD only reads the
// descriptor's flags, so the check changes nothing.
std::optional<velmora::SystemError> ClosedDescriptor(int fd, std::string_view name) {
    if (fcntl(fd, F_GETFD) < 0) {
        return velmora::SystemError{errno, std::string(name)};
    }
    return std::nullopt;
}

}  // namespace comment
