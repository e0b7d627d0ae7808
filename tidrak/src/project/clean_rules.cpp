/*
 * Holds the tables of what is cleaned for each project type and tests extensions against them.
 * CleanRulesFor hands out a type's rules as a view of constant arrays that last as long as the
 * program, so a caller may keep references to a rule; IsCleanable then judges one extension by one
 * rule.
 */
#include "tidrak/project/clean_rules.h"

#include <array>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

using namespace std::string_view_literals;

// Written without the dot, as IsCleanable compares them whole.
constexpr std::array kVisualCppExtensions = {"ilk"sv, "obj"sv, "sbr"sv, "bsc"sv,
                                             "pch"sv, "pdb"sv, "idb"sv, "res"sv};
constexpr std::array kBorlandBuilderExtensions = {"obj"sv, "tds"sv, "ilc"sv, "ild"sv, "ilf"sv,
                                                  "ils"sv, "~h"sv,  "~cp"sv, "~df"sv, "~ma"sv};
constexpr std::array kPlainCExtensions = {"~de"sv, "csm"sv, "obj"sv, "r$p"sv};

// Visual C++ leaves its intermediates in debug and release only; the other two types leave
// them in the project directory itself.
constexpr std::array kVisualCppRules = {
    CleanRule{ProjectType::VisualCpp, "debug", kVisualCppExtensions},
    CleanRule{ProjectType::VisualCpp, "release", kVisualCppExtensions},
};
constexpr std::array kBorlandBuilderRules = {
    CleanRule{ProjectType::BorlandBuilder, "", kBorlandBuilderExtensions},
};
constexpr std::array kPlainCRules = {
    CleanRule{ProjectType::PlainC, "", kPlainCExtensions},
};

}  // namespace

std::span<const CleanRule> CleanRulesFor(ProjectType type) {
    switch (type) {
        case ProjectType::VisualCpp:
            return kVisualCppRules;
        case ProjectType::BorlandBuilder:
            return kBorlandBuilderRules;
        case ProjectType::PlainC:
            return kPlainCRules;
    }
    // A value that is none of the enumerators gets no rules.
    return {};
}

bool IsCleanable(const CleanRule& rule, std::string_view extension, DeleteExe deleteExe) {
    // Asked before the table, so "exe" can match under each rule, but only with DeleteExe::Yes.
    if (deleteExe == DeleteExe::Yes && velmora::EqualsIgnoringAsciiCase(extension, "exe")) {
        return true;
    }
    for (const auto candidate : rule.extensions) {
        if (velmora::EqualsIgnoringAsciiCase(extension, candidate)) {
            return true;
        }
    }
    return false;
}

}  // namespace tidrak
