// Tables of test cases whose rows carry a `name`: the name in the test's own name and in
// GoogleTest's output instead of the row's bytes. In the test's namespace:
//   using velmora::testing::PrintTo;
//   INSTANTIATE_TEST_SUITE_P(Group, Test, ::testing::ValuesIn(kCases), velmora::testing::CaseName);
#pragma once

#include <ostream>
#include <string>

namespace velmora::testing {

template <class Case>
requires requires(const Case& row) {
    row.name;
}
void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

inline constexpr auto CaseName = [](const auto& entry) { return std::string(entry.param.name); };

}  // namespace velmora::testing
