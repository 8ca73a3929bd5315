// Parameterised cases known by their `name` field in the list of tests; each case type also has
// a PrintTo that prints its name, so that gtest shows no case as its bytes.
#pragma once

#include <string>

namespace xtest {

// INSTANTIATE_TEST_SUITE_P's name generator.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace xtest
