// KERNEL: GetVersion, the word the machine's version gives.
#include <gtest/gtest.h>

#include <string>

#include "named_cases.h"
#include "test_machine.h"

namespace {

using fixtures::Machine;
using named_cases::PrintTo;

struct VersionCase {
    const char* name;
    // Every case below names its machine, so this default is not used by them. VersionCase is the
    // test's whole input: a machine and the word it must report.
    layer::Machine config = sim::SimMachine();
    WORD lowWord;
    BYTE major;
    BYTE minor;
};

class GetVersionTest : public testing::TestWithParam<VersionCase> {};

// For version 3.10 the minor number 10 is 0x0A in the high byte and the major 3 is in the low one:
// 0x0A03. The high word is not checked.
TEST_P(GetVersionTest, LowWordHoldsMajorInLowByteAndMinorInHighByte) {
    Machine machine(GetParam().config);
    DWORD version = GetVersion();
    EXPECT_EQ(LOWORD(version), GetParam().lowWord);
    EXPECT_EQ(LOBYTE(LOWORD(version)), GetParam().major);
    EXPECT_EQ(HIBYTE(LOWORD(version)), GetParam().minor);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, GetVersionTest,
    testing::Values(VersionCase{"Default310", sim::SimMachine(), 0x0A03, 3, 10},
                    VersionCase{"Windows30", fixtures::OnWindows(3, 0), 0x0003, 3, 0},
                    VersionCase{"Windows311", fixtures::OnWindows(3, 11), 0x0B03, 3, 11}),
    named_cases::ByName());

}  // namespace
