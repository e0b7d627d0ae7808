// Images broken in one place each, run through the whole viewer from a real file. Each ends in
// the no-information line or in missing values; the sanitizer build checks that none reads
// outside its buffers, and a guarded source that the reader never asks for bytes outside the
// file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

#include "info/byte_source.h"
#include "info/command_line.h"
#include "info/version_info.h"
#include "pe_image_writer.h"
#include "velmora/testing/temporary_folder.h"
#include "viewer_output.h"

namespace info {
namespace {

using fixtures::Bytes;
using fixtures::Format;
using fixtures::GetU16;
using fixtures::GetU32;
using fixtures::Layout;
using fixtures::PutU16;
using fixtures::PutU32;
using testing::kAllEight;
using testing::kBannerEnd;
using testing::kNoInformation;

// Flag bit of both fields in a resource directory entry: in the first it marks an offset to a name
// string instead of a number, in the second an offset to a subdirectory instead of a data entry.
constexpr std::uint32_t kHighBit = 0x80000000u;

// Fails the test when the reader asks for a range outside the file instead of checking first.
class GuardedSource final : public ByteSource {
  public:
    // The label is kept as a bare pointer, so it must outlive the source; the test passes string
    // literals.
    GuardedSource(const Bytes& bytes, const char* what)
        : memory_({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}), what_(what) {}
    std::uint64_t Size() const override { return memory_.Size(); }
    // The offset is compared first because Size() - offset would wrap for an offset past the end,
    // and offset plus length is never formed because it could overflow. With 100 bytes, a read of
    // 8 at 96 fails since 8 exceeds 4. EXPECT_TRUE records the failure and lets the read go on, so
    // one case can report several bad reads.
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const override {
        EXPECT_TRUE(offset <= Size() && destination.size() <= Size() - offset)
            << what_ << ": read of " << destination.size() << " bytes at " << offset;
        return memory_.ReadAt(offset, destination);
    }

  private:
    MemoryByteSource memory_;
    const char* what_;
};

std::size_t OptionalField(const Layout& layout, std::size_t offset) {
    return layout.optionalHeader + offset;
}

// The resource-table entry of the data directories (PE32+ images).
std::size_t ResourceTableEntry(const Layout& layout) {
    // In PE32+ the data directories start 112 bytes into the optional header, and two 8-byte
    // entries, exports and imports, come before the resource entry. The sum, 128, is why the case
    // that sets the header size to 128 cuts this entry off completely.
    return layout.optionalHeader + 112 + 16;
}

// Finds a node of the version block by searching for its UTF-16 key and returns the file offset of
// the node's length word. The first match wins and the terminator is not compared, so a key that
// begins a longer, earlier string would match there.
std::size_t NodeOf(const Bytes& image, const Layout& layout, std::u16string_view key) {
    for (std::size_t at = layout.versionData; at + 2 * key.size() <= image.size(); at += 2) {
        bool match = true;
        for (std::size_t i = 0; i < key.size() && match; ++i) {
            match = GetU16(image, at + 2 * i) == key[i];
        }
        if (match) {
            // Three 16-bit words, length, value length and type, stand in front of the key, which
            // makes 6 bytes.
            return at - 6;
        }
    }
    // ADD_FAILURE does not leave the function, so a usable offset is still returned for the
    // caller's write.
    ADD_FAILURE() << "key not found";
    return layout.versionData;
}

// The damage function edits the image in place and may shrink it; expected is the exact standard
// output of the viewer when given only the path.
struct Malformed {
    const char* what;
    std::function<void(Bytes&, const Layout&)> damage;
    std::string expected;
};

TEST(MalformedImages, EndInNoInformationOrMissingValues) {
    // Description and Company precede FileVersion in the block, so they are what remains when
    // reading stops at that node.
    const std::string beforeFileVersion =
        "\nDescription : Sample library\nCompany : Velmora Test Works" + kBannerEnd;
    // The banner alone means that a block was found but gave no values, which is a different
    // outcome from kNoInformation.
    const std::string noValues = kBannerEnd;
    const Malformed cases[] = {
        // Files that are not PE images.
        {"empty file", [](Bytes& b, const Layout&) { b.clear(); }, kNoInformation},
        {"MZ and nothing else", [](Bytes& b, const Layout&) { b.resize(2); }, kNoInformation},
        {"DOS header only", [](Bytes& b, const Layout&) { b.resize(64); }, kNoInformation},
        {"PE header offset past the end",
         [](Bytes& b, const Layout&) { PutU32(b, 0x3C, static_cast<std::uint32_t>(b.size())); },
         kNoInformation},
        {"PE header offset near 4 GiB",
         [](Bytes& b, const Layout&) { PutU32(b, 0x3C, 0xFFFFFFF0u); }, kNoInformation},
        {"wrong PE signature", [](Bytes& b, const Layout& l) { b[l.peHeader + 3] = 1; },
         kNoInformation},
        {"unknown optional header magic",
         [](Bytes& b, const Layout& l) { PutU16(b, l.optionalHeader, 0x107); }, kNoInformation},
        {"optional header too small for the resource table",
         [](Bytes& b, const Layout& l) { PutU16(b, l.peHeader + 20, 128); }, kNoInformation},
        {"optional header larger than the file",
         [](Bytes& b, const Layout& l) { PutU16(b, l.peHeader + 20, 0xFFFF); }, kNoInformation},
        {"only two data directories",
         [](Bytes& b, const Layout& l) { PutU32(b, OptionalField(l, 108), 2); }, kNoInformation},
        {"data directory count near 4 GiB",
         [](Bytes& b, const Layout& l) { PutU32(b, OptionalField(l, 108), 0xFFFFFFFFu); },
         kAllEight},
        // Sections and RVAs.
        {"no resource table",
         [](Bytes& b, const Layout& l) { PutU32(b, ResourceTableEntry(l), 0); }, kNoInformation},
        {"resource table outside every section",
         [](Bytes& b, const Layout& l) { PutU32(b, ResourceTableEntry(l), 0x7FFF0000u); },
         kNoInformation},
        {"resource table at the top of the address space",
         [](Bytes& b, const Layout& l) { PutU32(b, ResourceTableEntry(l), 0xFFFFFFF8u); },
         kNoInformation},
        {"no sections", [](Bytes& b, const Layout& l) { PutU16(b, l.peHeader + 6, 0); },
         kNoInformation},
        {"65535 sections, table past the end",
         [](Bytes& b, const Layout& l) { PutU16(b, l.peHeader + 6, 0xFFFF); }, kNoInformation},
        {"resource section's raw data past the end",
         [](Bytes& b, const Layout& l) {
             // Offset 20 in a section header is the raw data pointer; the file size as its value
             // places the section's first byte exactly at the end of the file.
             PutU32(b, l.resourceSectionHeader + 20, static_cast<std::uint32_t>(b.size()));
         },
         kNoInformation},
        {"resource section's raw data offset near 4 GiB",
         [](Bytes& b, const Layout& l) { PutU32(b, l.resourceSectionHeader + 20, 0xFFFFFE00u); },
         kNoInformation},
        {"resource section claiming 4 GiB that the file does not hold",
         [](Bytes& b, const Layout& l) {
             // A zero virtual size leaves the raw size, at offset 16, to state the section's
             // extent. The bytes present are untouched, so all values are still expected despite
             // the huge claim.
             PutU32(b, l.resourceSectionHeader + 8, 0);
             PutU32(b, l.resourceSectionHeader + 16, 0xFFFFFFFFu);
         },
         kAllEight},
        {"virtual size ending before the version data",
         [](Bytes& b, const Layout& l) {
             // The virtual size ends 8 bytes into the version data: the start of the block lies
             // inside the section, the rest does not.
             PutU32(b, l.resourceSectionHeader + 8,
                    static_cast<std::uint32_t>(l.versionData - l.resourceSection + 8));
         },
         kNoInformation},
        {"file cut inside the resource directory",
         [](Bytes& b, const Layout& l) { b.resize(l.rootDirectory + 20); }, kNoInformation},
        {"file cut inside the version data",
         [](Bytes& b, const Layout& l) { b.resize(l.versionData + 100); }, kNoInformation},
        // The resource directory.
        {"entry counts of 65535 each",
         [](Bytes& b, const Layout& l) {
             // The two counts, named and numbered entries, add up to 131070, which no longer fits
             // 16 bits. At 8 bytes each the entries would take 1,048,560 bytes.
             PutU16(b, l.rootDirectory + 12, 0xFFFF);
             PutU16(b, l.rootDirectory + 14, 0xFFFF);
         },
         kNoInformation},
        {"type 16 leading straight to data",
         [](Bytes& b, const Layout& l) {
             // Clearing the flag turns the link to the name directory into a link to a data entry,
             // one level too early.
             PutU32(b, l.versionTypeEntry + 4, GetU32(b, l.versionTypeEntry + 4) & ~kHighBit);
         },
         kNoInformation},
        {"type directory pointing back at the root",
         [](Bytes& b, const Layout& l) { PutU32(b, l.versionTypeEntry + 4, kHighBit | 0); },
         kNoInformation},
        {"name directory pointing at itself",
         [](Bytes& b, const Layout& l) {
             // Directory offsets count from the resource root, not from the start of the file,
             // hence the subtraction.
             const auto self = static_cast<std::uint32_t>(l.versionNameDirectory - l.rootDirectory);
             // The first entry follows the 16-byte directory header, and its second field is 4
             // bytes in. The name directory now lists itself as its child, so descending never
             // arrives at a data entry.
             PutU32(b, l.versionNameDirectory + 16 + 4, kHighBit | self);
         },
         kNoInformation},
        {"language entry leading to a fourth level",
         [](Bytes& b, const Layout& l) {
             // The language level is the third and must lead to a data entry; with the flag set
             // and offset 0 it leads to the root directory instead.
             PutU32(b, l.versionLanguageDirectory + 16 + 4, kHighBit | 0);
         },
         kNoInformation},
        {"directory offset past the section",
         [](Bytes& b, const Layout& l) {
             // The flag stays set so that the link still reads as a subdirectory and only its
             // offset is out of range.
             PutU32(b, l.versionTypeEntry + 4, kHighBit | 0x7FFFFFF0u);
         },
         kNoInformation},
        {"name entry with its name string outside the file (still the first name)",
         [](Bytes& b, const Layout& l) {
             // This changes the first field of the entry, its name, and leaves the link in the
             // second field intact. Picking the first entry needs only the link, so all values are
             // expected.
             PutU32(b, l.versionNameDirectory + 16, kHighBit | 0x7FFFFFF0u);
         },
         kAllEight},
        {"data entry outside the section",
         [](Bytes& b, const Layout& l) {
             // Without the flag the link denotes a data entry, so this tests the range check on
             // the entry itself rather than on a directory.
             PutU32(b, l.versionLanguageDirectory + 16 + 4, 0x7FFFFFF0u);
         },
         kNoInformation},
        // The data entry and the block.
        {"data RVA outside every section",
         [](Bytes& b, const Layout& l) { PutU32(b, l.versionDataEntry, 0x00F00000u); },
         kNoInformation},
        {"data size of zero",
         [](Bytes& b, const Layout& l) { PutU32(b, l.versionDataEntry + 4, 0); }, kNoInformation},
        {"data size near 4 GiB",
         [](Bytes& b, const Layout& l) { PutU32(b, l.versionDataEntry + 4, 0xFFFFFFFFu); },
         kNoInformation},
        {"data size larger than the block, inside the section",
         [](Bytes& b, const Layout& l) {
             // The data entry now claims 16 bytes more than the block's own length word does; the
             // surplus must not disturb the values.
             PutU32(b, l.versionDataEntry + 4, GetU32(b, l.versionDataEntry + 4) + 16);
             // the block is the last thing in the section: let the section cover the rest
             PutU32(b, l.resourceSectionHeader + 8, GetU32(b, l.resourceSectionHeader + 8) + 16);
         },
         kAllEight},
        {"data size smaller than the block",
         [&](Bytes& b, const Layout& l) {
             // The data size now ends exactly where the FileVersion node begins, while the block's
             // length word still claims the full length. The smaller limit has to win.
             const auto fileVersion = NodeOf(b, l, u"FileVersion");
             PutU32(b, l.versionDataEntry + 4,
                    static_cast<std::uint32_t>(fileVersion - l.versionData));
         },
         beforeFileVersion},
        {"block length of zero", [](Bytes& b, const Layout& l) { PutU16(b, l.versionData, 0); },
         kNoInformation},
        {"block shorter than its root key",
         [](Bytes& b, const Layout& l) { PutU16(b, l.versionData, 20); }, kNoInformation},
        {"root key that is not VS_VERSION_INFO",
         [](Bytes& b, const Layout& l) { PutU16(b, l.versionData + 6, u'X'); }, kNoInformation},
        {"StringFileInfo without terminator",
         [&](Bytes& b, const Layout& l) {
             const auto node = NodeOf(b, l, u"StringFileInfo");
             // Starting at the key keeps the node's three header words, so its length still holds.
             // Everything after them up to the end of the block becomes the letter S, which leaves
             // no terminator to find and no child nodes. The bound can be read again on each pass
             // because the block's length word lies before the overwritten range.
             for (std::size_t at = node + 6; at < l.versionData + GetU16(b, l.versionData);
                  at += 2) {
                 PutU16(b, at, u'S');
             }
         },
         noValues},
        {"zero length in the middle of the table",
         [&](Bytes& b, const Layout& l) { PutU16(b, NodeOf(b, l, u"FileVersion"), 0); },
         beforeFileVersion},
        {"table length past the end of the block",
         [&](Bytes& b, const Layout& l) { PutU16(b, NodeOf(b, l, u"040904E4"), 0xFFFF); },
         kAllEight},
    };
    const velmora::testing::TemporaryFolder directory;
    for (const auto& c : cases) {
        // Each case damages a fresh image, so no damage carries over to the next. The format has
        // to be PE32+ because the optional header offsets used in the cases, 108 and 128, apply to
        // that layout.
        auto image = fixtures::VersionImage(fixtures::WriteVersionBlock(fixtures::VersionInfo(
                                                {{u"040904E4", fixtures::AllEightValues()}})),
                                            {Format::Pe32Plus, 0x200, 0xCC});
        // The layout was computed from the intact image, so its offsets keep their meaning even
        // when the damage shrinks the file.
        c.damage(image.bytes, image.layout);

        // Created after the damage, because resizing or clearing the bytes changes the size that
        // the guard checks against.
        const GuardedSource guarded(image.bytes, c.what);
        // A size of zero means that no block was found, and the read is skipped. Any other size is
        // a promise that reading into a buffer of that length succeeds.
        std::vector<std::byte> block(VersionInfoSize(guarded));
        if (!block.empty()) {
            EXPECT_TRUE(ReadVersionInfo(guarded, block)) << c.what;
        }

        const auto path = directory.Write("damaged.dll", image.bytes);
        std::ostringstream out;
        std::ostringstream err;
        // The one-argument form returns 0 even when there is no information; that outcome shows
        // only in the text.
        EXPECT_EQ(RunCommandLine({path}, out, err), 0) << c.what;
        EXPECT_EQ(out.str(), c.expected) << c.what;

        // The other forms read through the same reader: they find a block exactly when the
        // one-argument form does, and whatever they find still makes valid JSON.
        const bool found = c.expected != kNoInformation;
        for (const char* option : {"--all", "--json"}) {
            std::ostringstream everything;
            std::ostringstream reason;
            // Unlike the one-argument form, these options return 1 when no block is found and give
            // a reason on the error stream. With a block present, even one without values, they
            // return 0 and the error stream must stay empty.
            EXPECT_EQ(RunCommandLine({option, path}, everything, reason), found ? 0 : 1)
                << c.what << ' ' << option;
            EXPECT_EQ(reason.str().empty(), found) << c.what << ' ' << option;
            if (found && std::string_view(option) == "--json") {
                // accept() checks the syntax only, which is enough here: damaged strings must not
                // break the quoting or the encoding of the output.
                EXPECT_TRUE(nlohmann::json::accept(everything.str())) << c.what;
            }
        }
    }
}

}  // namespace
}  // namespace info
