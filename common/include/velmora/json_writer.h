// The one JSON writer of the collection, for every tool that writes JSON (info --json,
// tidrak --projects --json): one value at a time into a text, on one line.
//
// Strings are written exactly (their parsed value is the text given), with JSON's own escapes
// and, beyond what JSON requires, DEL, the C1 controls (such as U+009B), the bidirectional
// controls (such as U+202E) and U+2028 and U+2029 as \u escapes, so that a line holds no raw
// control for a terminal or a viewer that shows it. Bytes that are not UTF-8 become U+FFFD, one
// for each maximal ill-formed part (velmora/utf8.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Appends the text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// Writes nested objects and arrays with their commas:
//     JsonWriter json(line);
//     json.BeginObject().Key("path").String(path).Key("bytes").Number(bytes).EndObject();
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The key of the next value, inside an object.
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view text);
    JsonWriter& Number(std::uint64_t number);
    JsonWriter& Number(std::int64_t number);
    JsonWriter& Null();

  private:
    void BeforeValue();

    std::string& out_;
    std::vector<bool> firstInLevel_;  // per open object or array: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace velmora
