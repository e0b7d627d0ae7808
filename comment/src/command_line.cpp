#include "comment/command_line.h"

#include "comment/scanners.h"
#include "velmora/terminal_text.h"

namespace comment {

namespace {

constexpr const char* kUsage =
    "usage: comment [--append] SOURCE DESTINATION\n"
    "       comment --help\n";

std::string Help() {
    return "Copies the comments of a source file into a text file (CR LF line ends).\n"
           "The source's extension picks the scanner: " +
           SupportedExtensions() +
           ".\n"
           "\n"
           "  --append   add to the end of DESTINATION instead of replacing it\n"
           "\n"
           "Without arguments comment opens its dialog.\n"
           "Exit status: 0 scanned; 1 a file could not be opened, read or written, or the\n"
           "extension has no scanner; 2 usage error.\n";
}

// The messages of a scan as single lines on standard error; no progress is drawn.
class ConsoleStripHost final : public StripHost {
  public:
    explicit ConsoleStripHost(std::ostream& err) : err_(err) {}

    void ShowMessage(const std::string& text, const std::string& title) override {
        err_ << "comment: " << title << ": " << OneLine(text) << '\n';
    }
    void ShowNotice(const std::string& text) override { err_ << "comment: " << text << '\n'; }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}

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
};

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "comment: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

}  // namespace

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err) {
    bool append = false;
    bool optionsEnded = false;
    std::vector<std::string> paths;
    for (const auto& argument : arguments) {
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--append") {
            append = true;
        } else if (argument == "--help" || argument == "-h") {
            out << kUsage << '\n' << Help();
            return ExitStatus::Scanned;
        } else {
            return UsageError(err, "unknown option '" + velmora::EscapeForTerminal(argument) + "'");
        }
    }
    if (paths.size() != 2) {
        return UsageError(err, paths.size() < 2 ? "a source and a destination are needed"
                                                : "only one source and one destination");
    }

    const Scanner scanner = FindScanner(paths[0]);
    if (!scanner) {
        err << "comment: no scanner for '" << velmora::EscapeForTerminal(paths[0])
            << "': the extension must be one of " << SupportedExtensions() << '\n';
        return ExitStatus::Failed;
    }
    ConsoleStripHost host(err);
    return scanner(paths[0], paths[1], append, host) >= 0 ? ExitStatus::Scanned
                                                          : ExitStatus::Failed;
}

}  // namespace comment
