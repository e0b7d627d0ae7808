// The languages that have a scanner and the extensions that choose them: the one table that
// the scanners' dispatch and the command line's declaration read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace comment {

// The languages that have a scanner:
//   C      block comments /* ... */ (with append, the run shows the notice "APPEND !" first)
//   Cpp    block comments and line comments // ... to the end of the line
//   Basic  from an apostrophe, or from REM and a blank, to the end of the line
//   Html   from an exclamation mark inside a tag to the end of that tag
enum class Language { C, Cpp, Basic, Html };

// The language of the path's extension (the text after its last dot, compared whole and
// ignoring ASCII case): c, cpp, frm, cls, htm; none for anything else.
std::optional<Language> FindLanguage(std::string_view sourcePath);

// The extensions that have a scanner, for messages: "c, cpp, frm, cls, htm".
std::string SupportedExtensions();

}  // namespace comment
