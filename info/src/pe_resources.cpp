/*
 * Locates the version resource of a PE image and returns where its data lies in the file, without
 * reading that data. The headers come first, because they give the RVA of the resource table and
 * the section list needed to turn RVAs into file offsets. The resource tree is then walked from
 * type to name to language, down to a data entry that holds the data's RVA and size. Each
 * structure is copied out of the ByteSource by a bounds-checked read, and one that is missing or
 * cut short ends the search with nullopt and no reason.
 */
#include "info/pe_resources.h"

#include <array>
#include <vector>

namespace info {

namespace {

constexpr std::uint64_t kDosHeaderSize = 64;
// The field takes up bytes 0x3C to 0x3F, the last four of the 64-byte DOS header.
constexpr std::uint64_t kPeHeaderOffsetField = 0x3C;
constexpr std::uint64_t kFileHeaderSize = 20;  // after the four signature bytes
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint64_t kSectionHeaderSize = 40;
// Counted from 0, so an image must declare at least three data directories to have a resource
// table.
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Assembled byte by byte, so the result is little-endian on every host and the address needs no
// alignment. The caller guarantees two readable bytes.
std::uint16_t U16(const std::byte* at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(at[0]) |
                                      (std::to_integer<unsigned>(at[1]) << 8));
}

// The upper half is widened before the shift; a plain uint16_t would be promoted to int, where
// 0x8000 << 16 does not fit.
std::uint32_t U32(const std::byte* at) {
    return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
}

// Gives nullopt when the range is not wholly inside the file or the read fails. The offset is
// compared first, so the subtraction cannot wrap, whereas offset + length could.
std::optional<std::vector<std::byte>> ReadBytes(const ByteSource& image, std::uint64_t offset,
                                                std::uint64_t length) {
    // Lengths come from 16- and 32-bit fields; never allocate beyond what the file holds.
    if (offset > image.Size() || length > image.Size() - offset) {
        return std::nullopt;
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(length));
    if (!image.ReadAt(offset, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t fileBackedSize = 0;  // the part of the section that the file holds
    std::uint32_t pointerToRawData = 0;
};

struct Headers {
    std::uint32_t resourceRva = 0;
    std::vector<Section> sections;
};

// Each step supplies the place or the size of the next: DOS header, PE signature and file header,
// optional header, section table.
std::optional<Headers> ReadHeaders(const ByteSource& image) {
    const auto dos = ReadBytes(image, 0, kDosHeaderSize);
    if (!dos || (*dos)[0] != std::byte{'M'} || (*dos)[1] != std::byte{'Z'}) {
        return std::nullopt;
    }
    // Kept in 64 bits, so that adding header sizes to an offset near 4 GiB cannot wrap round to
    // the start of the file.
    const std::uint64_t peOffset = U32(dos->data() + kPeHeaderOffsetField);
    const auto pe = ReadBytes(image, peOffset, 4 + kFileHeaderSize);
    if (!pe || (*pe)[0] != std::byte{'P'} || (*pe)[1] != std::byte{'E'} ||
        (*pe)[2] != std::byte{0} || (*pe)[3] != std::byte{0}) {
        return std::nullopt;
    }
    const std::uint16_t sectionCount = U16(pe->data() + 4 + 2);
    const std::uint16_t optionalHeaderSize = U16(pe->data() + 4 + 16);
    const std::uint64_t optionalOffset = peOffset + 4 + kFileHeaderSize;
    const auto optional = ReadBytes(image, optionalOffset, optionalHeaderSize);
    // A declared size of 0 or 1 reads successfully but leaves no room for the two-byte magic taken
    // next.
    if (!optional || optionalHeaderSize < 2) {
        return std::nullopt;
    }

    std::uint64_t countField = 0;  // NumberOfRvaAndSizes, followed by the data directories
    const auto magic = U16(optional->data());
    if (magic == kPe32Magic) {
        countField = 92;
    } else if (magic == kPe32PlusMagic) {
        countField = 108;
    } else {
        return std::nullopt;
    }
    // For PE32 this is 92 + 4 + 8 * 2 = 112, for PE32+ 108 + 4 + 16 = 128.
    const std::uint64_t resourceEntry = countField + 4 + std::uint64_t{8} * kResourceDirectoryIndex;
    // The size test has to come first: it also guarantees that the count at countField lies inside
    // the buffer.
    if (resourceEntry + 8 > optionalHeaderSize ||
        U32(optional->data() + countField) <= kResourceDirectoryIndex) {
        return std::nullopt;
    }
    Headers headers;
    headers.resourceRva = U32(optional->data() + resourceEntry);
    if (headers.resourceRva == 0) {
        return std::nullopt;  // no resource table
    }

    // The declared size of the optional header, not its magic, decides where the section table
    // starts.
    const auto table =
        ReadBytes(image, optionalOffset + optionalHeaderSize, sectionCount * kSectionHeaderSize);
    if (!table) {
        return std::nullopt;
    }
    headers.sections.reserve(sectionCount);
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::byte* header = table->data() + i * kSectionHeaderSize;
        const std::uint32_t virtualSize = U32(header + 8);
        const std::uint32_t rawSize = U32(header + 16);
        // With a virtual size of 0x180 and a raw size of 0x200, 0x180 bytes count as file-backed;
        // with 0x3000 and 0x200, only 0x200 do.
        Section section;
        section.virtualAddress = U32(header + 12);
        // Bytes past the virtual size are not mapped; a virtual size of 0 means the raw size.
        section.fileBackedSize =
            (virtualSize == 0 || virtualSize > rawSize) ? rawSize : virtualSize;
        section.pointerToRawData = U32(header + 20);
        headers.sections.push_back(section);
    }
    return headers;
}

// The file offset of the RVA range [rva, rva + length), when one section's file data holds
// all of it.
std::optional<std::uint64_t> FileOffsetOf(const Headers& headers, std::uint64_t rva,
                                          std::uint64_t length) {
    for (const auto& section : headers.sections) {
        const std::uint64_t start = section.virtualAddress;
        // With start 0x1000 and 0x200 backed bytes, RVA 0x11F0 leaves 0x10 bytes: a length of 16
        // fits, 17 does not.
        if (rva >= start && rva - start <= section.fileBackedSize &&
            length <= section.fileBackedSize - (rva - start)) {
            return section.pointerToRawData + (rva - start);
        }
    }
    return std::nullopt;
}

// Two different limits apply: FileOffsetOf goes by what the section header claims, ReadBytes by
// what the file really holds.
std::optional<std::vector<std::byte>> ReadRva(const ByteSource& image, const Headers& headers,
                                              std::uint64_t rva, std::uint64_t length) {
    const auto offset = FileOffsetOf(headers, rva, length);
    if (!offset) {
        return std::nullopt;
    }
    return ReadBytes(image, *offset, length);
}

struct DirectoryEntry {
    std::uint32_t name = 0;    // an ID, or the high bit and the offset of a name string
    std::uint32_t target = 0;  // a data entry, or the high bit and the offset of a directory
    bool IsNamed() const { return (name & kHighBit) != 0; }
    bool IsDirectory() const { return (target & kHighBit) != 0; }
    // Counted from the start of the resource table, not from the directory that contains the
    // entry.
    std::uint32_t TargetOffset() const { return target & ~kHighBit; }
};

// The entries of the directory at offset (from the start of the resource table): the named
// entries first, then those with an ID, in file order.
std::optional<std::vector<DirectoryEntry>> ReadDirectory(const ByteSource& image,
                                                         const Headers& headers,
                                                         std::uint32_t offset) {
    const std::uint64_t rva = std::uint64_t{headers.resourceRva} + offset;
    const auto header = ReadRva(image, headers, rva, kDirectoryHeaderSize);
    if (!header) {
        return std::nullopt;
    }
    // Named entries are counted at 12 and ID entries at 14. At most 131070 entries of 8 bytes
    // follow, so the product cannot overflow.
    const std::uint64_t count = std::uint64_t{U16(header->data() + 12)} + U16(header->data() + 14);
    const auto raw =
        ReadRva(image, headers, rva + kDirectoryHeaderSize, count * kDirectoryEntrySize);
    if (!raw) {
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = U32(raw->data() + i * kDirectoryEntrySize);
        entries[i].target = U32(raw->data() + i * kDirectoryEntrySize + 4);
    }
    return entries;
}

// The result points into entries, so the vector must outlive it. Null means that no entry has the
// ID.
const DirectoryEntry* FindId(const std::vector<DirectoryEntry>& entries, std::uint32_t id) {
    for (const auto& entry : entries) {
        if (!entry.IsNamed() && entry.name == id) {
            return &entry;
        }
    }
    return nullptr;
}

// Falls back to the first entry, whatever its name or ID; null is returned for an empty directory
// only.
const DirectoryEntry* PickName(const std::vector<DirectoryEntry>& entries) {
    if (const auto* named = FindId(entries, kVersionResourceName)) {
        return named;
    }
    return entries.empty() ? nullptr : &entries.front();
}

// The order of the list is the order of preference. An image with neither language still yields
// its first entry.
const DirectoryEntry* PickLanguage(const std::vector<DirectoryEntry>& entries) {
    for (const std::uint32_t language : {kEnglishUnitedStates, kLanguageNeutral}) {
        if (const auto* entry = FindId(entries, language)) {
            return entry;
        }
    }
    return entries.empty() ? nullptr : &entries.front();
}

// The directory one level down. The walk goes exactly three levels deep, so a directory that
// points back at itself or at an ancestor cannot make it loop.
std::optional<std::vector<DirectoryEntry>> Descend(const ByteSource& image, const Headers& headers,
                                                   const DirectoryEntry* entry) {
    // Accepting null lets callers pass on the result of FindId or PickName unchecked.
    if (entry == nullptr || !entry->IsDirectory()) {
        return std::nullopt;
    }
    return ReadDirectory(image, headers, entry->TargetOffset());
}

}  // namespace

std::optional<ResourceData> FindVersionResource(const ByteSource& image) {
    const auto headers = ReadHeaders(image);
    if (!headers) {
        return std::nullopt;
    }
    // The directory at offset 0 is the root, whose entries stand for resource types.
    const auto types = ReadDirectory(image, *headers, 0);
    if (!types) {
        return std::nullopt;
    }
    const auto names = Descend(image, *headers, FindId(*types, kVersionResourceType));
    if (!names) {
        return std::nullopt;
    }
    const auto languages = Descend(image, *headers, PickName(*names));
    if (!languages) {
        return std::nullopt;
    }
    const auto* leaf = PickLanguage(*languages);
    if (leaf == nullptr || leaf->IsDirectory()) {
        return std::nullopt;  // a fourth level is not part of the format
    }
    const auto dataEntry =
        ReadRva(image, *headers, std::uint64_t{headers->resourceRva} + leaf->TargetOffset(),
                kDataEntrySize);
    if (!dataEntry) {
        return std::nullopt;
    }
    // Unlike the offsets in the tree, this is an RVA of the image, so the start of the resource
    // table is not added.
    const std::uint32_t dataRva = U32(dataEntry->data());
    const std::uint32_t dataSize = U32(dataEntry->data() + 4);
    const auto dataOffset = FileOffsetOf(*headers, dataRva, dataSize);
    // The data is located but not read, so the check against the file size that ReadBytes makes
    // elsewhere is made here.
    if (!dataOffset || *dataOffset > image.Size() || dataSize > image.Size() - *dataOffset) {
        return std::nullopt;
    }
    return ResourceData{*dataOffset, dataSize};
}

}  // namespace info
