// ordix: with arguments, the command line; the dialog comes with the dialog layer.
#include <iostream>
#include <string>
#include <vector>

#include "ordix/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return static_cast<int>(ordix::RunCommandLine(arguments, std::cout, std::cerr));
}
