// UTF-8, the one place that knows its byte patterns: strict decoding one character at a time,
// encoding a code point, and where a text may be cut without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The length of the well-formed UTF-8 sequence at `index` and, through `codePoint`, its code
// point; 0 when the byte there starts none: a stray continuation byte, an overlong form, a
// surrogate (U+D800 to U+DFFF), a code point beyond U+10FFFF, a sequence cut short.
std::size_t DecodeUtf8(std::string_view text, std::size_t index, char32_t& codePoint);

// Where DecodeUtf8 finds no character: how many bytes from `index` one replacement character
// (U+FFFD) stands for. The lead byte and the continuation bytes that still fit it, at least one
// byte: an invalid byte alone, a sequence cut short or broken off by a byte that cannot follow
// (that byte then starts afresh), as Unicode's "maximal subpart" practice replaces them.
std::size_t IllFormedLength(std::string_view text, std::size_t index);

// Appends the UTF-8 form of `codePoint`; a surrogate or a value beyond U+10FFFF, which have
// none, as U+FFFD, the replacement character.
void AppendUtf8(std::string& out, char32_t codePoint);

// The length of the longest prefix of `text` that does not end inside a character: it leaves
// out a last sequence that is cut short and that the next bytes may still complete. Bytes that
// no continuation can make well-formed stay in the prefix.
std::size_t CompleteUtf8Prefix(std::string_view text);

}  // namespace velmora
