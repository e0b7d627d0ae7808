// Strict UTF-8 decoding, one character at a time, for the tools that look at text as
// characters rather than bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// The length of the well-formed UTF-8 sequence at `index` and, through `codePoint`, its code
// point; 0 when the byte there starts none: a stray continuation byte, an overlong form, a
// surrogate (U+D800 to U+DFFF), a code point beyond U+10FFFF, a sequence cut short.
std::size_t DecodeUtf8(std::string_view text, std::size_t index, char32_t& codePoint);

}  // namespace velmora
