#include "info/version_block.h"

#include <vector>

#include "velmora/file_extension.h"

namespace info {

namespace {

constexpr std::size_t kNodeHeaderSize = 6;  // length, value length, type
constexpr std::uint16_t kTextType = 1;

std::size_t AlignUp4(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

std::uint16_t U16At(std::span<const std::byte> block, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(block[offset]) |
                                      (std::to_integer<unsigned>(block[offset + 1]) << 8));
}

struct Node {
    std::size_t end = 0;          // cut to the parent's end
    std::size_t declaredEnd = 0;  // where the node says it ends; the next sibling follows it
    std::u16string key;
    std::size_t valueBegin = 0;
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
    node.valueBegin = AlignUp4(position) < node.end ? AlignUp4(position) : node.end;
    // The root's value is VS_FIXEDFILEINFO, counted in bytes; text values count characters.
    const std::size_t valueBytes =
        (!isRoot && type == kTextType) ? std::size_t{valueLength} * 2 : valueLength;
    const std::size_t childrenBegin = AlignUp4(node.valueBegin + valueBytes);
    node.childrenBegin = childrenBegin < node.end ? childrenBegin : node.end;
    return node;
}

std::optional<Node> ParseRoot(std::span<const std::byte> block) {
    return ParseNode(block, 0, block.size(), true);
}

bool KeyMatches(const std::u16string& key, std::string_view wanted) {
    return velmora::EqualsIgnoringAsciiCase(Utf16ToUtf8(key), wanted);
}

std::optional<Node> FindChild(std::span<const std::byte> block, const Node& parent,
                              std::string_view key) {
    std::size_t position = parent.childrenBegin;
    while (position < parent.end) {
        auto child = ParseNode(block, position, parent.end, false);
        if (!child) {
            return std::nullopt;
        }
        if (KeyMatches(child->key, key)) {
            return child;
        }
        position = AlignUp4(child->declaredEnd);  // each node is at least 6 bytes: progress
    }
    return std::nullopt;
}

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

void AppendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

bool IsVersionBlock(std::span<const std::byte> block) {
    const auto root = ParseRoot(block);
    return root && root->key == kVersionBlockKey;
}

std::uint16_t RootLength(std::span<const std::byte> block) {
    return block.size() < 2 ? 0 : U16At(block, 0);
}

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
    std::u16string text;
    for (std::size_t position = node->valueBegin; node->end - position >= 2; position += 2) {
        const char16_t unit = static_cast<char16_t>(U16At(block, position));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return Utf16ToUtf8(text);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (high || low) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace info
