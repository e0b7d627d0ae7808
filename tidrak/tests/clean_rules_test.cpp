/*
 * Checks the tables that decide which files a clean selects. One test runs extension samples of
 * three project types through the rules of their type, and the other pins which folders those
 * rules name and in what order.
 */
#include "tidrak/project/clean_rules.h"

#include <gtest/gtest.h>

namespace tidrak {
namespace {

// The expected answer holds for each rule of the type, so for Visual C++ the debug rule and the
// release rule must agree.
struct SelectionCase {
    ProjectType type;
    const char* extension;
    DeleteExe deleteExe;
    bool selected;
};

TEST(IsCleanable, ComparesWholeExtensionIgnoringCase) {
    // The near misses catch partial matching: "ob" is a prefix of "obj", "objx" extends it, and
    // "~dfm" extends the selected "~df". An exe depends on the option and not on the type's list.
    const SelectionCase cases[] = {
        {ProjectType::VisualCpp, "obj", DeleteExe::No, true},
        {ProjectType::VisualCpp, "PCH", DeleteExe::No, true},
        {ProjectType::VisualCpp, "Res", DeleteExe::No, true},
        {ProjectType::VisualCpp, "ncb", DeleteExe::No, false},
        {ProjectType::VisualCpp, "cpp", DeleteExe::No, false},
        {ProjectType::VisualCpp, "objx", DeleteExe::No, false},
        {ProjectType::VisualCpp, "ob", DeleteExe::No, false},
        {ProjectType::VisualCpp, "", DeleteExe::No, false},
        {ProjectType::VisualCpp, "exe", DeleteExe::No, false},
        {ProjectType::VisualCpp, "EXE", DeleteExe::Yes, true},
        {ProjectType::BorlandBuilder, "~cp", DeleteExe::No, true},
        {ProjectType::BorlandBuilder, "~df", DeleteExe::No, true},
        {ProjectType::BorlandBuilder, "~dfm", DeleteExe::No, false},
        {ProjectType::BorlandBuilder, "tds", DeleteExe::No, true},
        {ProjectType::BorlandBuilder, "pch", DeleteExe::No, false},
        {ProjectType::BorlandBuilder, "exe", DeleteExe::Yes, true},
        {ProjectType::PlainC, "r$p", DeleteExe::No, true},
        {ProjectType::PlainC, "CSM", DeleteExe::No, true},
        {ProjectType::PlainC, "~de", DeleteExe::No, true},
        {ProjectType::PlainC, "tds", DeleteExe::No, false},
        {ProjectType::PlainC, "exe", DeleteExe::No, false},
    };
    for (const auto& c : cases) {
        for (const auto& rule : CleanRulesFor(c.type)) {
            EXPECT_EQ(IsCleanable(rule, c.extension, c.deleteExe), c.selected)
                << "type " << static_cast<int>(c.type) << ", extension '" << c.extension
                << "', delete exe " << static_cast<bool>(c.deleteExe);
        }
    }
}

TEST(CleanRulesFor, VisualCppScansDebugThenReleaseOthersTheProjectDirectory) {
    const auto visualCpp = CleanRulesFor(ProjectType::VisualCpp);
    // Asserted, not expected, because the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(visualCpp.size(), 2u);
    EXPECT_EQ(visualCpp[0].subdirectory, "debug");
    EXPECT_EQ(visualCpp[1].subdirectory, "release");
    for (const auto type : {ProjectType::BorlandBuilder, ProjectType::PlainC}) {
        const auto rules = CleanRulesFor(type);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].subdirectory, "");
    }
    // A value outside the three types yields no rules, so a loop over them does nothing.
    EXPECT_TRUE(CleanRulesFor(static_cast<ProjectType>(7)).empty());
}

}  // namespace
}  // namespace tidrak
