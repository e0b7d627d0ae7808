#include "murkel/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "murkel/key_cipher.h"
#include "murkel/key_file.h"
#include "murkel/messages.h"
#include "murkel/terminal_prompt.h"
#include "velmora/command_line.h"
#include "velmora/result_file.h"
#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

namespace murkel {

namespace {

// Filled by ReadOptions; once that has returned true, direction is set and files holds exactly two
// paths, source first.
struct Options {
    std::optional<Direction> direction;
    std::optional<std::string> keyFile;
    std::vector<std::string> files;
};

constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

// For a key that is refused: the message alone, with the same exit status as a usage error.
ExitStatus KeyError(std::ostream& err, const std::string& message) {
    err << "murkel: " << message << '\n';
    return ExitStatus::UsageError;
}

std::string TooLongText() {
    return "the key is longer than " + std::to_string(kMaximumKeyLength) +
           " characters, which the key dialog cannot take";
}

// The most bytes a key the dialog takes can have: every character three bytes of UTF-8.
constexpr std::size_t kMaximumKeyBytes = 3 * static_cast<std::size_t>(kMaximumKeyLength);

// Empty means that the stream ended before its first byte. A first line with nothing on it is
// Read, with an empty key.
enum class KeyLine { Read, Empty, TooLong };

// The first line of the stream without its line end, reading no more than the longest key and
// its line end can take: a longer first line is refused before the rest is read.
KeyLine FirstLine(std::istream& stream, std::string& line) {
    line.clear();
    bool anything = false;
    for (int character; (character = stream.get()) != std::char_traits<char>::eof();) {
        anything = true;
        if (character == '\n') {
            break;
        }
        // With a limit of 10 characters the key may have 30 bytes. A 31st byte is stored because
        // it may be a CR; another byte that is not a line end gives TooLong without reading on.
        if (line.size() == kMaximumKeyBytes + 1) {  // room for a CR before the line end
            return KeyLine::TooLong;
        }
        line.push_back(static_cast<char>(character));
    }
    if (!anything) {
        return KeyLine::Empty;
    }
    // One CR is removed, so a file with CR LF line ends gives the same key as one with LF.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // The loop lets one extra byte through for the CR. If that byte was something else it is still
    // there, and 31 bytes are refused here.
    return line.size() > kMaximumKeyBytes ? KeyLine::TooLong : KeyLine::Read;
}

// Turns the outcome of FirstLine into a key or a message. The caller supplies the text for an
// empty stream, since only it knows whether a file or standard input was read.
std::optional<std::string> KeyFromLine(std::istream& stream, const std::string& whenEmpty,
                                       std::ostream& err) {
    std::string key;
    switch (FirstLine(stream, key)) {
        case KeyLine::Read:
            return key;
        case KeyLine::Empty:
            err << "murkel: " << whenEmpty << '\n';
            return std::nullopt;
        case KeyLine::TooLong:
            err << "murkel: " << TooLongText() << '\n';
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ReadKeyFile(const std::string& path, std::istream& standardInput,
                                       std::ostream& err) {
    // A lone dash never reaches the file system; a file of that name can be given as ./- instead.
    if (path == "-") {
        return KeyFromLine(standardInput, "no key on standard input", err);
    }
    std::ifstream file;
    if (const auto error = OpenKeyFile(path, file)) {
        err << "murkel: cannot read the key file\n"
            << velmora::cli::SystemErrorLine("murkel", *error) << '\n';
        return std::nullopt;
    }
    // The path comes from the user and may hold control characters, so it is escaped before it is
    // shown on a terminal.
    return KeyFromLine(file, "the key file " + velmora::EscapeForTerminal(path) + " is empty", err);
}

// Asks for the key, twice when encrypting; nothing after a message when that fails.
std::optional<std::string> AskKey(PasswordPrompt* terminal, Direction direction,
                                  std::ostream& err) {
    if (terminal == nullptr) {
        err << "murkel: no terminal to ask for the key on; name a key file with --key-file\n";
        return std::nullopt;
    }
    // An empty optional means that nothing could be read; just pressing Enter gives an empty key,
    // which passes this check.
    auto key = terminal->Ask(kKeyPrompt);
    if (!key) {
        err << "murkel: no key was entered\n";
        return std::nullopt;
    }
    if (direction == Direction::Encrypt) {
        const auto confirmation = terminal->Ask(kConfirmPrompt);
        if (!confirmation) {
            err << "murkel: the key was not confirmed\n";
            return std::nullopt;
        }
        // The comparison is byte for byte. Text that looks alike but is encoded differently counts
        // as a mismatch, as it may give another key byte.
        if (*confirmation != *key) {
            err << kKeyMismatchText << '\n';
            return std::nullopt;
        }
    }
    return key;
}

// Reads the parsed command line into options; a message and false on a usage error.
bool ReadOptions(const velmora::cli::ParsedCommandLine& commandLine, Options& options,
                 std::ostream& err, ExitStatus& status) {
    // Exactly one of the two flags must be given: both and neither are refused separately, so that
    // each gets its own message.
    const bool encrypt = commandLine.Has(Declared().encrypt);
    const bool decrypt = commandLine.Has(Declared().decrypt);
    if (encrypt && decrypt) {
        status = UsageError(err, "--encrypt and --decrypt exclude each other");
        return false;
    }
    if (!encrypt && !decrypt) {
        status = UsageError(err, "say --encrypt or --decrypt");
        return false;
    }
    options.direction = encrypt ? Direction::Encrypt : Direction::Decrypt;
    options.keyFile = commandLine.Value(Declared().keyFile);
    options.files = commandLine.Operands();
    // The operands are counted after the direction is settled, so a command line with both
    // mistakes reports the direction.
    if (options.files.size() != 2) {
        status = UsageError(err, options.files.size() < 2 ? "name a source and a destination file"
                                                          : "too many file names");
        return false;
    }
    return true;
}

// Whether the path leads to the file the process's standard output is (/dev/stdout, or the
// file it was redirected to).
bool NamesStandardOutput(const std::string& path) {
    struct stat output {};
    // stat follows symbolic links, so a link to the redirected file is recognized too. A
    // destination that does not exist yet makes stat fail, and the answer is false.
    struct stat named {};
    // Device and inode together identify a file; an inode number alone can occur on several file
    // systems.
    return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 &&
           output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

}  // namespace

// Counts UTF-16 units rather than bytes, walking the key one UTF-8 sequence at a time. For
// example, "a" and "é" count 1 each and U+1F600 counts 2, although they take 1, 2 and 4 bytes.
std::size_t KeyLengthInCharacters(std::string_view key) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < key.size();) {
        char32_t codePoint = 0;
        const std::size_t sequence = velmora::DecodeUtf8(key, i, codePoint);
        if (sequence == 0) {
            length += 1;  // not UTF-8: the byte stands for one character
            i += 1;
        } else {
            length += codePoint > 0xFFFF ? 2 : 1;  // beyond the basic plane: a surrogate pair
            i += sequence;
        }
    }
    return length;
}

// For callers without a prompt of their own. The terminal stays open until the inner call has
// returned, as the prompt works on its descriptor.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const ConsoleStreams& streams) {
    ControllingTerminal terminal;
    return RunCommandLine(arguments, streams, terminal.prompt());
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          PasswordPrompt* terminal) {
    const auto parsed = velmora::cli::ParseOrAnswer<ExitStatus>(CommandLineDeclaration(), arguments,
                                                                streams.out, streams.err);
    // The parser has already answered, so its status is returned before a key is asked for or a
    // file opened.
    if (!parsed) {
        return parsed.answer;
    }
    velmora::AnnounceLockWaits("murkel");
    Options options;
    ExitStatus status = ExitStatus::UsageError;
    if (!ReadOptions(*parsed, options, streams.err, status)) {
        return status;
    }

    // A named key file takes precedence and the terminal is then not asked. Dereferencing the
    // direction relies on ReadOptions having succeeded.
    const auto key = options.keyFile ? ReadKeyFile(*options.keyFile, streams.in, streams.err)
                                     : AskKey(terminal, *options.direction, streams.err);
    if (!key) {
        return ExitStatus::UsageError;
    }
    // Checked for every source of the key, since the byte limit of FirstLine is looser: 11 ASCII
    // letters are well within 30 bytes but are refused here.
    if (KeyLengthInCharacters(*key) > static_cast<std::size_t>(kMaximumKeyLength)) {
        return KeyError(streams.err, TooLongText());
    }

    // Written to standard output, the copy must be all that goes there.
    std::ostream& report = NamesStandardOutput(options.files[1]) ? streams.err : streams.out;
    velmora::NullProgressBar progress;
    velmora::SystemError failure;
    // The progress bar is a dummy here; failure receives the system error and the path it
    // concerns, for the second line of the error output.
    const auto result = TransformFile(options.files[0], options.files[1], *key, progress, &failure);
    const auto message = MessageForResult(result, *options.direction);
    if (!message) {
        return ExitStatus::Success;  // an empty source, an empty destination
    }
    if (!message->isError) {
        report << message->text << '\n';
        return ExitStatus::Success;
    }
    streams.err << message->text << '\n';
    // Errors of the source are plain system errors on a path the user named, so they get the
    // ordinary system error line.
    const bool aboutSource = result == kSourceNotOpened || result == kReadFailed;
    if (failure.errorNumber != 0 && !aboutSource) {
        // The destination's failure may lie with TMPDIR or the sync of its folder.
        streams.err << velmora::ResultFailureLine("murkel", failure.subject, failure.errorNumber)
                    << '\n';
    } else if (failure.errorNumber != 0) {
        streams.err << velmora::cli::SystemErrorLine("murkel", failure) << '\n';
    } else {
        // Without an error number there is no system text to print, so the subject is printed by
        // itself.
        streams.err << "murkel: " << velmora::EscapeForTerminal(failure.subject) << '\n';
    }
    return ExitStatus::TransformFailed;
}

velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(RunCommandLine),
            velmora::StandardOutput::IsReport};
}

}  // namespace murkel
