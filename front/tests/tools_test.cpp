// The declarations the front command, the man pages and the completion are made from: a fault
// here shows in all three at once.
#include "front/tools.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "velmora/text_layout.h"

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

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Every tool's --help fits a terminal of 80 columns, and the layout loses no word of the texts.
TEST(ToolsTest, HelpFitsEightyColumnsWithEveryWord) {
    for (const front::Tool& tool : front::Tools()) {
        const cli::Declaration& declaration = *tool.declaration;
        SCOPED_TRACE(declaration.program);
        std::ostringstream help;
        cli::WriteHelp(declaration, help);
        std::istringstream lines(help.str());
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(velmora::TerminalWidth(line), velmora::kTerminalColumns) << line;
        }
        for (const std::string& text : {declaration.description, declaration.exitStatus}) {
            EXPECT_EQ(Words(velmora::FillParagraphs(text)), Words(text));
        }
        for (const cli::Option& option : declaration.options) {
            EXPECT_EQ(Words(velmora::TwoColumns({{"--" + option.name, option.help}})),
                      Words("--" + option.name + " " + option.help));
        }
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
