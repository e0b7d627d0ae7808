// Reads values out of a version-information block (VS_VERSIONINFO): a tree of nodes, each a
// length, a value length, a type, a UTF-16LE key, then the value and the children, every part
// aligned on 32 bits from the start of the block.
//
// Real blocks disagree with the textbook layout, so the reader takes them as compilers write
// them: node lengths need not be multiples of 4, keys compare without regard to ASCII case,
// siblings come in any order, and a text value runs to its terminator or to the end of its node
// whatever its value length claims (some tools count the terminator, some do not, some count
// bytes). A length that points outside its parent is cut to the parent; a key without a
// terminator ends the walk of its siblings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace info {

inline constexpr std::u16string_view kVersionBlockKey = u"VS_VERSION_INFO";

// True when the block starts with a node whose key is VS_VERSION_INFO.
bool IsVersionBlock(std::span<const std::byte> block);

// The length that the root node of the block gives itself; 0 when the block is too short to
// hold the length.
std::uint16_t RootLength(std::span<const std::byte> block);

// The text value at a path of keys separated by backslashes, such as
// "\StringFileInfo\040904E4\FileVersion", converted to UTF-8. Keys compare ignoring ASCII
// case. Nothing when a node on the path is missing or malformed; the root's own value (binary)
// is not a text and is never returned.
std::optional<std::string> QueryTextValue(std::span<const std::byte> block, std::string_view path);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace info
