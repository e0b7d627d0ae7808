// tidrak: with arguments, the command line; the dialog comes with the dialog layer.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tidrak/command_line.h"
#include "tidrak/local_file_system.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const tidrak::ConsoleStreams streams{std::cout, std::cerr, isatty(STDOUT_FILENO) == 1};
    return static_cast<int>(tidrak::RunCommandLine(arguments, streams, tidrak::CurrentDirectory()));
}
