// ermino: with arguments, the command line; the dialog comes with the dialog layer.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "ermino/command_line.h"

int main(int argc, char** argv) {
    // The descriptions come in the user's language, as in the dialog.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return static_cast<int>(ermino::RunCommandLine(arguments, std::cout, std::cerr));
}
