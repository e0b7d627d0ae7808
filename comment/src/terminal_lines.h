// An extract on its way to a terminal: each line through EscapeForTerminal, its CR LF kept, so
// that a comment can neither move the cursor nor retitle the window, and the lines still
// break where the extract's lines do. Memory stays bounded: a line longer than a block is
// passed on in pieces, each cut where no UTF-8 character and no CR LF pair is split.
#pragma once

#include <cstddef>
#include <string>

namespace comment {

class TerminalLines {
  public:
    // The escaped text of the lines (and long pieces) that these bytes complete.
    std::string Take(const char* data, std::size_t size);
    // The escaped rest, at the end of the extract.
    std::string Finish();

  private:
    std::string pending_;
};

}  // namespace comment
