/*
 * Tests the JSON output at two levels: how one string is quoted and escaped, and how the chained
 * writer calls place commas and brackets. Both append to a string owned by the caller, which is
 * then compared byte for byte.
 */
#include "velmora/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

TEST(AppendJsonString, EscapesWhatATerminalWouldActOnAndNothingElse) {
    struct Case {
        const char* what;
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "src/app", "\"src/app\""},
        {"JSON's own escapes", "a\"b\\c\nd\te\rf\bg\fh", "\"a\\\"b\\\\c\\nd\\te\\rf\\bg\\fh\""},
        {"another C0 control", "\x1b[31m", "\"\\u001b[31m\""},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"DEL", "a\x7f", "\"a\\u007f\""},
        {"a C1 control, U+009B", "a\xc2\x9b", "\"a\\u009b\""},
        {"right-to-left override, U+202E", "x\xe2\x80\xaegnp.exe", "\"x\\u202egnp.exe\""},
        {"first strong isolate, U+2068", "\xe2\x81\xa8", "\"\\u2068\""},
        {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
        {"letters beyond ASCII stay", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80",
         "\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\""},
        {"a byte that is no UTF-8",
         "a\xff"
         "b",
         "\"a\xef\xbf\xbd"
         "b\""},
        {"a sequence cut short, then ASCII", "\xe2\x82z", "\"\xef\xbf\xbdz\""},
        {"a sequence cut short at the end", "z\xf0\x9f\x98", "\"z\xef\xbf\xbd\""},
        {"a surrogate: one per byte that cannot follow", "\xed\xa0\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"an overlong form", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"a lead byte where a continuation belongs", "\xc3\xc3\xa9", "\"\xef\xbf\xbd\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        std::string json;
        AppendJsonString(json, c.text);
        EXPECT_EQ(json, c.json) << c.what;
    }
}

TEST(JsonWriter, NestsObjectsAndArraysWithTheirCommas) {
    std::string line;
    JsonWriter json(line);
    // The largest 64-bit value must come out with all its digits, which a detour through double
    // would lose.
    json.BeginObject().Key("path").String("a").Key("bytes").Number(
        std::uint64_t{18446744073709551615u});
    json.Key("age").Number(std::int64_t{-3}).Key("fixed").Null();
    json.Key("outputs").BeginArray().String("x/").String("./").EndArray();
    // An empty array inside an object, then an empty object beside it: the comma belongs between
    // the two objects and none follows a bracket just opened.
    json.Key("tables").BeginArray().BeginObject().Key("k").BeginArray().EndArray().EndObject();
    json.BeginObject().EndObject().EndArray().EndObject();
    EXPECT_EQ(line,
              "{\"path\":\"a\",\"bytes\":18446744073709551615,\"age\":-3,\"fixed\":null,"
              "\"outputs\":[\"x/\",\"./\"],\"tables\":[{\"k\":[]},{}]}");
}

}  // namespace
}  // namespace velmora
