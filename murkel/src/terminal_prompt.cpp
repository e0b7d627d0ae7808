/*
 * Asks for a password on a terminal with the echo off for the length of one line. Ask writes the
 * prompt, then an EchoOff object changes the settings and puts them back when it leaves scope. The
 * saved settings and the descriptor are static, shared with a signal handler that restores the
 * echo if the program is interrupted. That allows one prompt at a time in a process.
 */
#include "murkel/terminal_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace murkel {

namespace {

// Restoring the terminal from a signal handler needs the settings in static storage.
volatile sig_atomic_t echoOffTerminal = -1;
// Valid whenever echoOffTerminal is not negative, which is why it is filled first.
struct termios savedSettings {};

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Restores the echo, then lets the default action of the signal take its course, so that the
// parent sees the program ended by that signal.
extern "C" void RestoreEchoAndReraise(int signalNumber) {
    if (echoOffTerminal >= 0) {
        ::tcsetattr(echoOffTerminal, TCSANOW, &savedSettings);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Echo off for one read, with the previous settings and signal actions put back at the end.
class EchoOff {
  public:
    explicit EchoOff(int terminal) : terminal_(terminal) {
        if (::tcgetattr(terminal, &savedSettings) != 0) {
            return;  // not a terminal: nothing to switch off
        }
        struct sigaction restoring {};
        restoring.sa_handler = RestoreEchoAndReraise;
        sigemptyset(&restoring.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
            ::sigaction(kRestoringSignals[i], &restoring, &previousActions_[i]);
        }
        // Set after the settings are saved and before the echo goes off, so a signal at any point
        // in between finds what it needs.
        echoOffTerminal = terminal;
        struct termios quiet = savedSettings;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;  // the Enter still moves to the next line
        active_ = ::tcsetattr(terminal, TCSADRAIN, &quiet) == 0;
    }

    ~EchoOff() {
        // Still -1 if the constructor found no terminal; then no signal actions were saved that
        // could be put back.
        if (echoOffTerminal < 0) {
            return;
        }
        if (active_) {
            ::tcsetattr(terminal_, TCSADRAIN, &savedSettings);
        }
        echoOffTerminal = -1;
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i) {
            ::sigaction(kRestoringSignals[i], &previousActions_[i], nullptr);
        }
    }

    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    int terminal_;
    bool active_ = false;
    struct sigaction previousActions_[std::size(kRestoringSignals)]{};
};

// A write may take just part of the text, so the loop goes on from where it stopped.
bool WriteText(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::optional<std::string> TerminalPasswordPrompt::Ask(const std::string& prompt) {
    if (!WriteText(terminal_, prompt)) {
        return std::nullopt;
    }
    EchoOff echoOff(terminal_);
    std::string line;
    for (;;) {
        char character = 0;
        // Reading byte by byte takes nothing beyond the line end, so further input stays for the
        // next Ask.
        const auto count = ::read(terminal_, &character, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // End of input or an error with nothing typed means no answer; after some characters,
            // those count as the line.
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        if (character == '\n') {
            break;
        }
        line += character;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

ControllingTerminal::ControllingTerminal()
    : descriptor_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // Without a terminal prompt_ stays null, which callers of prompt() must expect.
    if (descriptor_ >= 0) {
        prompt_ = std::make_unique<TerminalPasswordPrompt>(descriptor_);
    }
}

ControllingTerminal::~ControllingTerminal() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

}  // namespace murkel
