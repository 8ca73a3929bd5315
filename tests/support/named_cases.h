// Names for the cases of parameterised tests, so that the test list and failures show what a
// case is: never its index, nor its bytes.
//
// A case carries its name, as a member `name` or a member function `name()` that makes it from
// the case's values. Its suite is instantiated with ByName, and the file of its cases says
// `using named_cases::PrintTo;` where the cases are declared, which is where GoogleTest looks
// for a printer. Suites over plain numbers are instantiated with Numbered.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace named_cases {

// `text` as a test name: letters, digits and underscores, each other character an underscore.
std::string TestName(std::string_view text);

// A number as a name holds it: 42, Minus1.
std::string Number(std::intmax_t value);

template <typename Case>
concept HasNameMember = requires(const Case& c) { std::string_view{c.name}; };
template <typename Case>
concept HasNameFunction = requires(const Case& c) {
    { c.name() } -> std::convertible_to<std::string>;
};
template <typename Case>
concept NamedCase = HasNameMember<Case> || HasNameFunction<Case>;

template <NamedCase Case>
std::string NameOf(const Case& c) {
    if constexpr (HasNameMember<Case>)
        return std::string(c.name);
    else
        return c.name();
}

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << NameOf(c);
}

// INSTANTIATE_TEST_SUITE_P's name generator for named cases.
struct ByName {
    template <NamedCase Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return TestName(NameOf(info.param));
    }
};

// INSTANTIATE_TEST_SUITE_P's name generator for plain numbers: what they are, then the value,
// as in Code42.
struct Numbered {
    std::string_view what;

    template <std::integral Value>
    std::string operator()(const testing::TestParamInfo<Value>& info) const {
        if constexpr (std::is_signed_v<Value>)
            return TestName(std::string(what) + Number(info.param));
        else
            return TestName(std::string(what) + std::to_string(std::uintmax_t{info.param}));
    }
};

}  // namespace named_cases
