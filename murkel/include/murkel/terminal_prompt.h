// The password prompt of the command line: the prompt is written to the terminal and the typed
// line read back with echo switched off, as passwd and ssh do.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "murkel/command_line.h"

namespace murkel {

class TerminalPasswordPrompt final : public PasswordPrompt {
  public:
    // Works on an open terminal, which it neither owns nor closes.
    explicit TerminalPasswordPrompt(int terminal) : terminal_(terminal) {}

    // The echo is back on when this returns, and also when the program is interrupted while
    // the key is being typed.
    std::optional<std::string> Ask(const std::string& prompt) override;

  private:
    int terminal_;
};

// The process's controlling terminal (/dev/tty), or null when it has none.
class ControllingTerminal {
  public:
    ControllingTerminal();
    ~ControllingTerminal();
    ControllingTerminal(const ControllingTerminal&) = delete;
    ControllingTerminal& operator=(const ControllingTerminal&) = delete;

    PasswordPrompt* prompt() { return prompt_.get(); }

  private:
    int descriptor_ = -1;
    std::unique_ptr<TerminalPasswordPrompt> prompt_;
};

}  // namespace murkel
