// A small writer of PE images and version blocks for the tests, the fuzz seeds and the
// benchmark. It writes what real tools write (and, on request, the variations real files
// show), and records where each structure landed so a test can break exactly one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace info::fixtures {

using Bytes = std::vector<std::uint8_t>;

// --- Version blocks --------------------------------------------------------------------------

// What the value length of a text value counts; compilers disagree.
enum class ValueLength {
    CharactersWithTerminator,     // the resource compilers of Windows SDKs and LLVM
    CharactersWithoutTerminator,  // some older and third-party tools
    BytesWithTerminator,          // tools that wrote byte counts
};

struct BlockStyle {
    ValueLength valueLength = ValueLength::CharactersWithTerminator;
    bool lengthsRoundedUp = false;  // node lengths include the padding after the node
    bool valuesTerminated = true;   // false: text values stored without their terminator
};

struct VersionNode {
    std::u16string key;
    bool isText = true;
    std::u16string text;  // the value of a text node
    Bytes binary;         // the value of a binary node
    std::vector<VersionNode> children;
};

Bytes WriteVersionBlock(const VersionNode& root, const BlockStyle& style = {});

using StringValues = std::vector<std::pair<std::u16string, std::u16string>>;

struct StringTable {
    std::u16string key = u"040904E4";
    StringValues values;
};

enum class InfoOrder { StringFileInfoFirst, VarFileInfoFirst };

// A VS_VERSION_INFO root with its fixed file information, a StringFileInfo holding the
// tables and a VarFileInfo listing their translations.
VersionNode VersionInfo(const std::vector<StringTable>& tables,
                        InfoOrder order = InfoOrder::StringFileInfoFirst);

// The eight values the viewer prints, in the order a resource script usually lists them.
StringValues AllEightValues();

// --- PE images -------------------------------------------------------------------------------

enum class Format { Pe32, Pe32Plus };

struct ResourceName {
    std::uint32_t id = 0;
    std::u16string name;  // when not empty, the entry is named and id is not used
};

struct Resource {
    std::uint32_t type = 16;
    ResourceName name{1, {}};
    std::uint16_t language = 0x0409;
    Bytes data;
};

struct ImageOptions {
    Format format = Format::Pe32Plus;
    std::uint64_t codeSize = 0x200;  // bytes of the .text section in front of .rsrc
    std::uint8_t codeFiller = 0xCC;
};

// File offsets of the structures a test may want to break. The version fields refer to the
// first resource of type 16.
struct Layout {
    std::size_t peHeader = 0;
    std::size_t optionalHeader = 0;
    std::size_t sectionTable = 0;
    std::size_t resourceSectionHeader = 0;
    std::size_t resourceSection = 0;
    std::uint32_t resourceRva = 0;
    std::size_t rootDirectory = 0;
    std::size_t versionTypeEntry = 0;
    std::size_t versionNameDirectory = 0;
    std::size_t versionLanguageDirectory = 0;
    std::size_t versionDataEntry = 0;
    std::size_t versionData = 0;
};

struct Image {
    Bytes bytes;
    Layout layout;
};

// Resources are sorted as linkers sort them: named entries first, then IDs ascending.
Image WritePeImage(const std::vector<Resource>& resources, const ImageOptions& options = {});

// One version resource (name 1, language 0x0409) holding block.
Image VersionImage(const Bytes& block, const ImageOptions& options = {});

// --- Helpers -----------------------------------------------------------------------------------

void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
std::uint16_t GetU16(const Bytes& bytes, std::size_t offset);
std::uint32_t GetU32(const Bytes& bytes, std::size_t offset);

// Writes bytes to path; false when that fails.
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace info::fixtures
