// What bash makes of command lines a tool printed: the words it reads from each, found by
// bash itself in a UTF-8 locale, for the tests that hold a printed command line to the
// arguments it stands for.
#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

// The words bash reads from each command line, in order; one bash reads them all. A line
// bash cannot read ends the list there.
std::vector<std::vector<std::string>> WordsBashReads(const std::vector<std::string>& lines);

// bash's own printf %q of each word.
std::vector<std::string> QuotedByBash(const std::vector<std::string>& words);

}  // namespace velmora::testing
