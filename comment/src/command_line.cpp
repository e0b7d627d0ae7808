#include "comment/command_line.h"

#include <unistd.h>

#include "comment/extraction.h"
#include "comment/scanners.h"
#include "velmora/command_line.h"
#include "velmora/result_file.h"
#include "velmora/terminal_text.h"

namespace comment {

namespace {

// DESTINATION "-", as the system's error lines name it.
constexpr const char* kStandardOutputName = "standard output";

// Binds the status type and the declaration once, so that a call passes only the stream and the
// sentence.
constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

// The messages of a scan as single lines on standard error; no progress is drawn.
class ConsoleStripHost final : public ExtractionHost {
  public:
    // The stream is held by reference and must outlive the host; RunCommandLine keeps the host as
    // a local for that one run.
    explicit ConsoleStripHost(std::ostream& err) : err_(err) {}

    void ReportNoScanner(const std::string& source) override {
        err_ << "comment: no scanner for '" << velmora::EscapeForTerminal(source)
             << "': the extension must be one of " << SupportedExtensions() << '\n';
    }
    // "comment: PATH: reason" for the file the failed call was about; nothing for the
    // same-file refusal, whose sentence says it all.
    void ReportFailedScan(const std::string&, ScanResult result,
                          const velmora::SystemError& error) override {
        if (result == kSameFile) {
            return;
        }
        // The destination's failure may lie with TMPDIR or the sync of its folder.
        const bool aboutSource = result == kSourceNotOpened || result == kReadFailed;
        // A source that could not be opened or read gets the plain system error line. The other
        // results, such as kWriteFailed, go through ResultFailureLine with the subject and error
        // number taken from the error, not from the source's path.
        err_ << (aboutSource
                     ? velmora::cli::SystemErrorLine("comment", error)
                     : velmora::ResultFailureLine("comment", error.subject, error.errorNumber))
             << '\n';
    }

    void ShowMessage(const std::string& text, const std::string& title) override {
        err_ << "comment: " << title << ": " << OneLine(text) << '\n';
    }
    void ShowNotice(const std::string& text) override { err_ << "comment: " << text << '\n'; }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}

  private:
    // The scan texts are broken for a message box: "There was a problem while opening\nthe source
    // file !" has to become one line here. The text is taken by value, so the caller's string
    // stays as it was.
    static std::string OneLine(std::string text) {
        for (char& character : text) {
            if (character == '\n') {
                character = ' ';
            }
        }
        return text;
    }

    std::ostream& err_;
};

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams) {
    // Passing the two streams and the descriptor separately selects the overload below, which does
    // the work.
    return RunCommandLine(arguments, streams.out, streams.err, STDOUT_FILENO);
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err, int standardOutput) {
    const auto parsed =
        velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments, out, err);
    // No parsed value means the call has already been answered, for instance by --help, and the
    // answer is the status to return.
    if (!parsed) {
        return parsed.answer;
    }
    const auto& paths = parsed->Operands();
    // This check also protects the split below: with at least two operands there is a last one to
    // take and at least one source before it.
    if (paths.size() < 2) {
        return UsageError(err, "a source and a destination are needed");
    }
    Extraction extraction;
    // For "a.c b.cpp out.txt" the sources are a.c and b.cpp, in that order, and out.txt is the
    // destination.
    extraction.sources.assign(paths.begin(), paths.end() - 1);
    extraction.destinationPath = paths.back();
    // Only the exact operand "-" matches, so "./-" still reaches a file of that name.
    const bool toStandardOutput = extraction.destinationPath == "-";
    if (toStandardOutput) {
        if (const auto closed = ClosedDescriptor(standardOutput, kStandardOutputName)) {
            err << velmora::cli::SystemErrorLine("comment", *closed) << '\n';
            return ExitStatus::Failed;
        }
        // A descriptor of 0 or more takes precedence over destinationPath, so the "-" left there
        // is never opened as a file.
        extraction.destinationFd = standardOutput;
        extraction.destinationName = kStandardOutputName;
        // isatty gives 1 only for a terminal; output sent to a pipe or a regular file keeps the
        // extract's bytes unescaped.
        extraction.escapeForTerminal = isatty(standardOutput) == 1;
    }
    extraction.append = parsed->Has(Declared().append);
    extraction.lineLabels = parsed->Has(Declared().lines);

    velmora::AnnounceLockWaits("comment");
    ConsoleStripHost host(err);
    const auto outcome = ExtractComments(extraction, host);
    return outcome.failedSources == 0 ? ExitStatus::Scanned : ExitStatus::Failed;
}

velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(RunCommandLine),
            velmora::StandardOutput::IsResult};
}

}  // namespace comment
