// The one value a failed system call hands back: what the system answered and what it was about.
// A function that fails returns it; the command-line layer turns it into the message once
// (cli::SystemErrorLine), so that errno is read only where the failed call was made.
#pragma once

#include <string>

namespace velmora {

struct SystemError {
    int errorNumber = 0;  // the errno of the failed call
    std::string subject;  // the path (or other subject) it was about, as the message names it
};

}  // namespace velmora
