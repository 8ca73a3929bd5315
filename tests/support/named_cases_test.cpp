// The names of parameterised cases: valid test names that say what each case is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "named_cases.h"

namespace {

TEST(NamedCases, TestNameKeepsLettersDigitsAndUnderscoresOnly) {
    EXPECT_EQ(named_cases::TestName("Windows3_10"), "Windows3_10");
    EXPECT_EQ(named_cases::TestName("SC_MOVE with the platform's bits"),
              "SC_MOVE_with_the_platform_s_bits");
    EXPECT_EQ(named_cases::TestName("0x0103: not 3"), "0x0103__not_3");
    EXPECT_EQ(named_cases::TestName("a.c\xDCr"), "a_c_r");
}

TEST(NamedCases, NumbersSpellOutTheirSign) {
    EXPECT_EQ(named_cases::Number(0), "0");
    EXPECT_EQ(named_cases::Number(32767), "32767");
    EXPECT_EQ(named_cases::Number(-1), "Minus1");
    EXPECT_EQ(named_cases::Number(INTMAX_MIN), "Minus9223372036854775808");
}

// Every parameterised case of this binary, whoever wrote it: a name with at least one letter
// (an index alone says nothing), and a value printed as something other than its bytes.
TEST(NamedCases, EveryParameterisedCaseHereIsNamedAndPrintsAsItsName) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<std::string> unnamed;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            if (test.value_param() == nullptr) continue;
            const std::string name = test.name();
            const std::string caseName = name.substr(name.rfind('/') + 1);
            const std::string printed = test.value_param();
            const bool hasLetter = std::any_of(caseName.begin(), caseName.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c)) != 0;
            });
            if (!hasLetter || printed.find("-byte object <") != std::string::npos)
                unnamed.push_back(std::string(suite.name()) + "." + name + " = " + printed);
        }
    }
    std::string list;
    for (const std::string& test : unnamed) list += "\n  " + test;
    EXPECT_TRUE(unnamed.empty()) << "cases without a name of their own:" << list;
}

}  // namespace
