// USER: the arrow cursor, loaded, hidden and shown.
#include <gtest/gtest.h>

#include <vector>

#include "user_fixture.h"

namespace {

using namespace user_fixture;
using fixtures::Failing;
using layer::Service;
using sim::EventKind;

using CursorTest = UserTest;

// Loading makes no new copy: repeated calls return one handle, which can also be locked as global
// memory to reach the shape.
TEST_F(CursorTest, LoadCursorGivesTheSameArrowEveryTime) {
    HCURSOR first = LoadCursor(NULL, IDC_ARROW);
    EXPECT_NE(first, 0);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), first);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), first);
    EXPECT_NE(GlobalLock(first), nullptr);
    GlobalUnlock(first);
}

// Both arguments have to match. Another identifier gives 0, and so does IDC_ARROW asked of a
// nonzero instance.
TEST_F(CursorTest, OnlyTheSystemArrowExists) {
    EXPECT_EQ(LoadCursor(NULL, MAKEINTRESOURCE(32513)), 0);
    EXPECT_EQ(LoadCursor(static_cast<HINSTANCE>(0x0123), IDC_ARROW), 0);
}

// The failure is part of the machine's description, so it is in force before the test's first
// call.
class CursorFailingTest : public UserTest {
protected:
    CursorFailingTest() : UserTest(Failing(Service::LoadCursor)) {}
};

// Called twice because the failure must last, not be used up by the first call.
TEST_F(CursorFailingTest, InjectedFailureGivesZero) {
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), 0);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), 0);
}

TEST_F(CursorTest, HidingAndShowingRedrawsTheArrowFromItsCurrentShape) {
    const std::vector<BYTE> initial(machine.system.arrowShape().begin(),
                                    machine.system.arrowShape().end());
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    machine.desktop.clearEvents();

    EXPECT_EQ(ShowCursor(FALSE), -1);
    // The shape changes while the cursor is hidden.
    auto* data = static_cast<BYTE*>(GlobalLock(arrow));
    ASSERT_NE(data, nullptr);
    // Starts past the header, so the dimensions stay valid and only bits of the image change.
    for (std::size_t i = 16; i < initial.size(); i += 3) data[i] = static_cast<BYTE>(~data[i]);
    GlobalUnlock(arrow);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    const auto& events = machine.desktop.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::CursorHidden);
    EXPECT_EQ(events[0].line, "cursor hidden");
    EXPECT_EQ(events[1].kind, EventKind::ArrowRedrawn);
    EXPECT_EQ(events[1].line, "arrow redrawn");
    const std::vector<BYTE> now(machine.system.arrowShape().begin(),
                                machine.system.arrowShape().end());
    EXPECT_NE(now, initial);
    // The redraw carries the bytes as they are when the cursor reappears, not those from before it
    // was hidden.
    EXPECT_EQ(events[1].shape, now);
}

// The display count runs 0, -1, -2, -1, 0, 1. Only the steps from 0 to -1 and from -1 back to 0
// change what is seen, so five calls leave two events.
TEST_F(CursorTest, OnlyTheOutermostHideAndShowReachTheDesktop) {
    machine.desktop.clearEvents();
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(Lines(EventKind::CursorHidden).size(), 1u);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_TRUE(Lines(EventKind::ArrowRedrawn).empty());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(Lines(EventKind::ArrowRedrawn).size(), 1u);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(machine.desktop.events().size(), 2u);
}

}  // namespace
