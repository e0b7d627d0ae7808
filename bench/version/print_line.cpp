// One line on standard output, through iostreams as the tools write theirs.
#include <iostream>

int main() {
    std::cout << "print_line 1.0 (Velmora collection)\n";
    return 0;
}
