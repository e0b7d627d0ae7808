// Runs a command-line front end in-process and keeps what it wrote to its two streams.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace velmora::testing {

template <class Status>
struct ConsoleRun {
    Status status;
    std::string out;
    std::string err;
};

// `run` takes the output and the error stream and returns the front end's status.
template <class Function>
auto CaptureConsole(Function&& run) {
    std::ostringstream out;
    std::ostringstream err;
    auto status = std::forward<Function>(run)(static_cast<std::ostream&>(out),
                                              static_cast<std::ostream&>(err));
    return ConsoleRun<decltype(status)>{status, out.str(), err.str()};
}

}  // namespace velmora::testing
