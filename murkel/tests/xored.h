// What the cipher makes of a content, computed the plain way, for the tests to compare with.
#pragma once

#include <string>

namespace murkel::testing {

// The content with every byte combined with the key byte.
inline std::string Xored(std::string content, unsigned char keyByte) {
    for (auto& character : content) {
        character = static_cast<char>(static_cast<unsigned char>(character) ^ keyByte);
    }
    return content;
}

}  // namespace murkel::testing
