/*
 * Tests the password prompt on a real pseudo-terminal, since switching the echo off needs a
 * terminal. Ask blocks until a line arrives, so each test types from a second thread, which waits
 * for the echo to go off. After joining it, the test checks the returned key and that the echo is
 * on again.
 */
#include "murkel/terminal_prompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace murkel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A pseudo-terminal: the prompt works on the terminal side, the test types on the other.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        if (::openpty(&controller_, &terminal_, nullptr, nullptr, nullptr) != 0) {
            // Marks a failed openpty so that IsOpen is false; closing -1 in the destructor merely
            // fails.
            controller_ = terminal_ = -1;
        }
    }
    ~PseudoTerminal() {
        ::close(controller_);
        ::close(terminal_);
    }

    bool IsOpen() const { return terminal_ >= 0; }
    int terminal() const { return terminal_; }

    bool EchoIsOn() const {
        struct termios settings {};
        ::tcgetattr(terminal_, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }

    // Types once the echo is off, as a user would after the prompt appeared.
    void TypeWhenEchoIsOff(const std::string& keys) const {
        // Waits at most 500 times 10 ms, about 5 seconds, then types anyway so that Ask is not
        // left waiting.
        for (int attempt = 0; attempt < 500 && EchoIsOn(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Bytes written to the controller side reach the terminal side as keyboard input.
        [[maybe_unused]] const auto written = ::write(controller_, keys.data(), keys.size());
    }

    // Everything the terminal showed so far.
    std::string Shown() const {
        std::string shown;
        struct pollfd ready {
            controller_, POLLIN, 0
        };
        char buffer[256];
        // The terminal side is still open, so there is no end of file to wait for: output counts
        // as complete after 100 ms of silence.
        while (::poll(&ready, 1, 100) > 0) {
            const auto count = ::read(controller_, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            shown.append(buffer, static_cast<std::size_t>(count));
        }
        return shown;
    }

  private:
    int controller_ = -1;
    int terminal_ = -1;
};

TEST(TerminalPasswordPrompt, ReadsTheLineWithoutEchoingIt) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    // The echo has to be on at first, or the typist would not wait for the prompt and the final
    // check would prove nothing.
    ASSERT_TRUE(pty.EchoIsOn());
    TerminalPasswordPrompt prompt(pty.terminal());

    std::thread typist([&] { pty.TypeWhenEchoIsOff("s3cret\n"); });
    const auto key = prompt.Ask("Enter the password ( key ) : ");
    typist.join();

    EXPECT_EQ(key, "s3cret");
    const auto shown = pty.Shown();
    EXPECT_THAT(shown, HasSubstr("Enter the password ( key ) : "));
    // Echoed keys would come back on the controller side, so they would appear in shown.
    EXPECT_THAT(shown, Not(HasSubstr("s3cret")));
    EXPECT_TRUE(pty.EchoIsOn()) << "the echo must be back on afterwards";
}

TEST(TerminalPasswordPrompt, EndOfInputGivesNoKey) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    TerminalPasswordPrompt prompt(pty.terminal());

    std::thread typist([&] { pty.TypeWhenEchoIsOff("\x04"); });  // Ctrl-D on an empty line
    const auto key = prompt.Ask("Confirm password ( key ) : ");
    typist.join();

    // End of input gives nullopt, which a caller can tell apart from an empty line.
    EXPECT_EQ(key, std::nullopt);
    EXPECT_TRUE(pty.EchoIsOn());
}

}  // namespace
}  // namespace murkel
