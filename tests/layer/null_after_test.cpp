// NULL stays usable for a handle when the C library's headers come before the layer's.
#include <cstdio>
#include <cstring>

#include "win16.h"

#include <gtest/gtest.h>

namespace {

TEST(NullTest, IsNoHandleAndNoPointerWithTheLibraryIncludedBefore) {
    HMENU hmenu = NULL;
    char* psz = NULL;
    EXPECT_EQ(hmenu, 0);
    EXPECT_FALSE(hmenu != NULL);
    EXPECT_EQ(psz, nullptr);
}

}  // namespace
