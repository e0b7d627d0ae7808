// The flush behind the command-line layer's checks of standard output, in a unit of its own:
// the errno it reads is the one its own flush left.
#pragma once

#include <ostream>

namespace velmora::cli {

// Flushes `out`: 0 when all of it got there, else the reason (an errno value).
int FlushFailure(std::ostream& out);

}  // namespace velmora::cli
