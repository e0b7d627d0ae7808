// murkel: with arguments, the command line.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "murkel/command_line.h"
#include "murkel/terminal_prompt.h"

int main(int argc, char** argv) {
    // A file-size limit then fails the write, which the transform reports and cleans up after,
    // instead of killing the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    murkel::ControllingTerminal terminal;
    const murkel::ConsoleStreams streams{std::cin, std::cout, std::cerr};
    return static_cast<int>(murkel::RunCommandLine(arguments, streams, terminal.prompt()));
}
