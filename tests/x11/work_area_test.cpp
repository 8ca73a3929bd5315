// A monitor less the edges that panels and docks claim (the pure part of the work area).
#include <gtest/gtest.h>

#include <vector>

#include "named_cases.h"
#include "work_area.h"

namespace {

using named_cases::PrintTo;
using x11::Rect;
using x11::Strut;
using Edge = x11::Strut::Edge;

struct StrutCase {
    const char* name;
    Rect monitor;
    std::vector<Strut> struts;
    Rect area;
};

class LessStruts : public testing::TestWithParam<StrutCase> {};

TEST_P(LessStruts, LeavesTheMonitorLessTheEdgesThatReachIntoIt) {
    const Rect got = x11::LessStruts(GetParam().monitor, GetParam().struts);
    EXPECT_EQ(got, GetParam().area) << got.width << "x" << got.height << "+" << got.x << "+" << got.y;
}

// Two monitors as in a real session: L at 1024x768+0+256 beside R at 1280x1024+1024+0.
constexpr Rect kL{0, 256, 1024, 768}, kR{1024, 0, 1280, 1024};

INSTANTIATE_TEST_SUITE_P(
    Cases, LessStruts,
    testing::Values(
        StrutCase{"none", {0, 0, 1024, 768}, {}, {0, 0, 1024, 768}},
        StrutCase{"bottomBar", {0, 0, 1280, 800}, {{Edge::Bottom, {0, 780, 1280, 20}}}, {0, 0, 1280, 780}},
        StrutCase{"topAndLeft", {0, 0, 1024, 768},
                  {{Edge::Top, {0, 0, 1024, 30}}, {Edge::Left, {0, 30, 48, 738}}},
                  {48, 30, 976, 738}},
        StrutCase{"rightPanel", {0, 0, 1024, 768}, {{Edge::Right, {984, 0, 40, 768}}}, {0, 0, 984, 768}},
        // A panel along R's bottom claims nothing of L, whose bottom lies higher.
        StrutCase{"panelOnTheOtherMonitor", kL, {{Edge::Bottom, {1024, 994, 1280, 30}}}, kL},
        StrutCase{"panelOnThisMonitor", kR, {{Edge::Bottom, {1024, 994, 1280, 30}}},
                  {1024, 0, 1280, 994}},
        // A screen's bottom strut spans both monitors: L ends where it begins.
        StrutCase{"panelAcrossBoth", kL, {{Edge::Bottom, {0, 1000, 2304, 280}}}, {0, 256, 1024, 744}},
        // Panels that would leave nothing give the monitor back whole.
        StrutCase{"coveredWhole", {0, 0, 640, 480}, {{Edge::Top, {0, 0, 640, 480}}}, {0, 0, 640, 480}}),
    named_cases::ByName());

}  // namespace
