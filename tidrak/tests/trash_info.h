// A trash read back as a file manager reads it: a .trashinfo as the Trash specification lays it
// out, its Path percent-decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmora/testing/temporary_folder.h"

namespace tidrak::testing {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

inline std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

struct TrashInfo {
    std::string rawPath;  // as written
    std::string path;     // decoded
    std::string deletionDate;
};

// The .trashinfo as the specification lays it out: the group line first, then Path and
// DeletionDate once each; nothing when it is not that.
inline std::optional<TrashInfo> ReadTrashInfo(const std::string& file) {
    const std::string text = velmora::testing::ReadFile(file);
    if (text.rfind("[Trash Info]\n", 0) != 0) {
        return std::nullopt;
    }
    TrashInfo info;
    int paths = 0;
    int dates = 0;
    std::size_t start = text.find('\n') + 1;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return std::nullopt;  // every line ends
        }
        const std::string line = text.substr(start, end - start);
        if (line.rfind("Path=", 0) == 0) {
            info.rawPath = line.substr(5);
            ++paths;
        } else if (line.rfind("DeletionDate=", 0) == 0) {
            info.deletionDate = line.substr(13);
            ++dates;
        }
        start = end + 1;
    }
    const auto decoded = PercentDecoded(info.rawPath);
    if (paths != 1 || dates != 1 || !decoded) {
        return std::nullopt;
    }
    info.path = *decoded;
    return info;
}

}  // namespace tidrak::testing
