// NULL stays usable for a handle when the C library's headers come after the layer's, which
// bring the compiler's own NULL back.
#include "win16.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(NullTest, IsNoHandleAndNoPointerWithTheLibraryIncludedAfter) {
    HWND hwnd = NULL;
    LPBYTE lp = NULL;
    EXPECT_EQ(hwnd, 0);
    EXPECT_TRUE(hwnd == NULL);
    EXPECT_EQ(lp, nullptr);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW) == NULL, true) << "no platform runs here";
}

}  // namespace
