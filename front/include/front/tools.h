// The eight tools of the collection as the front command, the man pages and the completion
// know them: each by the declaration of its command line, in the order they are listed.
#pragma once

#include <vector>

#include "front/front_command.h"

namespace front {

const std::vector<Tool>& Tools();

}  // namespace front
