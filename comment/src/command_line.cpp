#include "comment/command_line.h"

#include <sys/stat.h>

#include <cerrno>

#include "comment/scanners.h"
#include "velmora/command_line.h"
#include "velmora/terminal_text.h"

namespace comment {

namespace {

// The messages of a scan as single lines on standard error; no progress is drawn.
class ConsoleStripHost final : public StripHost {
  public:
    explicit ConsoleStripHost(std::ostream& err) : err_(err) {}

    void ShowMessage(const std::string& text, const std::string& title) override {
        errorNumber_ = errno;  // the scanner reports a failure as soon as it has seen it
        err_ << "comment: " << title << ": " << OneLine(text) << '\n';
    }
    void ShowNotice(const std::string& text) override { err_ << "comment: " << text << '\n'; }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}

    // The system's error number when the scanner's message came; 0 when no call had failed.
    int errorNumber() const { return errorNumber_; }

  private:
    static std::string OneLine(std::string text) {
        for (char& character : text) {
            if (character == '\n') {
                character = ' ';
            }
        }
        return text;
    }

    std::ostream& err_;
    int errorNumber_ = 0;
};

ExitStatus UsageError(std::ostream& err, std::string_view message) {
    return static_cast<ExitStatus>(
        velmora::cli::UsageError(CommandLineDeclaration(), err, message));
}

// Why a file was refused when no system call failed: the scanners refuse a folder, and a file
// whose mode has no write bit (which root too would get through), by looking at it.
int ReasonForRefusal(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? EISDIR : EACCES;
}

// "comment: PATH: reason" for the file a failed scan is about; nothing for the same-file
// refusal, whose sentence says it all.
void WriteFailedFile(std::ostream& err, ScanResult result, const std::string& source,
                     const std::string& destination, int errorNumber) {
    if (result == kSameFile) {
        return;
    }
    const bool aboutSource = result == kSourceNotOpened || result == kReadFailed;
    const std::string& path = aboutSource ? source : destination;
    const int reason = errorNumber != 0 ? errorNumber : ReasonForRefusal(path);
    err << velmora::cli::SystemErrorLine("comment", path, reason) << '\n';
}

}  // namespace

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    using velmora::cli::Completion;
    static const velmora::cli::CommandLineSpec declaration{
        "comment",
        "copies the comments of a C, C++, Visual Basic or HTML source file",
        {"[--append] SOURCE DESTINATION"},
        "The extract has CR LF line ends. The source's extension picks the scanner: " +
            SupportedExtensions() +
            ".\n"
            "\n"
            "Without arguments comment opens its dialog; comment --grab DIR writes\n"
            "pictures of its dialogs into DIR.\n",
        {velmora::cli::FlagOption("append", '\0',
                                  "add to the end of DESTINATION instead of replacing it")},
        {{"SOURCE", Completion::File}, {"DESTINATION", Completion::File}},
        "0 scanned; 1 a file could not be opened, read or written, or the\n"
        "extension has no scanner; 2 usage error.\n",
    };
    return declaration;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    const auto parsed = velmora::cli::Parse(CommandLineDeclaration(), arguments, out, err);
    if (!parsed.commandLine) {
        return static_cast<ExitStatus>(parsed.exitStatus);
    }
    const auto& paths = parsed.commandLine->Operands();
    if (paths.size() != 2) {
        return UsageError(err, paths.size() < 2 ? "a source and a destination are needed"
                                                : "only one source and one destination");
    }
    const bool append = parsed.commandLine->Has("append");

    const Scanner scanner = FindScanner(paths[0]);
    if (!scanner) {
        err << "comment: no scanner for '" << velmora::EscapeForTerminal(paths[0])
            << "': the extension must be one of " << SupportedExtensions() << '\n';
        return ExitStatus::Failed;
    }
    ConsoleStripHost host(err);
    errno = 0;
    const ScanResult result = scanner(paths[0], paths[1], append, host);
    if (result >= 0) {
        return ExitStatus::Scanned;
    }
    WriteFailedFile(err, result, paths[0], paths[1], host.errorNumber());
    return ExitStatus::Failed;
}

}  // namespace comment
