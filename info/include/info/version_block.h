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
#include <vector>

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

// VS_FIXEDFILEINFO after its signature, field by field.
struct FixedFileInfo {
    std::uint32_t structureVersion = 0;
    std::uint32_t fileVersionMs = 0;  // a.b of a.b.c.d, a in the high 16 bits
    std::uint32_t fileVersionLs = 0;  // c.d
    std::uint32_t productVersionMs = 0;
    std::uint32_t productVersionLs = 0;
    std::uint32_t flagsMask = 0;  // which bits of flags mean anything
    std::uint32_t flags = 0;
    std::uint32_t os = 0;
    std::uint32_t type = 0;
    std::uint32_t subtype = 0;
    std::uint32_t dateMs = 0;
    std::uint32_t dateLs = 0;
};

// The root's value. Damaged: too short for the structure, or without its signature.
struct FixedPart {
    enum class State { Absent, Damaged, Present };
    State state = State::Absent;
    std::size_t storedBytes = 0;  // of the value, as far as it lies inside the root
    std::uint32_t signature = 0;  // read when the value is long enough
    FixedFileInfo info;           // meaningful when Present
};

struct StringEntry {
    std::string key;  // as stored, in UTF-8
    std::string value;
};

struct StringTableContents {
    std::string key;  // as stored: normally a translation such as "040904B0"
    std::vector<StringEntry> strings;
};

// Everything a version block holds, in file order.
struct VersionContents {
    FixedPart fixed;
    // Every entry of every VarFileInfo Translation value: the language in the high 16 bits, the
    // code page in the low 16.
    std::vector<std::uint32_t> translations;
    // The tables of every StringFileInfo, each with every string under it.
    std::vector<StringTableContents> stringTables;
};

// Walks the whole block by the same rules as QueryTextValue. A block that is not a version
// block gives no fixed part, translations or tables.
VersionContents ReadVersionContents(std::span<const std::byte> block);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace info
