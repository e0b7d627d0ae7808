// The viewer's output as users see it, written out independently of the program's code.
#pragma once

#include <string>

namespace info::testing {

inline const std::string kSyntax = "syntax : info filename.exe\n";
inline const std::string kNoInformation = "no information was available for the specified file.\n";
inline const std::string kBannerEnd = "\n\ninfo - version information viewer, Velmora collection\n";

// The output for the eight values of fixtures::AllEightValues().
inline const std::string kAllEight =
    "Original filename : sample.dll\n"
    "Inernal name : sample\n"
    "Version : 1.2.3.4\n"
    "Description : Sample library\n"
    "Product name : Velmora Sample\n"
    "Product version : 1.2\n"
    "Company : Velmora Test Works\n"
    "Copyright : Copyright (C) 2024 Velmora Test Works" +
    kBannerEnd;

}  // namespace info::testing
