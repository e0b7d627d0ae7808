// Writes PE images with version resources for the benchmark and the fuzz seeds.
//
//   info_fixture_image image PATH [--pe32] [--code-size BYTES]
//       one image holding the eight values, with a .text section of BYTES in front of the
//       resources (default 512), so images of any size carry the same resources
//   info_fixture_image seeds DIRECTORY
//       one image per variation of the version block that real files show
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "pe_image_writer.h"

namespace fixtures = info::fixtures;

namespace {

// Returns 2 so that a caller can tell wrong arguments from exit status 1, which means a file could
// not be written.
int Usage() {
    std::cerr << "usage: info_fixture_image image PATH [--pe32] [--code-size BYTES]\n"
                 "       info_fixture_image seeds DIRECTORY\n";
    return 2;
}

// Builds the block with a single string table and leaves order and style at their defaults; the
// image command has no option to vary the block.
fixtures::Bytes StandardBlock() {
    return fixtures::WriteVersionBlock(
        fixtures::VersionInfo({{u"040904E4", fixtures::AllEightValues()}}));
}

// Expects the whole argument list, with "image" at index 0 and the path at index 1, so options
// start at index 2. main has already checked that both are there.
int WriteImage(const std::vector<std::string>& arguments) {
    fixtures::ImageOptions options;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == "--pe32") {
            options.format = fixtures::Format::Pe32;
        } else if (arguments[i] == "--code-size" && i + 1 < arguments.size()) {
            // The increment consumes the number, so the loop does not take it for an option. A
            // trailing --code-size with no number fails the bounds test above and ends in the
            // usage text.
            options.codeSize = std::strtoull(arguments[++i].c_str(), nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (!fixtures::WriteFile(arguments[1],
                             fixtures::VersionImage(StandardBlock(), options).bytes)) {
        std::cerr << "info_fixture_image: cannot write " << arguments[1] << '\n';
        return 1;
    }
    return 0;
}

// Writes one DLL per table row below. A file that cannot be written does not stop the others; it
// only turns the final status into 1.
int WriteSeeds(const std::string& directory) {
    using fixtures::BlockStyle;
    using fixtures::InfoOrder;
    using fixtures::ValueLength;
    const auto values = fixtures::AllEightValues();
    struct Seed {
        const char* name;
        std::vector<fixtures::StringTable> tables;
        BlockStyle style;
        InfoOrder order;
        fixtures::Format format;
    };
    // Empty braces in the style field give a value-initialized BlockStyle. Every seed's first
    // table holds all the values; the last seed adds a second table with FileVersion alone.
    const Seed seeds[] = {
        {"standard-pe32plus",
         {{u"040904E4", values}},
         {},
         InfoOrder::StringFileInfoFirst,
         fixtures::Format::Pe32Plus},
        {"standard-pe32",
         {{u"040904E4", values}},
         {},
         InfoOrder::StringFileInfoFirst,
         fixtures::Format::Pe32},
        {"var-first-rounded",
         {{u"040904e4", values}},
         {ValueLength::CharactersWithoutTerminator, true, true},
         InfoOrder::VarFileInfoFirst,
         fixtures::Format::Pe32},
        {"byte-lengths-unterminated",
         {{u"040904E4", values}},
         {ValueLength::BytesWithTerminator, false, false},
         InfoOrder::StringFileInfoFirst,
         fixtures::Format::Pe32Plus},
        {"two-tables",
         {{u"040904B0", values}, {u"040904E4", {{u"FileVersion", u"2.0"}}}},
         {},
         InfoOrder::StringFileInfoFirst,
         fixtures::Format::Pe32Plus},
    };
    int status = 0;
    for (const auto& seed : seeds) {
        const auto block =
            fixtures::WriteVersionBlock(fixtures::VersionInfo(seed.tables, seed.order), seed.style);
        fixtures::ImageOptions options;
        options.format = seed.format;
        // The seed name is the file stem: directory "out" and seed "standard-pe32" give
        // out/standard-pe32.dll.
        const std::string path = directory + "/" + seed.name + ".dll";
        if (!fixtures::WriteFile(path, fixtures::VersionImage(block, options).bytes)) {
            std::cerr << "info_fixture_image: cannot write " << path << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The image command accepts further arguments and leaves them to WriteImage, while seeds takes
    // exactly one directory; "seeds out extra" falls through to the usage text.
    if (arguments.size() >= 2 && arguments[0] == "image") {
        return WriteImage(arguments);
    }
    if (arguments.size() == 2 && arguments[0] == "seeds") {
        return WriteSeeds(arguments[1]);
    }
    return Usage();
}
