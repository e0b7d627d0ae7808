#include "recording_host.h"

#include <algorithm>
#include <iterator>

namespace comment::testing {

std::vector<std::string> RecordingHost::CallsWithoutSteps() const {
    std::vector<std::string> result;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(result),
                 [](const std::string& call) { return call != "stepit"; });
    return result;
}

}  // namespace comment::testing
