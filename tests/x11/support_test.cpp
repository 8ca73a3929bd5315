// The test support itself: the private server, processes, the probe, the XDND source's
// refusals and the window lookups, each shown to see what it claims to see.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>

#include <unistd.h>

#include "moxel_session.h"
#include "named_cases.h"
#include "probe.h"
#include "process.h"
#include "xdnd_source.h"
#include "xdotool.h"
#include "xserver.h"

// Last: Xlib's macros clash with names in gtest.
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include "xhandles.h"

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;

// Signal 0 delivers nothing and only asks whether the process exists. A process that has ended but
// has not been waited for still exists to kill, so ESRCH means it was reaped too. The check on pid
// keeps out 0 and -1, which would address whole sets of processes.
bool Reaped(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// ---- XServer ----

TEST(XServer, EachGetsAFreeDisplayAndEndsWhenStoppedOrDestroyed) {
    // Starts at -1, for which Reaped is false, and is filled in below so that the pid can still be
    // asked about once the second server is destroyed.
    pid_t secondPid = -1;
    {
        xtest::XServer first, second;
        ASSERT_TRUE(first.ok()) << first.error();
        ASSERT_TRUE(second.ok()) << second.error();
        const std::string& name = first.display();
        EXPECT_TRUE(name.size() > 1 && name[0] == ':' &&
                    name.find_first_not_of("0123456789", 1) == std::string::npos)
            << name;
        EXPECT_NE(first.display(), second.display());
        EXPECT_TRUE(xtest::OpenDisplay(first.display()));

        // Taken before stop, so that the check afterwards asks about the very process that was
        // running, whatever pid() gives then.
        const pid_t firstPid = first.pid();
        secondPid = second.pid();
        EXPECT_FALSE(Reaped(firstPid));
        first.stop();
        EXPECT_TRUE(Reaped(firstPid));
        EXPECT_FALSE(first.ok());
        EXPECT_TRUE(xtest::OpenDisplay(second.display())) << "the other server goes on";
    }
    EXPECT_TRUE(Reaped(secondPid));
}

// MOXEL_TEST_DISPLAYS read: FIRST-LAST or N, or nothing for any free display.
struct RangeCase {
    const char* name;
    // Null stands for a variable that is not set, as getenv reports it.
    const char* text;
    std::optional<xtest::DisplayRange> range;
    // An empty range alone is ambiguous: it is expected both for "any display" and for a text that
    // is refused. This tells the two apart, by whether an error is left.
    bool refused;
};

class TestDisplays : public testing::TestWithParam<RangeCase> {};

TEST_P(TestDisplays, AreARangeOrAnyOrRefused) {
    std::string error;
    EXPECT_EQ(xtest::ParseTestDisplays(GetParam().text, error), GetParam().range);
    EXPECT_EQ(!error.empty(), GetParam().refused) << error;
}

// The bounds are met from both sides: 59535 is taken and 59536 refused. A display's TCP port is
// 6000 plus its number, so 59535 gives 65535, the last port there is. "0000000001" is refused
// although its value, 1, would be in range.
INSTANTIATE_TEST_SUITE_P(
    Texts, TestDisplays,
    testing::Values(RangeCase{"unset", nullptr, std::nullopt, false},
                    RangeCase{"empty", "", std::nullopt, false},
                    RangeCase{"range", "100-199", xtest::DisplayRange{100, 199}, false},
                    RangeCase{"one", "42", xtest::DisplayRange{42, 42}, false},
                    RangeCase{"theLast", "59535", xtest::DisplayRange{59535, 59535}, false},
                    RangeCase{"pastTheLast", "59536", std::nullopt, true},
                    RangeCase{"backwards", "199-100", std::nullopt, true},
                    RangeCase{"notANumber", ":100", std::nullopt, true},
                    RangeCase{"openEnded", "100-", std::nullopt, true},
                    RangeCase{"negative", "-5", std::nullopt, true},
                    RangeCase{"tooLong", "0000000001", std::nullopt, true}),
    named_cases::ByName());

// MOXEL_TEST_DISPLAYS set for as long as this lives, then as it was.
class DisplaysSet {
public:
    explicit DisplaysSet(const std::string& value) {
        // Copied into a string before setenv runs, since the pointer getenv gave need not stay
        // valid once the variable is changed.
        if (const char* before = std::getenv("MOXEL_TEST_DISPLAYS")) before_ = before;
        ::setenv("MOXEL_TEST_DISPLAYS", value.c_str(), 1);
    }
    ~DisplaysSet() {
        if (before_) ::setenv("MOXEL_TEST_DISPLAYS", before_->c_str(), 1);
        else ::unsetenv("MOXEL_TEST_DISPLAYS");
    }
    DisplaysSet(const DisplaysSet&) = delete;
    DisplaysSet& operator=(const DisplaysSet&) = delete;

private:
    // Empty when the variable was not set, which differs from set to an empty text: the destructor
    // then unsets it instead of leaving it empty.
    std::optional<std::string> before_;
};

// Two displays in a row that no server has, far above what servers usually take; 0 when none are
// found.
int TwoFreeDisplays() {
    // The process id picks the first pair, so that test processes running side by side tend to
    // look in different places. Pid 12345 gives 5000 + 345 * 2 = 5690, the pair 5690 and 5691.
    // Steps of two keep the pairs from overlapping. The numbers are looked at, not reserved.
    for (int n = 5000 + static_cast<int>(::getpid() % 1000) * 2; n < 7000; n += 2)
        if (!xtest::DisplayInUse(n) && !xtest::DisplayInUse(n + 1)) return n;
    return 0;
}

TEST(XServer, TakesOnlyTheDisplaysItIsGivenAndOneAnotherHasNot) {
    const int n = TwoFreeDisplays();
    ASSERT_NE(n, 0) << "no two free displays";
    const std::string first = ":" + std::to_string(n), second = ":" + std::to_string(n + 1);
    // Declared outside the block, so that this server outlives the setting it was made under and
    // keeps its display taken for the two blocks that follow.
    std::unique_ptr<xtest::XServer> alone;
    {
        DisplaysSet displays(std::to_string(n));
        alone = std::make_unique<xtest::XServer>();
    }
    ASSERT_TRUE(alone->ok()) << alone->error();
    EXPECT_EQ(alone->display(), first);
    {
        // The first number is taken: the second server goes on to the next.
        DisplaysSet displays(std::to_string(n) + "-" + std::to_string(n + 1));
        xtest::XServer next;
        ASSERT_TRUE(next.ok()) << next.error();
        EXPECT_EQ(next.display(), second);
    }
    {
        DisplaysSet displays(std::to_string(n));
        // The first server still holds the one number allowed, so this constructor gives up only
        // after the 10 s its error names; this block accounts for most of the test's time.
        xtest::XServer none;
        EXPECT_FALSE(none.ok());
        EXPECT_EQ(none.error(), "no display of MOXEL_TEST_DISPLAYS=" + std::to_string(n) +
                                    " was free within 10 s: another server had each one tried");
    }
    {
        DisplaysSet displays("a few");
        xtest::XServer refused;
        EXPECT_FALSE(refused.ok());
        EXPECT_NE(refused.error().find("MOXEL_TEST_DISPLAYS is \"a few\""), std::string::npos)
            << refused.error();
    }
    // The attempts above to take the same number must not have disturbed the server that holds it.
    EXPECT_TRUE(xtest::OpenDisplay(first)) << "the first server goes on";
}

// ---- Process ----

struct StatusCase {
    const char* name;
    std::vector<std::string> argv;
    int status;
};


class ProcessStatus : public testing::TestWithParam<StatusCase> {};

// Both ways of starting one: forked, with a death signal, and as a desktop starts it.
const std::vector<std::pair<const char*, xtest::ProcessOptions>> kStarts = {
    {"forked", {}}, {"as a desktop starts it", xtest::AsADesktopStartsIt()}};

TEST_P(ProcessStatus, IsTheExitCodeOr128PlusTheSignal) {
    for (const auto& [how, options] : kStarts) {
        SCOPED_TRACE(how);
        xtest::Process process(GetParam().argv, {}, options);
        ASSERT_TRUE(process.started()) << process.error();
        // A started process has a descriptor for its end, however it was started.
        EXPECT_GE(process.endFd(), 0);
        EXPECT_EQ(process.wait(10s), GetParam().status);
        EXPECT_FALSE(process.running());
        // Once the process is reaped the kernel may give its number to another, so a signal sent
        // by number could reach a stranger.
        EXPECT_FALSE(process.signal(SIGTERM)) << "a reaped process takes no signal";
    }
}

// In the last two, $$ is the shell's own pid, so the shell ends itself by the signal: SIGTERM is
// 15 and gives 143, SIGABRT is 6 and gives 134.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessStatus,
    testing::Values(StatusCase{"exit0", {"sh", "-c", "exit 0"}, 0},
                    StatusCase{"exit3", {"sh", "-c", "exit 3"}, 3},
                    StatusCase{"exit255", {"sh", "-c", "exit 255"}, 255},
                    StatusCase{"killedByTerm", {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
                    StatusCase{"abort", {"sh", "-c", "kill -ABRT $$"}, 128 + SIGABRT}),
    named_cases::ByName());

TEST(Process, RunsUntilSignalledAndIsKilledAtDestruction) {
    pid_t pid = -1;
    {
        xtest::Process sleeper({"sleep", "30"});
        ASSERT_TRUE(sleeper.started()) << sleeper.error();
        // A wait of no length is a plain look: no status means that the process has not ended.
        EXPECT_EQ(sleeper.wait(0ms), std::nullopt);
        EXPECT_TRUE(sleeper.running());
        EXPECT_TRUE(sleeper.signal(SIGINT));
        EXPECT_EQ(sleeper.wait(10s), 128 + SIGINT);
    }
    {
        // This one is not signalled by the test. Leaving the block has to kill and reap it, well
        // before its 30 seconds are over.
        xtest::Process sleeper({"sleep", "30"});
        ASSERT_TRUE(sleeper.started());
        pid = sleeper.pid();
        EXPECT_FALSE(Reaped(pid));
    }
    EXPECT_TRUE(Reaped(pid));
}

TEST(Process, HasItsOwnEnvironmentAndItsOutputIsCaptured) {
    ::setenv("XTEST_REMOVED", "present", 1);
    ::setenv("XTEST_REPLACED", "ours", 1);
    // The form ${NAME-unset}, without a colon, gives "unset" only for a variable that does not
    // exist. One that was merely emptied would print nothing, so the test tells removal from
    // emptying.
    const std::vector<std::string> script{
        "sh", "-c", "echo \"${XTEST_REMOVED-unset} $XTEST_REPLACED $XTEST_ADDED\"; echo err >&2"};
    // A bare name takes the variable out of the program's environment; NAME=value replaces or adds
    // it.
    const std::vector<std::string> env{"XTEST_REMOVED", "XTEST_REPLACED=theirs", "XTEST_ADDED=new"};

    // The death signal chooses the way of starting: with SIGKILL the process is forked, with 0 it
    // is started as a desktop does. All three kinds of output are checked for both.
    for (const int deathSignal : {SIGKILL, 0}) {
        SCOPED_TRACE(deathSignal == 0 ? "as a desktop starts it" : "forked");
        xtest::Process combined(script, env, {.deathSignal = deathSignal});
        ASSERT_EQ(combined.wait(10s), 0);
        EXPECT_EQ(combined.output(), "unset theirs new\nerr\n");

        xtest::Process separate(script, env,
                                {.output = xtest::Output::Separate, .deathSignal = deathSignal});
        ASSERT_EQ(separate.wait(10s), 0);
        EXPECT_EQ(separate.output(), "unset theirs new\n");
        EXPECT_EQ(separate.errorOutput(), "err\n");

        xtest::Process discarded(script, env,
                                 {.output = xtest::Output::Discarded, .deathSignal = deathSignal});
        ASSERT_EQ(discarded.wait(10s), 0);
        EXPECT_EQ(discarded.output(), "");
    }
    EXPECT_STREQ(std::getenv("XTEST_REPLACED"), "ours") << "our own environment is left alone";
}

// What it is given beyond its output, either way it starts: the descriptors named, its own process
// group when asked, and every signal as a new process has it.
TEST(Process, KeepsTheDescriptorsItIsGivenAndLeadsAGroupWhenAsked) {
    // Both ends would close at exec by their flag, so the script can write to one only if naming
    // it in inherit keeps it open in the program.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Closes both ends however the test returns, a failed ASSERT included.
    struct Closed {
        int (&ends)[2];
        ~Closed() {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    } closed{ends};
    // Blocked and ignored here: the program must see neither.
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // The signal mask and ignored signals both pass through fork and exec, so without a reset in
    // the child these settings would show in the masks the script prints.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR2, &ignore, &was);
    // Writes to the inherited descriptor, then prints the group's number without its padding, then
    // the two masks. /proc/self there is grep's own entry, whose mask and ignored signals come
    // from the shell. The && makes a failed step show in the exit status, apart from ps, whose
    // status the pipe hides.
    const std::string script =
        "echo kept >&" + std::to_string(ends[1]) +
        " && ps -o pgid= -p $$ | tr -d ' ' && grep -E '^Sig(Blk|Ign):' /proc/self/status";
    for (const auto& [how, options] : kStarts) {
        SCOPED_TRACE(how);
        xtest::ProcessOptions given = options;
        given.output = xtest::Output::Combined;
        given.inherit = {ends[1]};
        given.ownGroup = true;
        xtest::Process process({"sh", "-c", script}, {}, given);
        ASSERT_TRUE(process.started()) << process.error();
        ASSERT_EQ(process.wait(10s), 0) << process.output();
        char kept[8] = {};
        // Five bytes are "kept\n", and the last byte of the zeroed buffer stays free as its
        // terminator. This test still holds the write end, so an empty pipe would block the read;
        // the status checked above shows that the echo succeeded first.
        EXPECT_EQ(::read(ends[0], kept, sizeof kept - 1), 5);
        EXPECT_STREQ(kept, "kept\n");
        std::istringstream said(process.output());
        pid_t group = 0;
        std::string blockedLabel, ignoredLabel, blockedMask, ignoredMask;
        said >> group >> blockedLabel >> blockedMask >> ignoredLabel >> ignoredMask;
        // The leader of a process group gives the group its own pid as number.
        EXPECT_EQ(group, process.pid()) << process.output();
        EXPECT_EQ(blockedLabel + ignoredLabel, "SigBlk:SigIgn:") << process.output();
        // The masks are hexadecimal with signal n at bit n - 1, so signals 32 and 33 are bits 31
        // and 32. A blocked SIGUSR1, 10 on common Linux machines, would show here as 200.
        EXPECT_EQ(std::stoull(blockedMask, nullptr, 16), 0u) << process.output();
        // But for the C library's own two (32 and 33), which posix_spawn leaves ignored.
        constexpr unsigned long long kLibraryOwn = (1ULL << 31) | (1ULL << 32);
        EXPECT_EQ(std::stoull(ignoredMask, nullptr, 16) & ~kLibraryOwn, 0u) << process.output();
    }
    ::sigaction(SIGUSR2, &was, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// ---- Clients: a wait on clients stops at once when one dies ----

TEST(Clients, AClientThatEndsUnaskedFailsTheWaitAtOnceSayingSoOnce) {
    xtest::Process client({"sh", "-c", "echo going; exit 3"});
    ASSERT_TRUE(client.started()) << client.error();
    xtest::Clients clients;
    clients.watch(client, "the client");
    const std::string says = "the client (process " + std::to_string(client.pid()) +
                             ") ended with status 3 while the test waited on it; it said:\ngoing\n";
    const auto start = std::chrono::steady_clock::now();
    // Starts true, so that the check below fails unless a wait really set it to false.
    bool held = true;
    // This passes only if exactly one failure with the text is raised inside. Two waits run there,
    // the second because the first returned false, so it also proves that the second adds no
    // failure of its own.
    EXPECT_NONFATAL_FAILURE(
        {
            held = xtest::Eventually([] { return false; }, 60s, clients);
            held = held || xtest::Eventually([] { return false; }, 60s, clients);
        },
        says);
    EXPECT_FALSE(held);
    // Half of one wait's bound: ample for a slow machine, yet short enough to show that the wait
    // did not run out its 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the wait ran on";
    EXPECT_FALSE(clients.allLive()) << "told once, it still stops every wait";
}

// Ended by the test itself: signalled, waited for or destroyed, it stops no wait; stopped, it
// still counts as running.
TEST(Clients, AClientTheTestEndsStopsNoWait) {
    xtest::Clients clients;
    xtest::Process signalled({"sleep", "30"}), waited({"sh", "-c", "exit 0"}), stopped({"sleep", "30"});
    auto destroyed = std::make_unique<xtest::Process>(std::vector<std::string>{"sleep", "30"});
    for (xtest::Process* p : {&signalled, &waited, &stopped, destroyed.get()}) {
        ASSERT_TRUE(p->started()) << p->error();
        clients.watch(*p, "a client");
    }
    ASSERT_TRUE(signalled.signal(SIGTERM));
    EXPECT_EQ(signalled.wait(10s), 128 + SIGTERM);
    // This client may have ended long before. Waiting for it is what makes its end one the test
    // asked for, so it has to come before allLive is looked at.
    EXPECT_EQ(waited.wait(10s), 0);
    ASSERT_TRUE(stopped.signal(SIGSTOP));
    // Destroyed while still watched: the clients must not go on to use the process object that is
    // gone.
    destroyed.reset();
    EXPECT_TRUE(clients.allLive());
    int calls = 0;
    // The condition holds only at its third call, so the wait cannot succeed at its first look and
    // has to go on with all four clients watched.
    EXPECT_TRUE(xtest::Eventually([&] { return ++calls == 3; }, 60s, clients));
    stopped.signal(SIGCONT);
}

// The session's own waits watch moxel: one that ends as it starts fails the wait for its icon
// at once.
TEST(Clients, TheSessionsWaitForTheIconStopsWhenMoxelEnds) {
    xtest::MoxelSession session;
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    // The program false exits at once with status 1 and shows no window, standing in for a moxel
    // that ends as it starts.
    auto moxel = session.startMoxelProgram("false");
    ASSERT_TRUE(moxel->started()) << moxel->error();
    const auto start = std::chrono::steady_clock::now();
    // Not 0 at first, so that the 0 expected below must come from waitForIcon.
    unsigned long icon = 1;
    EXPECT_NONFATAL_FAILURE(icon = session.waitForIcon(60s), "moxel (process ");
    EXPECT_EQ(icon, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the wait ran on";
}

TEST(Process, AProgramThatCannotRunIsNotStarted) {
    // A program that cannot be run is known as soon as the constructor returns, with its name in
    // the error, rather than showing later as an exit status.
    xtest::Process missing({"xtest-no-such-program"});
    EXPECT_FALSE(missing.started());
    EXPECT_NE(missing.error().find("xtest-no-such-program"), std::string::npos) << missing.error();
    EXPECT_FALSE(missing.running());
    EXPECT_EQ(missing.wait(0ms), std::nullopt);
}

// ---- FileUri ----

TEST(FileUri, EncodesAllButUnreservedBytesAndSlashes) {
    // Encoding works byte by byte, with capital hex digits: é is C3 A9 in UTF-8 and becomes
    // %C3%A9, and FF, valid in no UTF-8 text, passes as %FF. A percent sign becomes %25, so that a
    // name containing one is not decoded into another. The j and the slash after the escapes
    // matter, as a hex digit there would be read into the escape.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/data/a b%c.cur", "file:///data/a%20b%25c.cur"},
        {"/data/#1?x", "file:///data/%231%3Fx"},
        {"/d\xC3\xA9j\xC3\xA0/\xFF", "file:///d%C3%A9j%C3%A0/%FF"},
        {"/Az-09._~/", "file:///Az-09._~/"},
        {"/a+b=c&d;e", "file:///a%2Bb%3Dc%26d%3Be"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(xtest::FileUri(path), uri) << path;
}

// ---- ToArt ----

TEST(ToArt, MapsOpaqueBlackWhiteAndTransparentAndNothingElse) {
    // The pixels go row by row: black, white, transparent make "#O." and the next three ".#O". The
    // hot spot's two numbers differ, so swapping them would show.
    xtest::CursorImage image{.width = 3, .height = 2, .xhot = 2, .yhot = 1,
                             .argb = {0xFF000000, 0xFFFFFFFF, 0x00000000,
                                      0x00000000, 0xFF000000, 0xFFFFFFFF},
                             .name = ""};
    EXPECT_EQ(xtest::ToArt(image), (cursorart::Art{{"#O.", ".#O"}, 2, 1}));

    // Half-transparent black, opaque grey, and white one step short of opaque: near misses have to
    // be refused, not rounded. Such an image is described by a hash of its pixels instead.
    for (std::uint32_t pixel : {0x80000000u, 0xFF808080u, 0xFEFFFFFFu}) {
        xtest::CursorImage other = image;
        other.argb[1] = pixel;
        EXPECT_EQ(xtest::ToArt(other), std::nullopt) << std::hex << pixel;
        EXPECT_NE(xtest::Describe(other).find("argb fnv1a"), std::string::npos);
    }
    // Five pixels are left where 3 x 2 needs six, so the size must be checked before the pixels
    // are read.
    image.argb.pop_back();
    EXPECT_EQ(xtest::ToArt(image), std::nullopt) << "fewer pixels than its size";
}

// ---- Probe ----

class OnServer : public testing::Test {
protected:
    // Xcursor takes theme and size from the environment, and programs started later inherit them.
    // They match the "Adwaita" and 24 that the tests give ThemeImage.
    static void SetUpTestSuite() {
        ::setenv("XCURSOR_THEME", "Adwaita", 1);
        ::setenv("XCURSOR_SIZE", "24", 1);
    }
    void SetUp() override { ASSERT_TRUE(server.ok()) << server.error(); }
    // gtest makes a new fixture object for each test, so each has a server of its own and no
    // cursor changed by one is seen by the next.
    xtest::XServer server;
};

struct LoadCase {
    const char* name;
    std::string cursorName;
    bool fontCursor;
    std::string themeName;  // the theme's image it must show, and the name the server has for it
};


class ProbeLoads : public OnServer, public testing::WithParamInterface<LoadCase> {};

TEST_P(ProbeLoads, TheThemeCursorByItsName) {
    const LoadCase& c = GetParam();
    auto expected = xtest::ThemeImage(c.themeName, "Adwaita", 24);
    ASSERT_TRUE(expected) << "Adwaita has no " << c.themeName;
    xtest::Probe probe(server.display(), c.cursorName, c.fontCursor);
    ASSERT_TRUE(probe.ok()) << probe.error();
    auto seen = probe.read();
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, *expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeLoads,
                         testing::Values(LoadCase{"left_ptr", "left_ptr", false, "left_ptr"},
                                         LoadCase{"default", "default", false, "default"},
                                         LoadCase{"fontCursor", "", true, "left_ptr"}),
                         named_cases::ByName());

// 32 x 32: black below the diagonal, white on it, transparent above.
cursorart::Art DiagonalArt() {
    cursorart::Art art{{}, 1, 2};
    for (int y = 0; y < 32; ++y) {
        std::string row;
        // Row 2, for example, is "##O" followed by 29 dots. The picture is not symmetric, so one
        // that is mirrored or transposed does not pass.
        for (int x = 0; x < 32; ++x) row += x < y ? '#' : x == y ? 'O' : '.';
        art.rows.push_back(row);
    }
    return art;
}

TEST_F(OnServer, TheProbeSeesTheArrowChangedByNameFromAnotherClient) {
    xtest::Probe probe(server.display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    const cursorart::Art art = DiagonalArt();

    // A connection of its own makes this a different client from the probe, which is what changing
    // a cursor by name has to reach across.
    xtest::DisplayPtr other = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(other);
    x11::XcursorImageHandle image(XcursorImageCreate(32, 32));
    image->xhot = static_cast<XcursorDim>(art.hotX);
    image->yhot = static_cast<XcursorDim>(art.hotY);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char c = art.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // The reverse of ToArt's mapping, with pixels stored row after row: row y starts at y
            // * 32.
            image->pixels[y * 32 + x] = c == '#' ? 0xFF000000 : c == 'O' ? 0xFFFFFFFF : 0;
        }
    Cursor cursor = XcursorImageLoadCursor(other.get(), image.get());
    XFixesChangeCursorByName(other.get(), cursor, "left_ptr");
    // Xlib buffers requests; this sends them and waits until the server has handled them.
    XSync(other.get(), False);

    auto seen = probe.readUntil([&](const xtest::CursorImage& i) { return xtest::ToArt(i) == art; },
                                5s);
    EXPECT_TRUE(seen && xtest::ToArt(*seen) == art) << xtest::Describe(seen);
}

// ---- Window lookups and xdotool ----

TEST_F(OnServer, WindowsAreFoundByTheirExactName) {
    xtest::Probe probe(server.display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    EXPECT_EQ(xtest::WaitForWindow(server.display(), "xtest probe", 5s), probe.window());
    // A name that is only the beginning of the window's must not match, nor one in other case. The
    // window is already there, so a short wait is enough.
    EXPECT_EQ(xtest::WaitForWindow(server.display(), "xtest prob", 100ms), 0u);
    EXPECT_EQ(xtest::WaitForWindow(server.display(), "XTEST PROBE", 100ms), 0u);

    auto name = xtest::Xdotool(server.display(), {"getwindowname", std::to_string(probe.window())});
    EXPECT_EQ(name.status, 0) << name.err;
    EXPECT_EQ(name.out, "xtest probe\n");
    auto bad = xtest::Xdotool(server.display(), {"no-such-command"});
    EXPECT_NE(bad.status, 0);
    EXPECT_FALSE(bad.err.empty());
}

// ---- The XDND source's refusals, and xdnd-drop's ----

std::string Hex(unsigned long window) {
    // "0x", at most 16 digits and the terminator take 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// A window that is no XDND target, and the id of one that is gone.
class Targets : public OnServer {
protected:
    void SetUp() override {
        OnServer::SetUp();
        dpy = xtest::OpenDisplay(server.display());
        ASSERT_TRUE(dpy);
        const Window root = DefaultRootWindow(dpy.get());
        plain = XCreateSimpleWindow(dpy.get(), root, 10, 10, 50, 50, 0, 0, 0);
        // Made and destroyed at once, so that the id is one the server really gave out and now has
        // no window for.
        gone = XCreateSimpleWindow(dpy.get(), root, 10, 10, 50, 50, 0, 0, 0);
        XDestroyWindow(dpy.get(), gone);
        // The drops come over another connection, which must find the first window there and the
        // second gone.
        XSync(dpy.get(), False);
    }
    // Kept for the whole test, because the server destroys a client's windows when its connection
    // closes.
    xtest::DisplayPtr dpy;
    Window plain = 0, gone = 0;
};

TEST_F(Targets, ADropOnAWindowThatCannotTakeItFailsAndSaysWhy) {
    const std::vector<std::string> uris{xtest::FileUri("/data/a.cur")};
    std::string error;

    EXPECT_FALSE(xtest::DropUris(server.display(), plain, uris, error));
    EXPECT_EQ(error, "window " + Hex(plain) + " is not XdndAware");

    EXPECT_FALSE(xtest::DropUris(server.display(), gone, uris, error));
    EXPECT_EQ(error, "no window " + Hex(gone));

    // Aware, but nobody answers.
    const long version = 5;
    // Xlib takes data of format 32 as an array of long, even where long has 64 bits, hence the
    // type of version. The property announces XDND version 5, but nothing here answers the
    // messages that follow.
    XChangeProperty(dpy.get(), plain, XInternAtom(dpy.get(), "XdndAware", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    XSync(dpy.get(), False);
    EXPECT_FALSE(xtest::DropUris(server.display(), plain, uris, error, 300ms));
    EXPECT_EQ(error, "no XdndStatus from window " + Hex(plain) + " within 300 ms");
}

TEST_F(Targets, XdndDropExitsWithTwoOnBadUsageAndOneWithAMessageOnFailure) {
    const std::string d = server.display();
    const std::string usage = "usage: xdnd-drop DISPLAY WINDOW FILE...\n";
    // A malformed window id counts as bad usage: no digits after 0x, letters after the number, or
    // 0. Ids are taken in decimal as well as hex, while the messages give them in hex.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{}, 2, usage},
        {{d, Hex(plain)}, 2, usage},
        {{d, "0x", "a.cur"}, 2, usage},
        {{d, "12abc", "a.cur"}, 2, usage},
        {{d, "0", "a.cur"}, 2, usage},
        {{d, Hex(plain), "a.cur"}, 1, "xdnd-drop: window " + Hex(plain) + " is not XdndAware\n"},
        {{d, std::to_string(gone), "a.cur"}, 1, "xdnd-drop: no window " + Hex(gone) + "\n"},
        {{":9999", Hex(plain), "a.cur"}, 1, "xdnd-drop: cannot open display :9999\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{XDND_DROP};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Kept separate, so that the comparison below sees the error stream alone.
        xtest::Process tool(argv, {}, {.output = xtest::Output::Separate});
        EXPECT_EQ(tool.wait(10s), c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(tool.errorOutput(), c.err) << testing::PrintToString(c.args);
    }
}

}  // namespace
