// Finds the version resource of a PE image (PE32 or PE32+): DOS header, PE header, section
// table, then the resource directory down to RT_VERSION the way an English system's loader
// picks it. Every offset, size and count comes from the file and is checked against it; a
// malformed image simply has no version resource.
#pragma once

#include <cstdint>
#include <optional>

#include "info/byte_source.h"

namespace info {

// Where a resource's data lies in the file.
struct ResourceData {
    std::uint64_t fileOffset = 0;
    std::uint32_t size = 0;
};

inline constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
inline constexpr std::uint32_t kVersionResourceName = 1;   // VS_VERSION_INFO
inline constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
inline constexpr std::uint16_t kLanguageNeutral = 0x0000;

// The data of resource type 16: name 1 when present, else the first name; language 0x0409,
// else neutral, else the first. Nothing when the image is not a PE image, has no such
// resource, or any structure on the way lies outside the file or its sections.
std::optional<ResourceData> FindVersionResource(const ByteSource& image);

}  // namespace info
