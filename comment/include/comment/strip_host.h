// The callbacks of the comment scanners: the progress bar, the error messages and the one notice
// that the C scanner shows before it appends. The dialog and the command line implement it.
#pragma once

#include <string>

#include "velmora/host.h"

namespace comment {

class StripHost : public velmora::MessageHost, public velmora::ProgressBar {
  public:
    // A message with the text alone (no title, no icon) and one OK button; returns when the
    // user has closed it.
    virtual void ShowNotice(const std::string& text) = 0;
};

}  // namespace comment
