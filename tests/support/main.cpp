// The tests' main: GoogleTest's own, each test started on a freshly loaded program.
#include <gtest/gtest.h>

#include "program_data.h"

namespace {

// Whether or not a test thinks of the program's data, it must not see what an earlier test
// left there.
class FreshProgramForEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { program::LoadFreshInstance(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramForEachTest);
    return RUN_ALL_TESTS();
}
