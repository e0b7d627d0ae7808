/*
 * Builds PE images in memory with the fixture writer and checks that the reader finds the right
 * version resource, reads little else and cuts the block to its own length. Most tests put a known
 * FileVersion string into a block, wrap it in an image and read it back through a byte source. The
 * string that returns shows which resource was chosen. The byte sources only view the image, so
 * the image has to outlive them.
 */
#include "info/pe_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/version_block.h"
#include "info/version_info.h"
#include "pe_image_writer.h"

namespace info {
namespace {

using fixtures::Bytes;
using fixtures::Format;
using fixtures::Resource;

// The span does not own the bytes: resizing or destroying the vector leaves it dangling.
std::span<const std::byte> AsBytes(const Bytes& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()};
}

// Counts what the reader asks for.
class CountingSource final : public ByteSource {
  public:
    explicit CountingSource(const Bytes& bytes) : memory_(AsBytes(bytes)) {}
    std::uint64_t Size() const override { return memory_.Size(); }
    // Adds the requested length before the read, so a read that fails counts as well.
    bool ReadAt(std::uint64_t offset, std::span<std::byte> destination) const override {
        bytesRead += destination.size();
        return memory_.ReadAt(offset, destination);
    }
    // Mutable because ReadAt is const in the interface.
    mutable std::uint64_t bytesRead = 0;

  private:
    MemoryByteSource memory_;
};

// The table key 040904E4 is also part of the query paths below; change them together.
Bytes BlockWithVersion(const std::u16string& fileVersion) {
    return fixtures::WriteVersionBlock(
        fixtures::VersionInfo({{u"040904E4", {{u"FileVersion", fileVersion}}}}));
}

// Asks for the size first, then reads into a buffer of that size. A size of 0, a failed read and a
// missing string all end as nullopt.
std::optional<std::string> FileVersionOf(const Bytes& image) {
    const MemoryByteSource source(AsBytes(image));
    std::vector<std::byte> block(VersionInfoSize(source));
    if (block.empty() || !ReadVersionInfo(source, block)) {
        return std::nullopt;
    }
    return VerQueryValue(block, "\\StringFileInfo\\040904E4\\FileVersion");
}

TEST(PeResources, FindsTheVersionDataInPe32AndPe32Plus) {
    const Bytes block = BlockWithVersion(u"4.5");
    for (const auto format : {Format::Pe32, Format::Pe32Plus}) {
        // Both sizes of the code section are tried, since it lies in front of .rsrc and so moves
        // the resource data.
        for (const std::uint64_t codeSize : {std::uint64_t{0}, std::uint64_t{0x3000}}) {
            const auto image = fixtures::VersionImage(block, {format, codeSize, 0xCC});
            const MemoryByteSource source(AsBytes(image.bytes));
            const auto found = FindVersionResource(source);
            ASSERT_TRUE(found) << (format == Format::Pe32 ? "PE32" : "PE32+") << " " << codeSize;
            EXPECT_EQ(found->fileOffset, image.layout.versionData);
            EXPECT_EQ(found->size, block.size());
            EXPECT_EQ(FileVersionOf(image.bytes), "4.5");
        }
    }
}

// Which resource an English system's loader takes: type 16; name 1, else the first name;
// language 0x0409, else neutral, else the first.
TEST(PeResources, PicksNameAndLanguageLikeTheLoader) {
    struct Case {
        const char* what;
        std::vector<Resource> resources;
        std::optional<std::string> expected;
    };
    const auto version = [](fixtures::ResourceName name, std::uint16_t language,
                            const std::u16string& value) {
        // The block carries the value as its FileVersion, which lets the result name the chosen
        // resource.
        return Resource{16, std::move(name), language, BlockWithVersion(value)};
    };
    // The writer sorts the entries, so "first" means first after sorting, not first in the row:
    // languages 0x040C and 0x0407 are stored as 0x0407, 0x040C, and "de" is expected. In the row
    // without type 16, the other types hold valid version blocks, so a reader that ignored the
    // type would return a string instead of nothing.
    const Case cases[] = {
        {"name 1 over a named entry that comes first",
         {version({0, u"APP"}, 0x0409, u"named"), version({1, {}}, 0x0409, u"one")},
         "one"},
        {"without name 1 the first name",
         {version({3, {}}, 0x0409, u"three"), version({2, {}}, 0x0409, u"two")},
         "two"},
        {"named entries come first",
         {version({7, {}}, 0x0409, u"seven"), version({0, u"V"}, 0x0409, u"V")},
         "V"},
        {"English among others",
         {version({1, {}}, 0x0407, u"de"), version({1, {}}, 0x0409, u"en"),
          version({1, {}}, 0x040C, u"fr")},
         "en"},
        {"neutral without English",
         {version({1, {}}, 0x0407, u"de"), version({1, {}}, 0x0000, u"neutral")},
         "neutral"},
        {"the first language otherwise",
         {version({1, {}}, 0x040C, u"fr"), version({1, {}}, 0x0407, u"de")},
         "de"},
        {"the name decides before the language",
         {version({2, {}}, 0x0409, u"two"), version({1, {}}, 0x0407, u"one")},
         "one"},
        {"among other resource types",
         {Resource{3, {1, {}}, 0x0409, Bytes(40, 1)}, version({1, {}}, 0x0409, u"found"),
          Resource{24, {1, {}}, 0x0409, Bytes(100, 2)}},
         "found"},
        {"no resource of type 16",
         {Resource{6, {1, {}}, 0x0409, BlockWithVersion(u"strings")},
          Resource{24, {1, {}}, 0x0409, BlockWithVersion(u"manifest")}},
         std::nullopt},
        {"no resources at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileVersionOf(fixtures::WritePeImage(c.resources).bytes), c.expected) << c.what;
    }
}

// The time must not grow with the image: only the headers and the resources are read.
TEST(PeResources, ReadsOnlyHeadersAndResources) {
    const Bytes block = BlockWithVersion(u"9.9");
    const auto image = fixtures::VersionImage(block, {Format::Pe32Plus, 16 << 20, 0xCC});
    const CountingSource source(image.bytes);
    std::vector<std::byte> read(VersionInfoSize(source));
    ASSERT_TRUE(ReadVersionInfo(source, read));
    EXPECT_EQ(VerQueryValue(read, "\\StringFileInfo\\040904E4\\FileVersion"), "9.9");
    // The count covers the size query and the read together. The code section alone has 16,777,216
    // bytes, the limit is 16,384.
    EXPECT_LT(source.bytesRead, 16u * 1024) << "of a " << image.bytes.size() << "-byte image";
}

TEST(PeResources, BlockIsCutToTheLengthOfItsRoot) {
    Bytes data = BlockWithVersion(u"1.0");
    // Taken before the resize, while it is still the length of the block alone.
    const auto blockSize = data.size();
    data.resize(blockSize + 5000, 0xEE);  // a resource larger than its block
    const auto image = fixtures::VersionImage(data);
    const MemoryByteSource source(AsBytes(image.bytes));
    EXPECT_EQ(VersionInfoSize(source), blockSize);

    // Filled with 0x55 so that a zero in the last byte, 63 bytes past the block's end, can only
    // come from the call.
    std::vector<std::byte> larger(blockSize + 64, std::byte{0x55});
    ASSERT_TRUE(ReadVersionInfo(source, larger));
    EXPECT_EQ(larger.back(), std::byte{0}) << "the rest of a larger buffer is cleared";
    std::vector<std::byte> smaller(blockSize / 2);
    // A buffer of half the block still counts as success.
    EXPECT_TRUE(ReadVersionInfo(source, smaller));
}

}  // namespace
}  // namespace info
