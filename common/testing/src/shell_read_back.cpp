/*
 * Hands texts to one bash as arguments and splits its output at NULs, which no bash word can
 * contain, so spaces and newlines inside words come back intact; WordsBashReads then groups the
 * fields by count, while QuotedByBash returns them as they are.
 */
#include "velmora/testing/shell_read_back.h"

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace velmora::testing {

namespace {

// Runs the bash script with the texts as its arguments; its standard output, split at NULs.
std::vector<std::string> FieldsOfBash(const std::string& script,
                                      const std::vector<std::string>& texts) {
    TemporaryFolder folder;
    ProgramOptions options;
    // The extra "bash" fills $0; without it the first text would land there and the scripts'
    // loops, which start at $1, would miss it.
    options.arguments = {"-c", script, "bash"};
    options.arguments.insert(options.arguments.end(), texts.begin(), texts.end());
    options.output = folder.Path("out");
    options.environment = {"LC_ALL=C.UTF-8"};
    RunProgram("/bin/bash", options);
    const std::string out = ReadFile(folder.Path("out"));
    std::vector<std::string> fields;
    for (std::size_t start = 0, end = 0; (end = out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        fields.push_back(out.substr(start, end - start));
    }
    return fields;
}

}  // namespace

std::vector<std::vector<std::string>> WordsBashReads(const std::vector<std::string>& lines) {
    // Each line's count of words, then the words.
    const auto fields = FieldsOfBash(
        "for line; do eval \"words=( $line )\" || exit 1; "
        "printf '%s\\0' \"${#words[@]}\" \"${words[@]}\"; done",
        lines);
    std::vector<std::vector<std::string>> words;
    for (std::size_t index = 0; index < fields.size();) {
        // A line such as a 'b c' arrives as the fields 2, a, b c; an empty line arrives as 0 alone
        // and yields an empty list.
        const std::size_t count = std::stoul(fields[index++]);
        if (fields.size() - index < count) {
            break;
        }
        words.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(index),
                           fields.begin() + static_cast<std::ptrdiff_t>(index + count));
        index += count;
    }
    return words;
}

std::vector<std::string> QuotedByBash(const std::vector<std::string>& words) {
    return FieldsOfBash("for word; do printf '%q\\0' \"$word\"; done", words);
}

}  // namespace velmora::testing
