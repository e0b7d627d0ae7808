// File-name helpers shared by the tools.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text after the last dot of a name; the whole name when it holds no dot, the empty text
// when it ends in a dot. Only the name is looked at: a dot in a folder of a path counts too.
std::string GetFileExtension(std::string_view name);

// The folder part of a path: "." for a bare name, "/" for a name directly in the root.
std::string FolderOf(const std::string& path);

// ASCII-only, locale-independent comparison ignoring letter case.
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

// Ordering that ignores ASCII letter case, ties broken by the exact bytes so the order is total.
bool LessIgnoringAsciiCase(std::string_view left, std::string_view right);

}  // namespace velmora
