#include "murkel/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "murkel/key_cipher.h"
#include "murkel/messages.h"
#include "velmora/terminal_text.h"

namespace murkel {

namespace {

constexpr const char* kUsage =
    "usage: murkel --encrypt|--decrypt [--key-file FILE] SOURCE DESTINATION\n"
    "       murkel --help | --version\n";

constexpr const char* kHelp =
    "Writes DESTINATION as SOURCE with every byte combined with one key byte by exclusive-or.\n"
    "The same key decrypts what it encrypted. This hides a file from a casual look only: there\n"
    "are just 256 different keys.\n"
    "\n"
    "  --encrypt        encrypt (the key is asked twice)\n"
    "  --decrypt        decrypt\n"
    "  --key-file FILE  take the key from the first line of FILE ('-': standard input)\n"
    "                   instead of asking for it on the terminal\n"
    "\n"
    "A key has at most 10 characters. Without arguments murkel opens its dialog.\n"
    "Exit status: 0 done, 1 the transform failed, 2 usage error or the keys differ.\n";

struct Options {
    std::optional<Direction> direction;
    std::optional<std::string> keyFile;
    std::vector<std::string> files;
};

ExitStatus UsageError(std::ostream& err, const std::string& message) {
    err << "murkel: " << message << '\n' << kUsage;
    return ExitStatus::UsageError;
}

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
        if (line.size() == kMaximumKeyBytes + 1) {  // room for a CR before the line end
            return KeyLine::TooLong;
        }
        line.push_back(static_cast<char>(character));
    }
    if (!anything) {
        return KeyLine::Empty;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line.size() > kMaximumKeyBytes ? KeyLine::TooLong : KeyLine::Read;
}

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
    if (path == "-") {
        return KeyFromLine(standardInput, "no key on standard input", err);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        err << "murkel: cannot read the key file " << velmora::EscapeForTerminal(path) << ": "
            << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    return KeyFromLine(file, "the key file " + velmora::EscapeForTerminal(path) + " is empty", err);
}

// Asks for the key, twice when encrypting; nothing after a message when that fails.
std::optional<std::string> AskKey(PasswordPrompt* terminal, Direction direction,
                                  std::ostream& err) {
    if (terminal == nullptr) {
        err << "murkel: no terminal to ask for the key on; name a key file with --key-file\n";
        return std::nullopt;
    }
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
        if (*confirmation != *key) {
            err << kKeyMismatchText << '\n';
            return std::nullopt;
        }
    }
    return key;
}

// Parses the arguments into options; a message and false on a usage error.
bool ParseArguments(const std::vector<std::string>& arguments, Options& options, std::ostream& err,
                    ExitStatus& status) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--encrypt" || argument == "--decrypt") {
            const auto direction =
                argument == "--encrypt" ? Direction::Encrypt : Direction::Decrypt;
            if (options.direction && *options.direction != direction) {
                status = UsageError(err, "--encrypt and --decrypt exclude each other");
                return false;
            }
            options.direction = direction;
        } else if (argument == "--key-file") {
            if (i + 1 == arguments.size()) {
                status = UsageError(err, "--key-file needs a file name ('-' for standard input)");
                return false;
            }
            options.keyFile = arguments[++i];
        } else if (argument.rfind("--key-file=", 0) == 0) {
            options.keyFile = argument.substr(std::strlen("--key-file="));
        } else {
            status =
                UsageError(err, "unknown option '" + velmora::EscapeForTerminal(argument) + "'");
            return false;
        }
    }
    if (!options.direction) {
        status = UsageError(err, "say --encrypt or --decrypt");
        return false;
    }
    if (options.files.size() != 2) {
        status = UsageError(err, options.files.size() < 2 ? "name a source and a destination file"
                                                          : "too many file names");
        return false;
    }
    return true;
}

// The file a failure concerns, for the line after the dialog's text.
const std::string& FileOfFailure(std::int64_t result, const Options& options) {
    const bool concernsSource = result == kSourceNotOpened || result == kReadFailed;
    return concernsSource ? options.files[0] : options.files[1];
}

// Whether the path leads to the file the process's standard output is (/dev/stdout, or the
// file it was redirected to).
bool NamesStandardOutput(const std::string& path) {
    struct stat output {};
    struct stat named {};
    return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 &&
           output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

}  // namespace

std::size_t KeyLengthInCharacters(std::string_view key) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < key.size();) {
        const auto lead = static_cast<unsigned char>(key[i]);
        std::size_t sequence = 1;
        if (lead >= 0xF0 && lead <= 0xF4) {
            sequence = 4;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            sequence = 3;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            sequence = 2;
        }
        bool valid = sequence > 1 && i + sequence <= key.size();
        for (std::size_t j = 1; valid && j < sequence; ++j) {
            valid = (static_cast<unsigned char>(key[i + j]) & 0xC0) == 0x80;
        }
        if (!valid) {
            sequence = 1;
        }
        length += sequence == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        i += sequence;
    }
    return length;
}

ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          PasswordPrompt* terminal) {
    for (const auto& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            streams.out << kUsage << '\n' << kHelp;
            return ExitStatus::Success;
        }
        if (argument == "--version") {
            streams.out << "murkel 1.0 (Velmora collection)\n";
            return ExitStatus::Success;
        }
    }

    Options options;
    ExitStatus status = ExitStatus::UsageError;
    if (!ParseArguments(arguments, options, streams.err, status)) {
        return status;
    }

    const auto key = options.keyFile ? ReadKeyFile(*options.keyFile, streams.in, streams.err)
                                     : AskKey(terminal, *options.direction, streams.err);
    if (!key) {
        return ExitStatus::UsageError;
    }
    if (KeyLengthInCharacters(*key) > static_cast<std::size_t>(kMaximumKeyLength)) {
        return KeyError(streams.err, TooLongText());
    }

    // Written to standard output, the copy must be all that goes there.
    std::ostream& report = NamesStandardOutput(options.files[1]) ? streams.err : streams.out;
    velmora::NullProgressBar progress;
    TransformFailure failure;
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
    streams.err << "murkel: " << velmora::EscapeForTerminal(FileOfFailure(result, options));
    if (failure.systemError != 0) {
        streams.err << ": " << std::strerror(failure.systemError);
    }
    streams.err << '\n';
    return ExitStatus::TransformFailed;
}

}  // namespace murkel
