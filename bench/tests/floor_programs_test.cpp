// The floor programs start, end or map on a private server, and are timed and read as moxel is.
#include <gtest/gtest.h>

#include <string>

#include "floors.h"
#include "map_watch.h"
#include "xserver.h"

namespace {

// Filled by position, so the order here must follow the order of the fields in FloorPrograms.
bench::FloorPrograms Built() {
    return {MOXEL_X11, MOXEL_FLOOR_LIBC, MOXEL_FLOOR_XLIB, MOXEL_FLOOR_FLTK};
}

class FloorPrograms : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can use the server
        // and the watch without checking them again.
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(maps.ok());
    }
    // Declared before `maps`, whose initializer asks it for its display: members are built in this
    // order and destroyed in the reverse one.
    xtest::XServer server;
    bench::MapWatch maps{server.display()};
};

// One run is not counted and two are, so each spread must hold 2 values; memory is read once, so
// those hold 1.
TEST_F(FloorPrograms, EachRunsAndOnlyCountedRunsAreKept) {
    bench::FloorRuns runs(Built());
    std::string why;
    ASSERT_TRUE(runs.runOnce(maps, server.display(), false, why)) << why;
    ASSERT_TRUE(runs.runOnce(maps, server.display(), true, why)) << why;
    ASSERT_TRUE(runs.runOnce(maps, server.display(), true, why)) << why;
    ASSERT_TRUE(runs.readMemory(maps, server.display(), 1, why)) << why;
    bench::Floors f;
    runs.summarize(f);
    for (const bench::Spread* s : {&f.moxelHelpExit, &f.libcExit, &f.xlibMapped, &f.fltkMapped}) {
        EXPECT_EQ(s->count, 2u);
        EXPECT_GT(s->p10, 0.0);
    }
    EXPECT_EQ(f.xlibRss.count, 1u);
    EXPECT_EQ(f.fltkRss.count, 1u);
    EXPECT_GT(f.xlibRss.median, 0.0);
    // FLTK is loaded on top of Xlib.
    EXPECT_GT(f.fltkRss.median, f.xlibRss.median);
    // Private dirty pages are a part of the resident ones, so they must come to less; zero is
    // allowed.
    EXPECT_GE(f.xlibDirty.median, 0.0);
    EXPECT_LT(f.xlibDirty.median, f.xlibRss.median);
}

TEST_F(FloorPrograms, AWindowNeverMappedIsAFailureThatSaysWhich) {
    bench::FloorPrograms programs = Built();
    programs.fltkWindow = programs.libcOnly;  // ends at once, maps nothing
    bench::FloorRuns runs(programs);
    std::string why;
    EXPECT_FALSE(runs.runOnce(maps, server.display(), true, why));
    EXPECT_NE(why.find("no window \"floor-fltk\" mapped"), std::string::npos) << why;
}

// The path itself must appear in the reason, since several programs are started in one run.
TEST_F(FloorPrograms, AProgramThatCannotStartIsAFailureThatSaysWhich) {
    bench::FloorPrograms programs = Built();
    programs.libcOnly = "/nonexistent/floor";
    bench::FloorRuns runs(programs);
    std::string why;
    EXPECT_FALSE(runs.runOnce(maps, server.display(), true, why));
    EXPECT_NE(why.find("/nonexistent/floor did not start"), std::string::npos) << why;
}

}  // namespace
