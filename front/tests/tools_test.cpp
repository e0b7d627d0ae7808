// The declarations the front command, the man pages and the completion are made from: a fault
// here shows in all three at once.
#include "front/tools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace cli = velmora::cli;

TEST(ToolsTest, AreTheEightProgramsInTheirOrder) {
    std::vector<std::string> names;
    for (const front::Tool& tool : front::Tools()) {
        names.push_back(tool.declaration->program);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tidrak", "murkel", "comment", "tintra", "ordix",
                                               "ermino", "run", "info"}));
}

TEST(ToolsTest, SummariesFitOneLineOfTheList) {
    for (const front::Tool& tool : front::Tools()) {
        const std::string& summary = tool.declaration->summary;
        SCOPED_TRACE(tool.declaration->program);
        ASSERT_FALSE(summary.empty());
        EXPECT_TRUE(summary.front() >= 'a' && summary.front() <= 'z') << summary;
        EXPECT_NE(summary.back(), '.') << summary;
        EXPECT_EQ(summary.find('\n'), std::string::npos) << summary;
        // The list's line ("  comment  summary") stays within 80 columns.
        EXPECT_LE(summary.size(), 80U - 2 - 7 - 2) << summary;
    }
}

// The completion and the man pages tell options apart by their names.
TEST(ToolsTest, OptionNamesAreUniqueWithinATool) {
    for (const front::Tool& tool : front::Tools()) {
        SCOPED_TRACE(tool.declaration->program);
        std::set<std::string> longNames;
        std::set<char> shortNames;
        for (const cli::Option& option : front::OptionsOf(tool)) {
            EXPECT_TRUE(longNames.insert(option.name).second) << option.name;
            if (option.shortName != '\0') {
                EXPECT_TRUE(shortNames.insert(option.shortName).second) << option.shortName;
            }
            EXPECT_EQ(option.completion == cli::Completion::Choices, !option.choices.empty())
                << option.name;
            // Only a value can be completed.
            if (option.valueName.empty()) {
                EXPECT_EQ(option.completion, cli::Completion::None) << option.name;
            }
        }
    }
}

}  // namespace
