#include "pe_image_writer.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace info::fixtures {

namespace {

// Rounds up to a multiple of alignment, which must not be zero: 30 with alignment 4 gives 32, and
// 32 stays 32.
std::size_t AlignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

void PadTo4(Bytes& bytes) {
    bytes.resize(AlignUp(bytes.size(), 4), 0);
}

void AppendU16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(Bytes& bytes, std::uint32_t value) {
    AppendU16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    AppendU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void AppendUtf16(Bytes& bytes, std::u16string_view text) {
    for (const char16_t unit : text) {
        AppendU16(bytes, static_cast<std::uint16_t>(unit));
    }
}

// The count follows style.valueLength alone, whether or not WriteNode stores a terminator. For
// "1.0" the three styles give 4, 3 and 8. The header field has 16 bits, so larger counts are
// truncated.
std::uint16_t TextValueLength(const std::u16string& text, const BlockStyle& style) {
    const auto characters = text.size();
    switch (style.valueLength) {
        case ValueLength::CharactersWithTerminator:
            return static_cast<std::uint16_t>(characters + 1);
        case ValueLength::CharactersWithoutTerminator:
            return static_cast<std::uint16_t>(characters);
        case ValueLength::BytesWithTerminator:
            return static_cast<std::uint16_t>((characters + 1) * 2);
    }
    return 0;
}

// A node starts on a 32-bit boundary of the block, so aligning within the node aligns within
// the block.
Bytes WriteNode(const VersionNode& node, const BlockStyle& style) {
    // The six header bytes are length, value length and type, one 16-bit word each. They are
    // reserved here and filled in at the end, once the size of the children is known.
    Bytes bytes(6, 0);
    AppendUtf16(bytes, node.key);
    AppendU16(bytes, 0);
    // The value starts on a 32-bit boundary. For the key "FileVersion", 6 + 22 + 2 = 30 bytes are
    // padded to 32.
    PadTo4(bytes);
    std::uint16_t valueLength = 0;
    if (node.isText) {
        // A text node with children and no text is a pure container and gets no value at all. A
        // leaf with empty text still has a value, which is just the terminator in the default
        // style.
        const bool hasValue = !node.text.empty() || node.children.empty();
        if (hasValue) {
            AppendUtf16(bytes, node.text);
            if (style.valuesTerminated) {
                AppendU16(bytes, 0);
            }
            valueLength = TextValueLength(node.text, style);
        }
    } else {
        // A binary value is counted in bytes in every style, so BlockStyle's value settings have
        // no effect on it.
        bytes.insert(bytes.end(), node.binary.begin(), node.binary.end());
        valueLength = static_cast<std::uint16_t>(node.binary.size());
    }
    for (const auto& child : node.children) {
        // Padding between children belongs to the parent: it counts in the parent's length but not
        // in that of the child before it. With lengthsRoundedUp the child already ends on a
        // boundary and nothing is added here.
        PadTo4(bytes);
        const Bytes written = WriteNode(child, style);
        bytes.insert(bytes.end(), written.begin(), written.end());
    }
    if (style.lengthsRoundedUp) {
        PadTo4(bytes);
    }
    // The length covers header, key, value and all children. A "FileVersion" leaf with the value
    // "1.0" has length 40 in the default style: 32 bytes up to the value, then 8 for the
    // terminated text.
    PutU16(bytes, 0, static_cast<std::uint16_t>(bytes.size()));
    PutU16(bytes, 2, valueLength);
    PutU16(bytes, 4, node.isText ? 1 : 0);
    return bytes;
}

// Thirteen 32-bit fields, 52 bytes in all. Each version takes two of them, the more significant
// one first, with two 16-bit parts in each: 0x00010002 and 0x00030004 read as 1.2.3.4.
Bytes FixedFileInfo() {
    Bytes bytes;
    AppendU32(bytes, 0xFEEF04BD);  // signature
    AppendU32(bytes, 0x00010000);  // structure version 1.0
    AppendU32(bytes, 0x00010002);  // file version 1.2.3.4
    AppendU32(bytes, 0x00030004);
    AppendU32(bytes, 0x00010002);  // product version 1.2.0.0
    AppendU32(bytes, 0x00000000);
    AppendU32(bytes, 0x3F);     // flags mask
    AppendU32(bytes, 0);        // flags
    AppendU32(bytes, 0x40004);  // NT, Windows 32
    AppendU32(bytes, 2);        // DLL
    AppendU32(bytes, 0);        // subtype
    AppendU32(bytes, 0);        // date
    AppendU32(bytes, 0);
    return bytes;
}

// Reads hexadecimal digits of either case, so "04E4" gives 0x04E4. Any other character counts as
// the digit 0, an empty text gives 0, and of more than four digits only the last four survive in
// the 16-bit result.
std::uint16_t HexWord(const std::u16string& text) {
    std::uint16_t value = 0;
    for (const char16_t unit : text) {
        unsigned digit = 0;
        if (unit >= u'0' && unit <= u'9') {
            digit = static_cast<unsigned>(unit - u'0');
        } else if (unit >= u'a' && unit <= u'f') {
            digit = static_cast<unsigned>(unit - u'a' + 10);
        } else if (unit >= u'A' && unit <= u'F') {
            digit = static_cast<unsigned>(unit - u'A' + 10);
        }
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

// --- Resource directory ---

struct NameKey {
    ResourceName name;
    bool operator<(const NameKey& other) const {
        const bool named = !name.name.empty();
        const bool otherNamed = !other.name.name.empty();
        if (named != otherNamed) {
            return named;  // named entries come first
        }
        // Names compare by UTF-16 code unit, so case matters. The id of a named entry plays no
        // part, and two entries with the same name but different ids are one key.
        return named ? name.name < other.name.name : name.id < other.name.id;
    }
};

using LanguageMap = std::map<std::uint16_t, const Resource*>;
using NameMap = std::map<NameKey, LanguageMap>;
using TypeMap = std::map<std::uint32_t, NameMap>;

constexpr std::size_t kDirectorySize = 16;
constexpr std::size_t kEntrySize = 8;
// In the first word of an entry this bit marks a name offset instead of an ID. In the second word
// it marks a subdirectory instead of a data entry.
constexpr std::uint32_t kHighBit = 0x80000000u;

// The offsets count from the start of the section. The version offsets stay 0 when there is no
// resource of type 16.
struct ResourceSection {
    Bytes bytes;
    std::size_t versionTypeEntry = 0;
    std::size_t versionNameDirectory = 0;
    std::size_t versionLanguageDirectory = 0;
    std::size_t versionDataEntry = 0;
    std::size_t versionData = 0;
};

// Fills in only the two entry counts. The first 12 bytes of the header keep the zeros the section
// was created with.
void WriteDirectoryHeader(Bytes& bytes, std::size_t at, std::uint16_t named, std::uint16_t ids) {
    PutU16(bytes, at + 12, named);
    PutU16(bytes, at + 14, ids);
}

ResourceSection WriteResourceSection(const std::vector<Resource>& resources,
                                     std::uint32_t sectionRva) {
    // The nested maps give each directory level its sorted order. They hold pointers into
    // resources, which therefore has to stay unchanged until the section is written. Of several
    // resources with the same type, name and language, the last one wins.
    TypeMap types;
    for (const auto& resource : resources) {
        types[resource.type][NameKey{resource.name}][resource.language] = &resource;
    }
    // Sizes first: root, type directories, name directories, data entries, names, data.
    std::size_t directoriesSize = kDirectorySize + types.size() * kEntrySize;
    std::size_t leafCount = 0;
    std::size_t namesSize = 0;
    for (const auto& [type, names] : types) {
        directoriesSize += kDirectorySize + names.size() * kEntrySize;
        for (const auto& [name, languages] : names) {
            directoriesSize += kDirectorySize + languages.size() * kEntrySize;
            leafCount += languages.size();
            if (!name.name.name.empty()) {
                // A name is stored as a 16-bit length followed by its UTF-16 units, without a
                // terminator: "APP" takes 2 + 6 = 8 bytes.
                namesSize += 2 + 2 * name.name.name.size();
            }
        }
    }
    // With a single resource under an ID there are three directories of 16 + 8 bytes, so the data
    // entry is at 72, the names area is empty at 88, and the data starts at 88.
    const std::size_t dataEntriesStart = directoriesSize;
    const std::size_t namesStart = dataEntriesStart + leafCount * 16;
    std::size_t dataStart = AlignUp(namesStart + namesSize, 8);

    ResourceSection section;
    Bytes& bytes = section.bytes;
    // Everything before the data exists from here on, so the Put functions can fill it in any
    // order. They do not grow the vector; only resource data is appended later.
    bytes.assign(dataStart, 0);
    // These cursors hand out space in the areas measured above. The loops below must visit the
    // same maps with the same sizes, or one area would run into the next.
    std::size_t nextDirectory = kDirectorySize + types.size() * kEntrySize;
    std::size_t nextDataEntry = dataEntriesStart;
    std::size_t nextName = namesStart;
    bool versionSeen = false;

    // Returns the first word of a name entry. An ID is returned as it is; a name is first written
    // to the names area, and its offset is returned with the high bit set.
    const auto writeName = [&](const ResourceName& name) -> std::uint32_t {
        if (name.name.empty()) {
            return name.id;
        }
        const auto at = nextName;
        PutU16(bytes, at, static_cast<std::uint16_t>(name.name.size()));
        for (std::size_t i = 0; i < name.name.size(); ++i) {
            PutU16(bytes, at + 2 + 2 * i, static_cast<std::uint16_t>(name.name[i]));
        }
        nextName += 2 + 2 * name.name.size();
        return kHighBit | static_cast<std::uint32_t>(at);
    };
    const auto countNamed = [](const NameMap& names) {
        return static_cast<std::uint16_t>(std::count_if(
            names.begin(), names.end(), [](auto& n) { return !n.first.name.name.empty(); }));
    };

    // Types are plain numbers in Resource, so the root directory has no named entries. With no
    // resources at all, this 16-byte header is the whole section.
    WriteDirectoryHeader(bytes, 0, 0, static_cast<std::uint16_t>(types.size()));
    std::size_t typeEntry = kDirectorySize;
    for (const auto& [type, names] : types) {
        const std::size_t nameDirectory = nextDirectory;
        // The name directory is reserved before the loop over names reserves the language
        // directories. Each type's directories therefore lie together, ahead of those of the next
        // type.
        nextDirectory += kDirectorySize + names.size() * kEntrySize;
        PutU32(bytes, typeEntry, type);
        PutU32(bytes, typeEntry + 4, kHighBit | static_cast<std::uint32_t>(nameDirectory));
        // The first version resource is the first one in directory order, which need not be the
        // first one in the input.
        const bool isVersion = type == 16 && !versionSeen;
        if (isVersion) {
            section.versionTypeEntry = typeEntry;
            section.versionNameDirectory = nameDirectory;
        }
        typeEntry += kEntrySize;

        const auto named = countNamed(names);
        WriteDirectoryHeader(bytes, nameDirectory, named,
                             static_cast<std::uint16_t>(names.size() - named));
        std::size_t nameEntry = nameDirectory + kDirectorySize;
        for (const auto& [name, languages] : names) {
            const std::size_t languageDirectory = nextDirectory;
            nextDirectory += kDirectorySize + languages.size() * kEntrySize;
            PutU32(bytes, nameEntry, writeName(name.name));
            PutU32(bytes, nameEntry + 4, kHighBit | static_cast<std::uint32_t>(languageDirectory));
            nameEntry += kEntrySize;

            WriteDirectoryHeader(bytes, languageDirectory, 0,
                                 static_cast<std::uint16_t>(languages.size()));
            std::size_t languageEntry = languageDirectory + kDirectorySize;
            for (const auto& [language, resource] : languages) {
                const std::size_t dataEntry = nextDataEntry;
                nextDataEntry += 16;
                PutU32(bytes, languageEntry, language);
                // The high bit stays clear here, because a language entry leads to a data entry
                // and not to another directory.
                PutU32(bytes, languageEntry + 4, static_cast<std::uint32_t>(dataEntry));
                languageEntry += kEntrySize;

                // Each resource starts on an 8-byte boundary. The padding in front of it is not
                // part of the size in its data entry.
                const std::size_t data = AlignUp(bytes.size(), 8);
                bytes.resize(data, 0);
                bytes.insert(bytes.end(), resource->data.begin(), resource->data.end());
                // The data entry holds an RVA, unlike the offsets in the directories, so the
                // section is valid only at sectionRva.
                PutU32(bytes, dataEntry, sectionRva + static_cast<std::uint32_t>(data));
                PutU32(bytes, dataEntry + 4, static_cast<std::uint32_t>(resource->data.size()));
                PutU32(bytes, dataEntry + 8, 0);  // code page
                // Only the first leaf is recorded; versionSeen keeps later names and languages of
                // the same type from replacing it.
                if (isVersion && !versionSeen) {
                    section.versionLanguageDirectory = languageDirectory;
                    section.versionDataEntry = dataEntry;
                    section.versionData = data;
                    versionSeen = true;
                }
            }
        }
    }
    return section;
}

}  // namespace

Bytes WriteVersionBlock(const VersionNode& root, const BlockStyle& style) {
    return WriteNode(root, style);
}

VersionNode VersionInfo(const std::vector<StringTable>& tables, InfoOrder order) {
    VersionNode stringFileInfo{u"StringFileInfo", true, {}, {}, {}};
    // Each table adds four bytes, the language word and then the code page word. The key
    // "040904E4" gives 09 04 E4 04.
    Bytes translations;
    for (const auto& table : tables) {
        VersionNode tableNode{table.key, true, {}, {}, {}};
        for (const auto& [name, value] : table.values) {
            tableNode.children.push_back(VersionNode{name, true, value, {}, {}});
        }
        stringFileInfo.children.push_back(tableNode);
        translations.push_back(0);
        translations.push_back(0);
        PutU16(translations, translations.size() - 2, HexWord(table.key.substr(0, 4)));
        translations.push_back(0);
        translations.push_back(0);
        // Takes everything after the fourth character. A key shorter than four characters makes
        // substr throw std::out_of_range.
        PutU16(translations, translations.size() - 2, HexWord(table.key.substr(4)));
    }
    VersionNode translation{u"Translation", false, {}, translations, {}};
    VersionNode varFileInfo{u"VarFileInfo", true, {}, {}, {translation}};

    // The root is a binary node, so its value length is the 52 bytes of the fixed information. Its
    // key ends at byte 38, the value starts at 40, and the first child follows at 92.
    VersionNode root{u"VS_VERSION_INFO", false, {}, FixedFileInfo(), {}};
    if (order == InfoOrder::StringFileInfoFirst) {
        root.children = {stringFileInfo, varFileInfo};
    } else {
        root.children = {varFileInfo, stringFileInfo};
    }
    return root;
}

StringValues AllEightValues() {
    return {
        {u"CompanyName", u"Velmora Test Works"},
        {u"FileDescription", u"Sample library"},
        {u"FileVersion", u"1.2.3.4"},
        {u"InternalName", u"sample"},
        {u"LegalCopyright", u"Copyright (C) 2024 Velmora Test Works"},
        {u"OriginalFilename", u"sample.dll"},
        {u"ProductName", u"Velmora Sample"},
        {u"ProductVersion", u"1.2"},
    };
}

Image WritePeImage(const std::vector<Resource>& resources, const ImageOptions& options) {
    constexpr std::size_t kPeHeader = 0x80;
    constexpr std::size_t kFileAlignment = 0x200;
    constexpr std::size_t kSectionAlignment = 0x1000;
    const bool plus = options.format == Format::Pe32Plus;
    const std::size_t optionalSize = plus ? 240 : 224;
    const bool hasCode = options.codeSize > 0;
    const std::size_t sectionCount = hasCode ? 2 : 1;

    Image image;
    Layout& layout = image.layout;
    layout.peHeader = kPeHeader;
    layout.optionalHeader = kPeHeader + 24;
    layout.sectionTable = layout.optionalHeader + optionalSize;
    const std::size_t headersSize =
        AlignUp(layout.sectionTable + sectionCount * 40, kFileAlignment);

    const std::size_t codeRaw = AlignUp(static_cast<std::size_t>(options.codeSize), kFileAlignment);
    const std::uint32_t codeRva = 0x1000;
    const std::uint32_t resourceRva = static_cast<std::uint32_t>(AlignUp(
        codeRva + (hasCode ? static_cast<std::size_t>(options.codeSize) : 0), kSectionAlignment));
    const ResourceSection resourceSection = WriteResourceSection(resources, resourceRva);
    const std::size_t resourceRaw = AlignUp(resourceSection.bytes.size(), kFileAlignment);
    const std::size_t codeOffset = headersSize;
    const std::size_t resourceOffset = codeOffset + (hasCode ? codeRaw : 0);
    const std::size_t imageSize =
        AlignUp(resourceRva + resourceSection.bytes.size(), kSectionAlignment);

    Bytes& bytes = image.bytes;
    bytes.assign(resourceOffset + resourceRaw, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutU32(bytes, 0x3C, kPeHeader);
    bytes[kPeHeader] = 'P';
    bytes[kPeHeader + 1] = 'E';
    PutU16(bytes, kPeHeader + 4, plus ? 0x8664 : 0x014C);
    PutU16(bytes, kPeHeader + 6, static_cast<std::uint16_t>(sectionCount));
    PutU16(bytes, kPeHeader + 20, static_cast<std::uint16_t>(optionalSize));
    PutU16(bytes, kPeHeader + 22, plus ? 0x2022 : 0x2102);  // DLL, executable

    const std::size_t o = layout.optionalHeader;
    PutU16(bytes, o, plus ? 0x20B : 0x10B);
    bytes[o + 2] = 14;  // linker version
    PutU32(bytes, o + 4, static_cast<std::uint32_t>(hasCode ? codeRaw : 0));
    PutU32(bytes, o + 8, static_cast<std::uint32_t>(resourceRaw));
    PutU32(bytes, o + 20, codeRva);  // base of code
    if (plus) {
        PutU32(bytes, o + 24, 0x80000000u);  // image base 0x180000000
        PutU32(bytes, o + 28, 0x1);
    } else {
        PutU32(bytes, o + 24, resourceRva);  // base of data
        PutU32(bytes, o + 28, 0x10000000u);  // image base
    }
    PutU32(bytes, o + 32, kSectionAlignment);
    PutU32(bytes, o + 36, kFileAlignment);
    PutU16(bytes, o + 40, 6);  // operating system 6.0
    PutU16(bytes, o + 48, 6);  // subsystem 6.0
    PutU32(bytes, o + 56, static_cast<std::uint32_t>(imageSize));
    PutU32(bytes, o + 60, static_cast<std::uint32_t>(headersSize));
    PutU16(bytes, o + 68, 2);  // Windows GUI
    const std::size_t directories = plus ? o + 112 : o + 96;
    PutU32(bytes, directories - 4, 16);  // number of data directories
    const std::size_t resourceDirectory =
        directories + std::size_t{2} * 8;  // the third, 8 bytes each
    PutU32(bytes, resourceDirectory, resourceRva);
    PutU32(bytes, resourceDirectory + 4, static_cast<std::uint32_t>(resourceSection.bytes.size()));

    std::size_t header = layout.sectionTable;
    const auto writeSection = [&](const char* name, std::uint32_t virtualSize, std::uint32_t rva,
                                  std::uint32_t rawSize, std::uint32_t rawOffset,
                                  std::uint32_t characteristics) {
        for (std::size_t i = 0; i < 8 && name[i] != '\0'; ++i) {
            bytes[header + i] = static_cast<std::uint8_t>(name[i]);
        }
        PutU32(bytes, header + 8, virtualSize);
        PutU32(bytes, header + 12, rva);
        PutU32(bytes, header + 16, rawSize);
        PutU32(bytes, header + 20, rawOffset);
        PutU32(bytes, header + 36, characteristics);
        header += 40;
    };
    if (hasCode) {
        writeSection(".text", static_cast<std::uint32_t>(options.codeSize), codeRva,
                     static_cast<std::uint32_t>(codeRaw), static_cast<std::uint32_t>(codeOffset),
                     0x60000020);  // code, execute, read
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(codeOffset),
                    static_cast<std::ptrdiff_t>(options.codeSize), options.codeFiller);
    }
    layout.resourceSectionHeader = header;
    writeSection(".rsrc", static_cast<std::uint32_t>(resourceSection.bytes.size()), resourceRva,
                 static_cast<std::uint32_t>(resourceRaw),
                 static_cast<std::uint32_t>(resourceOffset),
                 0x40000040);  // initialised data, read
    std::copy(resourceSection.bytes.begin(), resourceSection.bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(resourceOffset));

    layout.resourceSection = resourceOffset;
    layout.resourceRva = resourceRva;
    layout.rootDirectory = resourceOffset;
    layout.versionTypeEntry = resourceOffset + resourceSection.versionTypeEntry;
    layout.versionNameDirectory = resourceOffset + resourceSection.versionNameDirectory;
    layout.versionLanguageDirectory = resourceOffset + resourceSection.versionLanguageDirectory;
    layout.versionDataEntry = resourceOffset + resourceSection.versionDataEntry;
    layout.versionData = resourceOffset + resourceSection.versionData;
    return image;
}

// With the default options the block lands at file offset 0x458, which is 0x400 for the section
// plus 88 for the directories and the data entry.
Image VersionImage(const Bytes& block, const ImageOptions& options) {
    return WritePeImage({Resource{16, {1, {}}, 0x0409, block}}, options);
}

// Little-endian. The range is checked by at(), so an offset past the end throws std::out_of_range
// instead of growing the vector.
void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t GetU16(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

std::uint32_t GetU32(const Bytes& bytes, std::size_t offset) {
    // The upper half is widened before the shift, so a set top bit does not pass through a signed
    // int.
    return GetU16(bytes, offset) | (static_cast<std::uint32_t>(GetU16(bytes, offset + 2)) << 16);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    // Replaces an existing file. If opening fails, the write does nothing and the stream stays in
    // its failed state, which gives false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace info::fixtures
