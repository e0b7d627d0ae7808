// File-dialog filters written the Windows way, "Description|pattern;pattern|...||", as Qt name
// filters: "Description (pattern pattern)". The descriptions stay as they stand; "*.*" becomes
// "*", which is what it means there (every name, with a dot or without).
#pragma once

#include <QStringList>
#include <string_view>

namespace comment {

QStringList QtNameFilters(std::string_view windowsFilter);

}  // namespace comment
