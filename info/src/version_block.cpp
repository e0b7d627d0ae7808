/*
 * Decodes a version block, a tree of nodes that each hold a length, a UTF-16 key, a value and
 * children. ParseNode checks one node and cuts its ranges to its parent, ForEachChild walks
 * siblings with it, and the other readers build on those two. One path through the code looks up a
 * single text value by a backslash-separated path; another collects the fixed part, string tables
 * and translations in one pass. Damaged input shortens or empties the result, and text leaves as
 * UTF-8.
 */
#include "info/version_block.h"

#include <vector>

#include "velmora/file_extension.h"
#include "velmora/utf8.h"

namespace info {

namespace {

constexpr std::size_t kNodeHeaderSize = 6;  // length, value length, type
constexpr std::uint16_t kTextType = 1;

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays. Offsets are counted from the start of
// the block, not of the node, so callers must pass whole-block offsets.
std::size_t AlignUp4(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

std::uint16_t U16At(std::span<const std::byte> block, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(block[offset]) |
                                      (std::to_integer<unsigned>(block[offset + 1]) << 8));
}

// After ParseNode, valueBegin and childrenBegin are at most end, and end is within the block.
// Readers subtract them from end without a check and depend on this. declaredEnd and valueBytes
// carry no such bound.
struct Node {
    std::size_t end = 0;          // cut to the parent's end
    std::size_t declaredEnd = 0;  // where the node says it ends; the next sibling follows it
    std::u16string key;
    std::size_t valueBegin = 0;
    std::size_t valueBytes = 0;  // as the value length claims, not cut to the node
    std::size_t childrenBegin = 0;
};

// The node at begin, inside [begin, limit). Nothing when it cannot hold its header or its
// key has no terminator before the node ends.
std::optional<Node> ParseNode(std::span<const std::byte> block, std::size_t begin,
                              std::size_t limit, bool isRoot) {
    if (limit > block.size() || begin > limit || limit - begin < kNodeHeaderSize) {
        return std::nullopt;
    }
    const std::uint16_t length = U16At(block, begin);
    const std::uint16_t valueLength = U16At(block, begin + 2);
    const std::uint16_t type = U16At(block, begin + 4);
    if (length < kNodeHeaderSize) {
        return std::nullopt;  // also what stops a zero length from repeating the same node
    }
    Node node;
    node.declaredEnd = begin + length;
    node.end = node.declaredEnd < limit ? node.declaredEnd : limit;

    std::size_t position = begin + kNodeHeaderSize;
    for (;;) {
        // Cannot underflow: the node has at least its 6 header bytes, and position moves by 2 only
        // after this test has passed.
        if (node.end - position < 2) {
            return std::nullopt;
        }
        const char16_t unit = static_cast<char16_t>(U16At(block, position));
        position += 2;
        if (unit == 0) {
            break;
        }
        node.key.push_back(unit);
    }
    // For a root with a 15-character key, the key and its terminator end at 6 + 32 = 38, so the
    // value starts at 40. Padding that would run past the node is cut to its end, leaving an empty
    // value.
    node.valueBegin = AlignUp4(position) < node.end ? AlignUp4(position) : node.end;
    // The root's value is VS_FIXEDFILEINFO, counted in bytes; text values count characters.
    node.valueBytes = (!isRoot && type == kTextType) ? std::size_t{valueLength} * 2 : valueLength;
    // Continuing that example, a 52-byte value puts the children at 92. An overlong value length
    // moves this to the node's end, and the node then has no children.
    const std::size_t childrenBegin = AlignUp4(node.valueBegin + node.valueBytes);
    node.childrenBegin = childrenBegin < node.end ? childrenBegin : node.end;
    return node;
}

std::optional<Node> ParseRoot(std::span<const std::byte> block) {
    return ParseNode(block, 0, block.size(), true);
}

// Ignoring case lets a table stored as 040904e4 answer to 040904E4. Only ASCII letters are folded.
bool KeyMatches(const std::u16string& key, std::string_view wanted) {
    return velmora::EqualsIgnoringAsciiCase(Utf16ToUtf8(key), wanted);
}

// Calls visit(child) for each child of parent in file order until visit returns false. The
// walk stops at the first child that cannot be parsed, since nothing says where the next one
// would start.
template <class Visit>
void ForEachChild(std::span<const std::byte> block, const Node& parent, Visit&& visit) {
    std::size_t position = parent.childrenBegin;
    while (position < parent.end) {
        const auto child = ParseNode(block, position, parent.end, false);
        if (!child || !visit(*child)) {
            return;
        }
        // Follows the declared end, not the cut one: a child ending at 94 puts its sibling at 96.
        // A child that claims to run past its parent thus ends the walk.
        position = AlignUp4(child->declaredEnd);  // each node is at least 6 bytes: progress
    }
}

// Returning !found stops the walk at the first match, so among duplicate keys the earliest in the
// file wins.
std::optional<Node> FindChild(std::span<const std::byte> block, const Node& parent,
                              std::string_view key) {
    std::optional<Node> found;
    ForEachChild(block, parent, [&](const Node& child) {
        if (KeyMatches(child.key, key)) {
            found = child;
        }
        return !found;
    });
    return found;
}

// A text value runs to its terminator or to the end of its node, whatever its length claims.
std::string TextValueOf(std::span<const std::byte> block, const Node& node) {
    std::u16string text;
    // valueBegin never exceeds end, so the subtraction cannot wrap, and an odd last byte is
    // ignored.
    for (std::size_t position = node.valueBegin; node.end - position >= 2; position += 2) {
        const char16_t unit = static_cast<char16_t>(U16At(block, position));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return Utf16ToUtf8(text);
}

// The bytes of a binary value that lie inside its node.
std::span<const std::byte> BinaryValueOf(std::span<const std::byte> block, const Node& node) {
    const std::size_t available = node.end - node.valueBegin;
    return block.subspan(node.valueBegin,
                         node.valueBytes < available ? node.valueBytes : available);
}

std::uint32_t U32At(std::span<const std::byte> bytes, std::size_t offset) {
    return U16At(bytes, offset) | (std::uint32_t{U16At(bytes, offset + 2)} << 16);
}

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedFileInfoSize = 52;

// Tells a missing fixed part from an unusable one: a value length of 0 is Absent, while a value
// under 52 bytes or with the wrong signature is Damaged. storedBytes is set in each case, but the
// signature only once the size is known to suffice.
FixedPart ReadFixedPart(std::span<const std::byte> block, const Node& root) {
    FixedPart part;
    const auto value = BinaryValueOf(block, root);
    part.storedBytes = value.size();
    if (root.valueBytes == 0) {
        part.state = FixedPart::State::Absent;
        return part;
    }
    if (value.size() < kFixedFileInfoSize) {
        part.state = FixedPart::State::Damaged;
        return part;
    }
    part.signature = U32At(value, 0);
    if (part.signature != kFixedFileInfoSignature) {
        part.state = FixedPart::State::Damaged;
        return part;
    }
    part.state = FixedPart::State::Present;
    auto& info = part.info;
    // The order must match the stored structure, as the loop below fills the fields by position.
    // Twelve 4-byte fields after the 4-byte signature make up the 52 bytes.
    std::uint32_t* const fields[] = {
        &info.structureVersion,
        &info.fileVersionMs,
        &info.fileVersionLs,
        &info.productVersionMs,
        &info.productVersionLs,
        &info.flagsMask,
        &info.flags,
        &info.os,
        &info.type,
        &info.subtype,
        &info.dateMs,
        &info.dateLs,
    };
    // Starts past the signature.
    std::size_t offset = 4;
    for (std::uint32_t* field : fields) {
        *field = U32At(value, offset);
        offset += 4;
    }
    return part;
}

// Each entry of a Translation value is a language and a code page, 16 bits each.
void ReadTranslations(std::span<const std::byte> block, const Node& varFileInfo,
                      std::vector<std::uint32_t>& translations) {
    ForEachChild(block, varFileInfo, [&](const Node& var) {
        if (KeyMatches(var.key, "Translation")) {
            const auto value = BinaryValueOf(block, var);
            // Language 0x0409 followed by code page 0x04E4 becomes 0x040904E4, the same digits as
            // in a string table's key. One to three leftover bytes are dropped.
            for (std::size_t offset = 0; value.size() - offset >= 4; offset += 4) {
                translations.push_back((std::uint32_t{U16At(value, offset)} << 16) |
                                       U16At(value, offset + 2));
            }
        }
        return true;
    });
}

// Keeps duplicate keys and empty tables as they come, unlike FindChild, which settles for the
// first match.
void ReadStringTables(std::span<const std::byte> block, const Node& stringFileInfo,
                      std::vector<StringTableContents>& tables) {
    ForEachChild(block, stringFileInfo, [&](const Node& tableNode) {
        StringTableContents table{Utf16ToUtf8(tableNode.key), {}};
        ForEachChild(block, tableNode, [&](const Node& string) {
            table.strings.push_back({Utf16ToUtf8(string.key), TextValueOf(block, string)});
            return true;
        });
        tables.push_back(std::move(table));
        return true;
    });
}

// Empty parts are dropped, so a leading, doubled or trailing backslash makes no difference:
// \StringFileInfo\040904E4\FileVersion gives three parts. The parts are views into path and must
// not outlive its characters.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto separator = path.find('\\');
        const auto part = path.substr(0, separator);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (separator == std::string_view::npos) {
            break;
        }
        path.remove_prefix(separator + 1);
    }
    return parts;
}

}  // namespace

// The root key is compared exactly, case included, whereas keys further down go through
// KeyMatches.
bool IsVersionBlock(std::span<const std::byte> block) {
    const auto root = ParseRoot(block);
    return root && root->key == kVersionBlockKey;
}

// The length as the block declares it, not checked against the real size; a block too short to
// hold the field gives 0.
std::uint16_t RootLength(std::span<const std::byte> block) {
    return block.size() < 2 ? 0 : U16At(block, 0);
}

// Goes down one level for each part of the path, starting below the root, whose own key is neither
// part of the path nor compared. A path with no parts gives nothing, while a node with an empty
// value gives an empty string.
std::optional<std::string> QueryTextValue(std::span<const std::byte> block, std::string_view path) {
    const auto parts = SplitPath(path);
    auto node = ParseRoot(block);
    if (!node || parts.empty()) {
        return std::nullopt;
    }
    for (const auto part : parts) {
        node = FindChild(block, *node, part);
        if (!node) {
            return std::nullopt;
        }
    }
    return TextValueOf(block, *node);
}

// A block whose root does not parse or has another key yields default contents, not an error.
// Repeated StringFileInfo or VarFileInfo nodes add to the same lists, and nodes with other keys
// are passed over.
VersionContents ReadVersionContents(std::span<const std::byte> block) {
    VersionContents contents;
    const auto root = ParseRoot(block);
    if (!root || root->key != kVersionBlockKey) {
        return contents;
    }
    contents.fixed = ReadFixedPart(block, *root);
    ForEachChild(block, *root, [&](const Node& child) {
        if (KeyMatches(child.key, "StringFileInfo")) {
            ReadStringTables(block, child, contents.stringTables);
        } else if (KeyMatches(child.key, "VarFileInfo")) {
            ReadTranslations(block, child, contents.translations);
        }
        return true;
    });
    return contents;
}

// An unpaired surrogate becomes U+FFFD, so stray units cannot make the output invalid UTF-8.
std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra increment skips the low half, which would otherwise be taken for an
            // unpaired one.
            velmora::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (high || low) {
            velmora::AppendUtf8(out, 0xFFFD);
        } else {
            velmora::AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace info
