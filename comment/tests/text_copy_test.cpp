// The copy loops against the byte-by-byte rules: a block comment's text up to the first star
// followed by a slash (or a star that is the last byte), each newline as CR LF; a line
// comment's up to the first newline or NUL, as it is.
#include "../src/text_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace comment {
namespace {

struct Copied {
    std::string text;
    std::size_t stop;  // where the copy stopped in the source
    bool operator==(const Copied&) const = default;
};

Copied PairByByte(std::string_view source) {
    Copied copied{"", source.size()};
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '*' && (i + 1 == source.size() || source[i + 1] == '/')) {
            copied.stop = i;
            break;
        }
        copied.text += source[i] == '\n' ? "\r\n" : std::string(1, source[i]);
    }
    return copied;
}

Copied EitherByByte(std::string_view source) {
    const std::size_t stop = std::min(source.find('\n'), source.find('\0'));
    const std::size_t length = std::min(stop, source.size());
    return {std::string(source.substr(0, length)), length};
}

// The loop as the sink runs it: then the rest byte by byte, or again after `room` more bytes
// of output room, as when the sink writes its buffer out. `looped` counts the source bytes the
// loop itself took.
Copied CopyWith(CopyFunction copy, Copied (*byByte)(std::string_view), std::string_view source,
                std::size_t room, std::size_t& looped) {
    std::vector<char> out(2 * source.size() + kCopyRoom + room);
    const char* at = source.data();
    const char* const end = at + source.size();
    char* written = out.data();
    looped = 0;
    while (true) {
        char* const limit = written + room;
        const CopyStop stop = copy(at, end, written, limit, byByte == PairByByte ? '*' : '\n',
                                   byByte == PairByByte ? '/' : '\0');
        EXPECT_LT(stop.out, limit + kCopyRoom) << "past the room it was given";
        looped += static_cast<std::size_t>(stop.at - at);
        at = stop.at;
        written = stop.out;
        if (stop.found) {
            return {std::string(out.data(), written), static_cast<std::size_t>(at - source.data())};
        }
        if (written < limit) {
            break;  // less than a vector of the source left
        }
    }
    Copied rest = byByte(std::string_view(at, static_cast<std::size_t>(end - at)));
    return {std::string(out.data(), written) + rest.text,
            static_cast<std::size_t>(at - source.data()) + rest.stop};
}

TEST(CopyLoops, MatchTheByteByByteRule) {
    if (!HasCopyLoops()) {
        GTEST_SKIP() << "this build has no vector loops; the byte-by-byte copy does all";
    }
    const std::vector<std::string> tokens = {
        "x", "text ", "*", "**", "/", "*/", "\n", "\r\n", "\r", "/*", std::string(40, 'y')};
    std::minstd_rand random(5);
    std::vector<std::string> sources = {"",
                                        "*",
                                        "*/",
                                        "\n",
                                        std::string(100, '\n'),
                                        std::string(100, '*'),
                                        std::string(64, 'a') + "*"};
    for (std::size_t length = 0; length < 300; ++length) {
        std::string source;
        while (source.size() < length) {
            source += tokens[random() % tokens.size()];
        }
        source.resize(length);
        sources.push_back(source);
    }
    const struct {
        const char* rule;
        CopyFunction copy;
        Copied (*byByte)(std::string_view);
    } rules[] = {{"pair", CopyUntilPair, PairByByte}, {"either", CopyUntilEither, EitherByByte}};
    for (const auto& rule : rules) {
        std::size_t loopedInAll = 0;
        for (const auto& source : sources) {
            for (const std::size_t room : {std::size_t{1}, std::size_t{40}, std::size_t{4096}}) {
                std::size_t looped = 0;
                EXPECT_EQ(CopyWith(rule.copy, rule.byByte, source, room, looped),
                          rule.byByte(source))
                    << rule.rule << ", room " << room << ", source of " << source.size();
                loopedInAll += looped;
            }
        }
        // A loop that left every byte to the byte-by-byte copy would pass the table unseen.
        EXPECT_GT(loopedInAll, sources.size() * 16) << rule.rule << ": the loop copied nothing";
    }
}

}  // namespace
}  // namespace comment
