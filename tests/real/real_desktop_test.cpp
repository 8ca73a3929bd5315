// What every real desktop must do, as RealDesktop does it for each: a desktop of the test's own
// that writes down each hook it is asked for, in order, and a user of the test's own.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cursorart.h"
#include "cursors.h"
#include "machine.h"
#include "named_cases.h"
#include "real_desktop.h"
#include "simdesktop.h"
#include "start.h"
#include "temp_dir.h"
#include "utf8_path.h"

namespace {

using named_cases::PrintTo;
using Said = std::vector<std::string>;

constexpr HWND kIcon = 1, kOther = 2;  // kIcon takes drops, kOther does not
constexpr UINT kItem = 7;
constexpr const char* kNotInPlace = "The new arrow is not in place.";

// The program's side as a user sees it: one window that takes drops, one that does not, and a
// menu of one item; what the user does is written down.
class TestUser : public layer::User {
public:
    TestUser() {
        icon_.hwnd = kIcon;
        icon_.exStyle = WS_EX_ACCEPTFILES;
        icon_.show = layer::ShowState::Iconic;
        other_.hwnd = kOther;
        other_.show = layer::ShowState::Iconic;
        menu_.owner = kIcon;
        menu_.items.push_back({MF_STRING, kItem, "&File"});
    }

    std::vector<HWND> windows() const override { return {kIcon, kOther}; }
    const layer::Window* window(HWND hwnd) const override {
        return hwnd == kIcon ? &icon_ : hwnd == kOther ? &other_ : nullptr;
    }
    const layer::Menu* systemMenuOf(HWND hwnd) const override {
        return hwnd == kIcon ? &menu_ : nullptr;
    }
    std::span<const BYTE> arrowShape() const override { return {}; }
    bool chooseSystemMenuItem(HWND hwnd, UINT id) override {
        did.push_back("picked " + std::to_string(id) + " on " + std::to_string(hwnd));
        return true;
    }
    bool doubleClickIcon(HWND hwnd) override {
        did.push_back("double click on " + std::to_string(hwnd));
        return true;
    }
    bool dropFiles(HWND hwnd, std::vector<std::string> paths) override {
        if (window(hwnd) == nullptr || !window(hwnd)->acceptsFiles()) return false;
        std::string line = "dropped on " + std::to_string(hwnd) + ":";
        for (const std::string& path : paths) line += " " + path;
        did.push_back(line);
        return true;
    }

    Said did;

private:
    layer::Window icon_, other_;
    layer::Menu menu_;
};

std::vector<BYTE> FirstArrow() { return sim::SimMachine().arrowShape; }

// The first arrow's first `count` bytes.
std::vector<BYTE> FirstArrowCut(std::size_t count) {
    std::vector<BYTE> shape = FirstArrow();
    shape.resize(count);
    return shape;
}

std::vector<BYTE> OtherArrow() {
    std::vector<BYTE> shape = FirstArrow();
    shape.back() ^= 0x01;  // one pixel of the XOR mask
    return shape;
}

// A real desktop that shows nothing: each hook writes down that it was asked for. The user's
// actions are events, one handled at each turn of its loop; with none left there is nothing to
// wait for.
class TestDesktop : public real::RealDesktop {
public:
    explicit TestDesktop(std::vector<BYTE> initial = FirstArrow())
        : RealDesktop(std::move(initial), kNotInPlace) {}

    using Event = std::function<void(TestDesktop&)>;
    std::deque<Event> events;
    // Run while a dialog shows, as the desktop's loop runs inside it.
    Event duringDialog;
    bool endNow = false, yielded = false, changeFails = false, restoreFails = false;
    Said said;

    void windowShown(HWND, std::string_view, layer::ShowState state,
                     const layer::IconResource*) override {
        said.push_back(state == layer::ShowState::Iconic ? "window shown as its icon" : "window shown");
    }
    bool setTopmost(HWND, bool) override { return true; }

    // As the desktop's own code reaches them.
    using RealDesktop::arrowNotInPlace;
    using RealDesktop::dropTaken;
    using RealDesktop::fileHandedOver;
    using RealDesktop::iconDoubleClicked;
    using RealDesktop::menuItemPicked;
    using RealDesktop::menuToShow;
    using RealDesktop::takesDropsNow;

private:
    bool endAsked() const override { return endNow; }
    int showMessageBox(HWND, std::string_view text, std::string_view caption, UINT) override {
        said.push_back("box " + std::string(caption) + ": " + std::string(text));
        if (duringDialog) duringDialog(*this);
        return IDOK;
    }
    layer::OpenDialogAnswer showOpenDialog(const layer::OpenDialogRequest& request) override {
        said.push_back("open dialog " + request.title);
        if (duringDialog) duringDialog(*this);
        return {layer::OpenDialogAnswer::Kind::Chosen, "/chosen.cur", 0};
    }
    void dialogsOpen(bool open) override { said.push_back(open ? "dialogs open" : "dialogs closed"); }
    bool handleNextEvent() override {
        if (events.empty()) return false;
        Event event = std::move(events.front());
        events.pop_front();
        event(*this);
        return true;
    }
    void waitEnded() override { said.push_back("wait ended"); }
    bool putArrow(std::span<const BYTE>) override {
        said.push_back("arrow put");
        return !changeFails;
    }
    bool putOriginalArrow() override {
        said.push_back("original put back");
        return !restoreFails;
    }
    bool arrowOursToChange() const override { return !yielded; }
    void tellGuardian(bool oursMayBeInPlace) override {
        said.push_back(oursMayBeInPlace ? "guardian: ours may be in place" : "guardian: original");
    }
};

// ---- The ending state ----

TEST(RealDesktopEnding, NoDialogShowsAndEachGivesWhatClosingItGives) {
    TestDesktop desktop;
    desktop.endNow = true;
    EXPECT_EQ(desktop.messageBox(kIcon, "Not cursor file!", "MOXEL", MB_ICONINFORMATION), IDOK);
    layer::OpenDialogRequest request;
    request.title = "OpenCursorFile";
    const layer::OpenDialogAnswer answer = desktop.openDialog(request);
    EXPECT_EQ(answer.kind, layer::OpenDialogAnswer::Kind::Cancelled);
    EXPECT_EQ(answer.path, "");
    EXPECT_EQ(desktop.said, Said{});
}

// The end begun during a turn of the loop: nothing more is taken, and the loop turns no more.
TEST(RealDesktopEnding, TheWaitEndsAtOnceWithNothingMoreTaken) {
    TestDesktop desktop;
    TestUser user;
    desktop.events.push_back([](TestDesktop& d) {
        d.endNow = true;
        d.said.push_back(d.menuToShow(kIcon) == nullptr ? "no menu" : "a menu");
        d.said.push_back(d.dropTaken(kIcon, {"/a.cur"}) ? "drop taken" : "drop refused");
    });
    desktop.events.push_back([](TestDesktop& d) { d.said.push_back("a second event"); });
    EXPECT_FALSE(desktop.waitForUser(user));
    EXPECT_EQ(desktop.said, (Said{"no menu", "drop refused", "wait ended"}));
    EXPECT_EQ(user.did, Said{});
}

// ---- Drops ----

struct DropCase {
    const char* name;
    HWND hwnd;
    bool waiting, ending, inDialog;
    bool taken;
};

class RealDesktopDropsWhen : public testing::TestWithParam<DropCase> {};

// Only the window that takes drops, only while the program waits for its user, never once the
// end has begun or while a dialog of ours is open.
TEST_P(RealDesktopDropsWhen, AreTakenOnlyWhileTheProgramWaitsWithNoDialogOpen) {
    const DropCase& c = GetParam();
    TestDesktop desktop;
    TestUser user;
    std::optional<bool> seen;
    auto look = [&](TestDesktop& d) {
        d.endNow = c.ending;
        if (c.inDialog) {
            d.duringDialog = [&](TestDesktop& inside) { seen = inside.takesDropsNow(c.hwnd); };
            d.arrowNotInPlace();  // a box the desktop opens itself, in its own loop
        } else {
            seen = d.takesDropsNow(c.hwnd);
        }
    };
    if (c.waiting) {
        desktop.events.push_back(look);
        desktop.waitForUser(user);
    } else {
        look(desktop);
    }
    ASSERT_TRUE(seen.has_value()) << "the drop was never looked at";
    EXPECT_EQ(*seen, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealDesktopDropsWhen,
    testing::Values(DropCase{"whileWaiting", kIcon, true, false, false, true},
                    DropCase{"onAWindowThatTakesNone", kOther, true, false, false, false},
                    DropCase{"onNoWindow", 9, true, false, false, false},
                    DropCase{"betweenWaits", kIcon, false, false, false, false},
                    DropCase{"onceTheEndHasBegun", kIcon, true, true, false, false},
                    DropCase{"whileABoxIsOpen", kIcon, true, false, true, false},
                    DropCase{"whileABoxIsOpenBetweenWaits", kIcon, false, false, true, false}),
    named_cases::ByName());

TEST(RealDesktopDrops, TakeEveryFileInOrderAndOnlyWhileADialogIsNotOpen) {
    TestDesktop desktop;
    TestUser user;
    desktop.events.push_back([](TestDesktop& d) {
        d.duringDialog = [](TestDesktop& inside) {
            inside.said.push_back(inside.takesDropsNow(kIcon) ? "taken" : "refused");
        };
        d.arrowNotInPlace();
        d.said.push_back(d.takesDropsNow(kIcon) ? "taken" : "refused");
        EXPECT_TRUE(d.dropTaken(kIcon, {"/one.cur", "/two.txt", "/three.cur"}));
    });
    EXPECT_TRUE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, Said{"dropped on 1: /one.cur /two.txt /three.cur"});
    EXPECT_EQ(desktop.said, (Said{"dialogs open", std::string("box WARNING: ") + kNotInPlace,
                                  "refused", "dialogs closed", "taken", "wait ended"}));
}

TEST(RealDesktopDrops, AreOfAFileAtLeastAndAreTakenOnlyByAWindowThatTakesThem) {
    TestDesktop desktop;
    TestUser user;
    desktop.events.push_back([](TestDesktop& d) {
        EXPECT_FALSE(d.dropTaken(kIcon, {})) << "a drop of no file";
        EXPECT_FALSE(d.dropTaken(kOther, {"/a.cur"})) << "a window that takes none";
    });
    EXPECT_FALSE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, Said{});
}

// The data of a drop taken comes after the drop: when the wait has ended meanwhile, the drop is
// handed over at the next, first, unless the end has begun by then.
TEST(RealDesktopDrops, TheFilesOfADropTakenBetweenWaitsComeAtTheNextWait) {
    for (const bool endedMeanwhile : {false, true}) {
        SCOPED_TRACE(endedMeanwhile ? "the end begun meanwhile" : "no end");
        TestDesktop desktop;
        TestUser user;
        EXPECT_TRUE(desktop.dropTaken(kIcon, {"/late.cur", "/later.cur"}));
        EXPECT_EQ(user.did, Said{});
        desktop.endNow = endedMeanwhile;
        desktop.events.push_back([](TestDesktop& d) { d.said.push_back("an event"); });
        EXPECT_EQ(desktop.waitForUser(user), !endedMeanwhile);
        EXPECT_EQ(user.did, endedMeanwhile ? Said{} : Said{"dropped on 1: /late.cur /later.cur"});
        EXPECT_EQ(desktop.events.size(), 1u) << "the desktop was asked for an event";
    }
}

// ---- Files handed over by another MOXEL ----

using real::HandoverAnswer;

// Full names, as the MOXEL that hands them over makes them, on this host.
const std::string kHanded = layer::FullPath("handed.cur"), kLater = layer::FullPath("later.cur");

// While the program waits, at once and before what the user does after it; two in one turn both,
// in order, so that the last one wins.
TEST(RealDesktopHandover, WhileTheProgramWaitsIsDroppedOnTheWindowThatTakesDropsAtOnce) {
    TestDesktop desktop;
    TestUser user;
    desktop.events.push_back([](TestDesktop& d) {
        EXPECT_EQ(d.fileHandedOver(kHanded), HandoverAnswer::Taken);
        EXPECT_EQ(d.fileHandedOver(kLater), HandoverAnswer::Taken);
        d.menuItemPicked(kIcon, kItem);
    });
    EXPECT_TRUE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, (Said{"dropped on 1: " + kHanded, "dropped on 1: " + kLater,
                              "picked 7 on 1"}));
}

// No source waits to show a refusal: what comes while a dialog is open is applied once the program
// waits again, after what came before it.
TEST(RealDesktopHandover, WhileADialogIsOpenWaitsForTheNextWaitInOrder) {
    TestDesktop desktop;
    TestUser user;
    desktop.duringDialog = [](TestDesktop& inside) {
        EXPECT_EQ(inside.fileHandedOver(kHanded), HandoverAnswer::Taken);
        inside.said.push_back("handed over");
    };
    // A box of the program's, between waits.
    desktop.messageBox(kIcon, "Not cursor file!", "MOXEL", MB_ICONINFORMATION);
    EXPECT_TRUE(desktop.dropTaken(kIcon, {"/late.cur"}));
    EXPECT_EQ(desktop.fileHandedOver(kLater), HandoverAnswer::Taken);
    EXPECT_EQ(user.did, Said{});
    desktop.events.push_back([](TestDesktop& d) { d.said.push_back("an event"); });
    EXPECT_TRUE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, (Said{"dropped on 1: " + kHanded, "dropped on 1: /late.cur",
                              "dropped on 1: " + kLater}));
    EXPECT_EQ(desktop.events.size(), 1u) << "the desktop was asked for an event";

    // A box the desktop opens itself, in its own loop, while the program waits: applied once it
    // has closed, within the same wait.
    desktop.duringDialog = [](TestDesktop& inside) {
        EXPECT_EQ(inside.fileHandedOver(kHanded), HandoverAnswer::Taken);
    };
    user.did.clear();
    desktop.events.front() = [](TestDesktop& d) { d.arrowNotInPlace(); };
    EXPECT_TRUE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, Said{"dropped on 1: " + kHanded});
}

// Once the end has begun nothing is taken, and the sender is told so; nor is what waited.
TEST(RealDesktopHandover, OnceTheEndHasBegunIsRefusedAsEnding) {
    TestDesktop desktop;
    TestUser user;
    EXPECT_EQ(desktop.fileHandedOver(kHanded), HandoverAnswer::Taken);
    desktop.endNow = true;
    EXPECT_EQ(desktop.fileHandedOver(kLater), HandoverAnswer::Ending);
    EXPECT_FALSE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, Said{});
}

TEST(RealDesktopHandover, ANameThatIsNoFullOneIsRefusedAndNothingIsDropped) {
    std::string tooLong = kHanded;
    tooLong.resize(real::kLongestHandedName + 1, 'a');
    for (const std::string& name : {std::string(), std::string("handed.cur"), tooLong,
                                    kHanded + std::string(1, '\0') + "x"}) {
        SCOPED_TRACE(name.substr(0, 40));
        TestDesktop desktop;
        TestUser user;
        desktop.events.push_back([&](TestDesktop& d) {
            EXPECT_EQ(d.fileHandedOver(name), HandoverAnswer::Refused);
        });
        EXPECT_FALSE(desktop.waitForUser(user));
        EXPECT_EQ(user.did, Said{});
    }
}

// ---- The menu and the icon ----

TEST(RealDesktopUser, TheMenuShowsAndItsPicksAndDoubleClicksPostOnlyWhileTheProgramWaits) {
    TestDesktop desktop;
    TestUser user;
    EXPECT_EQ(desktop.menuToShow(kIcon), nullptr) << "between waits";
    desktop.menuItemPicked(kIcon, kItem);
    desktop.iconDoubleClicked(kIcon);
    EXPECT_EQ(user.did, Said{});

    const layer::Menu* shown = nullptr;
    desktop.events.push_back([&](TestDesktop& d) {
        shown = d.menuToShow(kIcon);
        d.menuItemPicked(kIcon, kItem);
    });
    EXPECT_TRUE(desktop.waitForUser(user));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->owner, kIcon);
    desktop.events.push_back([](TestDesktop& d) { d.iconDoubleClicked(kIcon); });
    EXPECT_TRUE(desktop.waitForUser(user));
    EXPECT_EQ(user.did, (Said{"picked 7 on 1", "double click on 1"}));
}

// ---- The arrow and the guardian ----

struct ArrowCase {
    const char* name;
    std::function<void(TestDesktop&)> before;  // what the desktop is like, what came before
    std::vector<BYTE> shape;
    Said said;
};

class RealDesktopArrowRedrawn : public testing::TestWithParam<ArrowCase> {};

TEST_P(RealDesktopArrowRedrawn, TellsTheGuardianBeforeAChangeAndKnowsARestoreByItsBytes) {
    TestDesktop desktop;
    GetParam().before(desktop);
    desktop.said.clear();
    desktop.arrowRedrawn(GetParam().shape);
    EXPECT_EQ(desktop.said, GetParam().said);
}

const std::string kWarning = std::string("box WARNING: ") + kNotInPlace;

INSTANTIATE_TEST_SUITE_P(
    Cases, RealDesktopArrowRedrawn,
    testing::Values(
        ArrowCase{"aChange", [](TestDesktop&) {}, OtherArrow(),
                  {"guardian: ours may be in place", "arrow put"}},
        // Byte for byte the first arrow: the original itself goes back, not a copy of it.
        ArrowCase{"theFirstArrowAgain", [](TestDesktop&) {}, FirstArrow(),
                  {"original put back", "guardian: original"}},
        ArrowCase{"theFirstArrowAfterAChange",
                  [](TestDesktop& d) { d.arrowRedrawn(OtherArrow()); }, FirstArrow(),
                  {"original put back", "guardian: original"}},
        // Until the original is surely back, the guardian stays told that ours may be in place.
        ArrowCase{"aRestoreThatFails",
                  [](TestDesktop& d) {
                      d.arrowRedrawn(OtherArrow());
                      d.restoreFails = true;
                  },
                  FirstArrow(), {"original put back"}},
        ArrowCase{"aFailedChangeWithNoneOfOursInPlace",
                  [](TestDesktop& d) { d.changeFails = true; }, OtherArrow(),
                  {"guardian: ours may be in place", "arrow put", "guardian: original",
                   "dialogs open", kWarning, "dialogs closed"}},
        ArrowCase{"aFailedChangeAfterOneMade",
                  [](TestDesktop& d) {
                      d.arrowRedrawn(OtherArrow());
                      d.changeFails = true;
                  },
                  OtherArrow(),
                  {"guardian: ours may be in place", "arrow put", "dialogs open", kWarning,
                   "dialogs closed"}},
        // A shape of another length that begins as the first arrow does is another arrow.
        ArrowCase{"theFirstArrowCut", [](TestDesktop&) {},
                  FirstArrowCut(FirstArrow().size() - 1),
                  {"guardian: ours may be in place", "arrow put"}},
        // Another MOXEL's to change; its own put back, all the same, where it is still in place.
        ArrowCase{"aChangeOnceTakenOver", [](TestDesktop& d) { d.yielded = true; }, OtherArrow(),
                  {}},
        ArrowCase{"aRestoreOnceTakenOver", [](TestDesktop& d) { d.yielded = true; }, FirstArrow(),
                  {"original put back", "guardian: original"}}),
    named_cases::ByName());

TEST(RealDesktopArrow, RestoreNowPutsTheOriginalBackAndTellsTheGuardian) {
    TestDesktop desktop;
    desktop.arrowRedrawn(OtherArrow());
    desktop.said.clear();
    desktop.restoreNow();
    EXPECT_EQ(desktop.said, (Said{"original put back", "guardian: original"}));
}

// ---- The start ----

TEST(RealDesktopStart, RunsTheProgramOnTheDesktopsArrowAndWarnsOfAMissingGuardianFirst) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no guardian" : "a guardian");
        TestDesktop desktop;
        real::StartUp start;
        start.guardianMissing = missing;
        EXPECT_EQ(real::Run(desktop, start), 0);
        Said expected = {"window shown", "window shown as its icon", "wait ended",
                         "original put back", "guardian: original"};
        if (missing)
            expected.insert(expected.begin(),
                            {"dialogs open",
                             "box WARNING: MOXEL could not start its guardian: if MOXEL is killed, "
                             "the original arrow will not come back by itself.",
                             "dialogs closed"});
        EXPECT_EQ(desktop.said, expected);
    }
}

TEST(RealDesktopStart, TheFileNamedIsDroppedOnTheIconAndApplied) {
    fixtures::TempDir dir;
    const std::string file = dir.file("start.cur", cursorart::ToCurFile(fixtures::Pattern(2)));
    TestDesktop desktop;
    real::StartUp start;
    start.file = file;
    EXPECT_EQ(real::Run(desktop, start), 0);
    EXPECT_EQ(desktop.said, (Said{"window shown", "window shown as its icon",
                                  "guardian: ours may be in place", "arrow put", "wait ended",
                                  "original put back", "guardian: original"}));
}

TEST(RealDesktopStart, APreviousInstanceIsSaidToBeThere) {
    TestDesktop desktop;
    real::StartUp start;
    start.previousInstance = true;
    EXPECT_EQ(real::Run(desktop, start), 0);
    EXPECT_EQ(desktop.said, (Said{"dialogs open", "box MoxelbrandelV1.10: Already rxists!",
                                  "dialogs closed"}));
}

// The box is shown whatever the end: nothing else would tell the user why MOXEL is gone.
TEST(RealDesktopStart, AMachineThatCannotBeModelledIsToldInABoxAndEndsWith1) {
    for (const bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "the end begun" : "no end");
        const std::vector<BYTE> broken = FirstArrowCut(3);
        layer::Machine machine;
        machine.arrowShape = broken;
        const std::string problem = layer::MachineProblem(machine);
        ASSERT_FALSE(problem.empty());
        TestDesktop desktop(broken);
        desktop.endNow = ending;
        EXPECT_EQ(real::Run(desktop, {}), 1);
        EXPECT_EQ(desktop.said, Said{"box WARNING: MOXEL cannot start: " + problem + "."});
    }
}

}  // namespace
