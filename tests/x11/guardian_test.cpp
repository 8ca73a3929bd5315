// The guardian: MOXEL's part is played by a forked child that starts it, changes the arrow and
// ends; the probe, an unrelated client, shows whether the theme's arrow came back.

// Before Xlib, whose None macro would clash with gtest's own None.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include "arrow_replace.h"
#include "cursorart.h"
#include "guardian.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "probe.h"
#include "process.h"
#include "server_process.h"
#include "xerror_trap.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;
using namespace std::chrono_literals;

constexpr auto kBound = 10s;

// What MOXEL does, in order, before it ends; and what may happen to its guardian meanwhile.
enum class Step {
    Apply,
    Changed,
    Original,
    Restore,
    Drop,
    StopGuardian,  // SIGSTOP, and seen stopped
    Flood,         // kFloodWords words, changed and original in turn, changed last
    TellServer,    // the guardian told the server the arrow is on, as moxel tells it
};

// Far more than any channel between two processes holds unread.
constexpr int kFloodWords = 100000;

enum class End {
    Killed,  // SIGKILL once the test says so
    Exits,   // a clean exit
};

// What the stand-in tells of itself beyond the steps.
struct Told {
    // The window that owns the display's instance selection for it, if any.
    unsigned long instance = 0;
    // The name its guardian is given, when not the display's: the name, once the server has
    // ended, of another that took its number.
    std::string guardianDisplay;
};

// The stand-in for MOXEL: a forked child that starts the guardian, sends us its pid and a byte per
// step ('+' done, '-' not), waits for our word and ends as told. It asserts nothing itself.
class StandIn {
public:
    StandIn(const std::string& display, const std::vector<Step>& steps, End end,
            const Told& told = {}) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            Play(display, told.guardianDisplay.empty() ? display : told.guardianDisplay, steps,
                 end, told.instance, up[1], down[0]);
        }
        ::close(up[1]);
        ::close(down[0]);
        up_ = up[0];
        down_ = down[1];
        if (pid_ < 0) return;
        ReadAll(&guardian_, sizeof guardian_);
        results_.resize(steps.size(), '?');
        ReadAll(results_.data(), results_.size());
    }
    ~StandIn() {
        if (up_ >= 0) ::close(up_);
        if (down_ >= 0) ::close(down_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t guardian() const { return guardian_; }
    const std::string& results() const { return results_; }

    // Lets it end, and waits until it has.
    std::optional<int> end() {
        char go = 'g';
        if (::write(down_, &go, 1) != 1) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
        status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return status_;
    }

private:
    [[noreturn]] static void Play(const std::string& display, const std::string& guardianDisplay,
                                  const std::vector<Step>& steps, End end, unsigned long instance,
                                  int up, int down) {
        std::unique_ptr<x11::Guardian> guardian = x11::Guardian::Start(guardianDisplay);
        const pid_t pid = guardian ? guardian->pid() : -1;
        [[maybe_unused]] ssize_t n = ::write(up, &pid, sizeof pid);
        if (!guardian) std::_Exit(2);
        x11::ArrowReplacer replacer(display);
        if (instance != 0) {
            guardian->instanceIs(instance);
            replacer.setInstance(instance);
        }
        for (Step step : steps) {
            bool done = true;
            switch (step) {
                case Step::Apply:
                    done = replacer.apply(cursorart::ToShape(xtest::RingArt())) == x11::ArrowChange::Made;
                    break;
                case Step::Changed: guardian->arrowChanged(); break;
                case Step::Original: guardian->arrowOriginal(); break;
                case Step::Restore:
                    done = replacer.restoreOriginal() == x11::ArrowChange::Made;
                    break;
                case Step::Drop: guardian.reset(); break;
                case Step::StopGuardian: {
                    int status = 0;
                    done = ::kill(pid, SIGSTOP) == 0 && ::waitpid(pid, &status, WUNTRACED) == pid &&
                           WIFSTOPPED(status);
                    break;
                }
                case Step::Flood:
                    for (int i = 0; i < kFloodWords; ++i) {
                        if (i % 2 == 0)
                            guardian->arrowOriginal();
                        else
                            guardian->arrowChanged();
                    }
                    break;
                case Step::TellServer: {
                    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
                    const auto server = dpy ? x11::ServerOf(ConnectionNumber(dpy.get())) : std::nullopt;
                    if (server) guardian->serverIs(*server);
                    done = server.has_value();
                    break;
                }
            }
            const char result = done ? '+' : '-';
            n = ::write(up, &result, 1);
        }
        char go;
        n = ::read(down, &go, 1);
        if (end == End::Killed) ::kill(::getpid(), SIGKILL);
        guardian.reset();
        std::_Exit(0);
    }

    // Within kBound: a stand-in held up by its guardian fails the test rather than hanging it.
    void ReadAll(void* data, std::size_t size) {
        auto* bytes = static_cast<char*>(data);
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{up_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) return;
            const ssize_t n = ::read(up_, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    pid_t pid_ = -1;
    pid_t guardian_ = -1;
    int up_ = -1, down_ = -1;
    std::string results_;
    std::optional<int> status_;
};

std::string Comm(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Where each of its descriptors leads.
std::vector<std::string> Descriptors(pid_t pid) {
    std::vector<std::string> where;
    std::error_code error;
    const std::filesystem::path dir = "/proc/" + std::to_string(pid) + "/fd";
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        numbers.insert(std::stoi(entry.path().filename().string()));
    for (int fd : numbers) {
        std::string target =
            std::filesystem::read_symlink(dir / std::to_string(fd), error).string();
        where.push_back(std::to_string(fd) + " " + target.substr(0, target.find(':')));
    }
    return where;
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class GuardianOnServer : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XCURSOR_THEME", "Adwaita", 1);
        ::setenv("XCURSOR_SIZE", "24", 1);
        // The guardian outlives the stand-in; as its heir we can reap it and see how it ended.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        server_ = std::make_unique<xtest::XServer>();
        ASSERT_TRUE(server_->ok()) << server_->error();
        probe_ = std::make_unique<xtest::Probe>(display());
        ASSERT_TRUE(probe_->ok()) << probe_->error();
        original_ = probe_->read();
        ASSERT_TRUE(original_);
    }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    const std::string& display() const { return server_->display(); }

    // Its status once it has ended (-1 when someone else reaped it first); nothing in time.
    static std::optional<int> GuardianEnds(pid_t pid, std::chrono::milliseconds bound = kBound) {
        std::optional<int> status;
        WaitFor(
            [&] {
                int raw = 0;
                const pid_t got = ::waitpid(pid, &raw, WNOHANG);
                if (got == pid) status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
                if (got < 0 && errno == ECHILD) status = -1;
                return status.has_value();
            },
            bound);
        return status;
    }

    bool ShowsOriginal(const xtest::CursorImage& image) const { return image == *original_; }

    std::unique_ptr<xtest::XServer> server_;
    std::unique_ptr<xtest::Probe> probe_;
    std::optional<xtest::CursorImage> original_;
};

TEST_F(GuardianOnServer, RestoresWhenMoxelIsKilledWithItsArrowInPlace) {
    StandIn moxel(display(), {Step::Apply, Step::Changed}, End::Killed);
    ASSERT_EQ(moxel.results(), "++");
    const pid_t guardian = moxel.guardian();
    ASSERT_GT(guardian, 0);
    auto seen = probe_->readUntil(xtest::ShowsRing, kBound);
    ASSERT_TRUE(seen && xtest::ShowsRing(*seen)) << xtest::Describe(seen);

    // Named apart from MOXEL, holding nothing but its end of the channel and MOXEL's standard
    // error (the stand-in's is this process's), deaf to the terminal.
    EXPECT_TRUE(WaitFor([&] { return Comm(guardian) == "moxel-guardian"; }, kBound))
        << Comm(guardian);
    const std::vector<std::string> ours = Descriptors(::getpid());
    ASSERT_GT(ours.size(), 2u);
    ASSERT_EQ(ours[2].substr(0, 2), "2 ");
    const std::vector<std::string> alone = {"0 /dev/null", "1 /dev/null", ours[2], "3 socket"};
    EXPECT_TRUE(WaitFor([&] { return Descriptors(guardian) == alone; }, kBound))
        << testing::PrintToString(Descriptors(guardian));
    for (int sig : {SIGINT, SIGHUP, SIGPIPE}) ASSERT_EQ(::kill(guardian, sig), 0);

    EXPECT_EQ(moxel.end(), 128 + SIGKILL);
    auto restored =
        probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
    EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
    EXPECT_EQ(GuardianEnds(guardian), 0);
}

TEST_F(GuardianOnServer, LeavesTheArrowAloneWhenToldItWasPutBack) {
    StandIn moxel(display(), {Step::Apply, Step::Changed, Step::Original}, End::Killed);
    ASSERT_EQ(moxel.results(), "+++");
    ASSERT_TRUE(probe_->readUntil(xtest::ShowsRing, kBound));
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
    ASSERT_TRUE(dpy);
    const Window generation = x11::RetainedGeneration(dpy.get());
    ASSERT_NE(generation, None);

    EXPECT_EQ(moxel.end(), 128 + SIGKILL);
    EXPECT_EQ(GuardianEnds(moxel.guardian()), 0);
    auto seen = probe_->read();
    EXPECT_TRUE(seen && xtest::ShowsRing(*seen)) << xtest::Describe(seen);
    EXPECT_EQ(x11::RetainedGeneration(dpy.get()), generation) << "no new generation";
}

// Another client marks a third's window as a generation and names it on the root, as anyone can:
// the guardian puts the theme's arrow back all the same, and that client goes on.
TEST_F(GuardianOnServer, NeverEndsAClientWhoseWindowAnotherMarkedAsAGeneration) {
    StandIn moxel(display(), {Step::Apply, Step::Changed}, End::Killed);
    ASSERT_EQ(moxel.results(), "++");
    ASSERT_TRUE(probe_->readUntil(xtest::ShowsRing, kBound));
    // Were it ended, this test should fail, not end the whole run as Xlib would.
    xtest::IoErrorsReturn ioErrors;
    xtest::DisplayPtr bystander = xtest::OpenDisplay(display());
    ASSERT_TRUE(bystander);
    XSetIOErrorExitHandler(bystander.get(), [](Display*, void*) {}, nullptr);
    const Window window = XCreateSimpleWindow(bystander.get(), DefaultRootWindow(bystander.get()),
                                              0, 0, 1, 1, 0, 0, 0);
    XSync(bystander.get(), False);
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
    ASSERT_TRUE(dpy);
    ASSERT_TRUE(xtest::ForgeGeneration(dpy.get(), window));

    EXPECT_EQ(moxel.end(), 128 + SIGKILL);
    EXPECT_EQ(GuardianEnds(moxel.guardian()), 0);
    auto restored =
        probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
    EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
    x11::ErrorTrap trap(dpy.get());
    XWindowAttributes attributes;
    EXPECT_TRUE(XGetWindowAttributes(dpy.get(), window, &attributes) && !trap.failed())
        << "the guardian ended the bystander";
}

// MOXEL killed before the server has seen its connection close: its window still owns the
// instance selection, and its arrow is that of the instance. The guardian, told the window, takes
// that arrow for its MOXEL's and puts the original back; told the server too, as moxel tells it,
// it passes both on.
struct InstanceCase {
    const char* name;
    std::vector<Step> steps;
};

class ItsInstance : public GuardianOnServer, public testing::WithParamInterface<InstanceCase> {};

TEST_P(ItsInstance, RestoresTheArrowOfItsMoxelWhoseWindowStillOwnsTheSelection) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
    ASSERT_TRUE(dpy);
    // The stand-in's window, kept by this test: it owns the selection after the stand-in's end.
    const Window window = XCreateSimpleWindow(dpy.get(), DefaultRootWindow(dpy.get()), 0, 0, 1, 1,
                                              0, 0, 0);
    const unsigned long id = window;
    XChangeProperty(dpy.get(), window, XInternAtom(dpy.get(), "_MOXEL_INSTANCE", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id),
                    1);
    XSetSelectionOwner(dpy.get(), XInternAtom(dpy.get(), "_MOXEL_INSTANCE_S0", False), window,
                       CurrentTime);
    XSync(dpy.get(), False);

    const std::vector<Step>& steps = GetParam().steps;
    StandIn moxel(display(), steps, End::Killed, {.instance = window, .guardianDisplay = {}});
    ASSERT_EQ(moxel.results(), std::string(steps.size(), '+'));
    ASSERT_TRUE(probe_->readUntil(xtest::ShowsRing, kBound));
    EXPECT_EQ(moxel.end(), 128 + SIGKILL);
    EXPECT_EQ(GuardianEnds(moxel.guardian()), 0);
    auto restored =
        probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
    EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItsInstance,
    testing::Values(InstanceCase{"alone", {Step::Apply, Step::Changed}},
                    InstanceCase{"withItsServer", {Step::Apply, Step::TellServer, Step::Changed}}),
    named_cases::ByName());

TEST_F(GuardianOnServer, RestoresWhenMoxelExitsWithItsArrowInPlace) {
    StandIn moxel(display(), {Step::Apply, Step::Changed}, End::Exits);
    ASSERT_EQ(moxel.results(), "++");
    ASSERT_TRUE(probe_->readUntil(xtest::ShowsRing, kBound));
    EXPECT_EQ(moxel.end(), 0);
    auto restored =
        probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
    EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
    EXPECT_EQ(GuardianEnds(moxel.guardian()), 0);
}

TEST_F(GuardianOnServer, EndsWithACleanExitAfterTheOriginalIsBack) {
    StandIn moxel(display(),
                  {Step::Apply, Step::Changed, Step::Restore, Step::Original, Step::Drop},
                  End::Exits);
    ASSERT_EQ(moxel.results(), "+++++");
    const pid_t guardian = moxel.guardian();
    EXPECT_EQ(moxel.end(), 0);
    const std::optional<int> ended = GuardianEnds(guardian);
    ASSERT_TRUE(ended) << "the guardian was left behind";
    EXPECT_TRUE(*ended == 0 || *ended == -1) << *ended;
    EXPECT_TRUE(::kill(guardian, 0) != 0 && errno == ESRCH);
    auto seen = probe_->read();
    EXPECT_TRUE(seen && ShowsOriginal(*seen)) << xtest::Describe(seen);
}

TEST_F(GuardianOnServer, AStoppedGuardianHoldsMoxelUpNeverAndGoingOnActsOnTheLastWord) {
    StandIn moxel(display(), {Step::Apply, Step::StopGuardian, Step::Flood}, End::Killed);
    const pid_t guardian = moxel.guardian();
    ASSERT_GT(guardian, 0);
    // Whatever the outcome, the guardian is not left stopped behind the test.
    struct GoOn {
        pid_t pid;
        ~GoOn() { ::kill(pid, SIGCONT); }
    } goOn{guardian};
    ASSERT_EQ(moxel.results(), "+++") << "held up by its stopped guardian";
    EXPECT_EQ(moxel.end(), 128 + SIGKILL);

    // Stopped, it restores nothing: its own service is all that is lost.
    EXPECT_FALSE(GuardianEnds(guardian, 300ms));
    auto seen = probe_->read();
    EXPECT_TRUE(seen && xtest::ShowsRing(*seen)) << xtest::Describe(seen);

    ASSERT_EQ(::kill(guardian, SIGCONT), 0);
    auto restored =
        probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
    EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
    EXPECT_EQ(GuardianEnds(guardian), 0);
}

// Told the server its arrow is on, the guardian restores there and nowhere else: not on the
// server that answers at the display's name now, which took it once the first had ended (here
// another server under a name the guardian was given instead).
struct ServerCase {
    const char* name;
    bool elsewhere;   // the guardian's display name reaches another server
    bool ownStopped;  // the server of the arrow has ended before the stand-in does
};

class ItsServer : public GuardianOnServer, public testing::WithParamInterface<ServerCase> {};

TEST_P(ItsServer, IsTheOnlyOneTheGuardianRestoresOn) {
    xtest::XServer other;
    ASSERT_TRUE(other.ok()) << other.error();
    xtest::Probe otherProbe(other.display());
    ASSERT_TRUE(otherProbe.ok()) << otherProbe.error();
    const auto otherOriginal = otherProbe.read();
    ASSERT_TRUE(otherOriginal);

    StandIn moxel(display(), {Step::Apply, Step::TellServer, Step::Changed}, End::Killed,
                  {.instance = 0,
                   .guardianDisplay = GetParam().elsewhere ? other.display() : std::string()});
    ASSERT_EQ(moxel.results(), "+++");
    ASSERT_TRUE(probe_->readUntil(xtest::ShowsRing, kBound));
    if (GetParam().ownStopped) {
        probe_.reset();
        server_->stop();
    }
    EXPECT_EQ(moxel.end(), 128 + SIGKILL);
    EXPECT_EQ(GuardianEnds(moxel.guardian()), 0);

    xtest::DisplayPtr dpy = xtest::OpenDisplay(other.display());
    ASSERT_TRUE(dpy);
    if (GetParam().elsewhere) {
        EXPECT_EQ(x11::RetainedGeneration(dpy.get()), None) << "the other server was changed";
        EXPECT_EQ(otherProbe.read(), otherOriginal) << xtest::Describe(otherProbe.read());
        if (!GetParam().ownStopped) {
            auto seen = probe_->read();
            EXPECT_TRUE(seen && xtest::ShowsRing(*seen)) << xtest::Describe(seen);
        }
    } else {
        auto restored =
            probe_->readUntil([&](const auto& image) { return ShowsOriginal(image); }, kBound);
        EXPECT_TRUE(restored && ShowsOriginal(*restored)) << xtest::Describe(restored);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ItsServer,
                         testing::Values(ServerCase{"theSameAtTheName", false, false},
                                         ServerCase{"anotherAtTheName", true, false},
                                         ServerCase{"endedAndAnotherAtTheName", true, true}),
                         named_cases::ByName());

// The process at the other end of a connection is the server's, until that has ended.
TEST(ServerOf, AConnectionIsItsServersProcessUntilItEnds) {
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    std::optional<x11::ServerProcess> seen;
    {
        xtest::DisplayPtr dpy = xtest::OpenDisplay(server.display());
        ASSERT_TRUE(dpy);
        seen = x11::ServerOf(ConnectionNumber(dpy.get()));
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->pid, server.pid());
    EXPECT_TRUE(x11::StillRuns(*seen));
    EXPECT_FALSE(x11::StillRuns(x11::ServerProcess{seen->pid, seen->started + 1}))
        << "another process that got the same id";
    server.stop();
    EXPECT_FALSE(x11::StillRuns(*seen));
}

// moxel says so in a box when there is no guardian; a program that cannot be run is none, and
// leaves no child behind.
TEST(Guardian, NoneStartsFromAProgramThatCannotBeRun) {
    const std::string missing = x11::GuardianProgram() + "-missing";
    ASSERT_TRUE(x11::Guardian::Start("", missing) == nullptr);
    const std::string notAProgram = "/dev/null";
    EXPECT_TRUE(x11::Guardian::Start("", notAProgram) == nullptr);
    EXPECT_TRUE(x11::Guardian::Start("", "") == nullptr);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Ctrl-C or a closing terminal while the guardian still loads must not end it: it starts with
// those signals blocked, and nothing else, until it ignores them.
TEST(Guardian, StartsWithTheSignalsItOutlivesBlocked) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("moxel-guardian-mask-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path program = dir / "mask", report = dir / "report";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nexec grep '^SigBlk:' /proc/self/status > \"$1\"\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The display's name is the guardian's one argument; here it names the report.
    std::unique_ptr<x11::Guardian> guardian = x11::Guardian::Start(report.string(), program);
    ASSERT_TRUE(guardian);
    int status = 0;
    ASSERT_EQ(::waitpid(guardian->pid(), &status, 0), guardian->pid());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(report);
    std::string label, mask;
    in >> label >> mask;
    const unsigned long long blocked = std::stoull(mask, nullptr, 16);
    const unsigned long long outlived =
        (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1)) | (1ULL << (SIGPIPE - 1));
    EXPECT_EQ(blocked, outlived) << mask;
    guardian.reset();
    std::filesystem::remove_all(dir);
}

// Found beside the program that starts it, as moxel-guardian lies beside moxel.
TEST(Guardian, TheProgramLiesBesideTheOneRunning) {
    const std::filesystem::path program = x11::GuardianProgram();
    EXPECT_EQ(program.filename(), "moxel-guardian");
    EXPECT_EQ(program.parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program;
}

// What keeps the guardian's two programs from putting the arrow back, each says in one line on
// standard error, and ends with 1; with arguments it was not started with, 2.
struct RefusalCase {
    const char* name;
    const char* program;  // beside the guardian
    std::vector<std::string> args;
    int status;
    const char* says;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsToldInOneLine) {
    // With none of the descriptors moxel would give it, whatever this process holds.
    std::vector<std::string> argv{
        "/bin/sh", "-c", "exec 3<&- 4<&- \"$0\" \"$@\"",
        (std::filesystem::path(x11::GuardianProgram()).parent_path() / GetParam().program).string()};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    xtest::Process program(argv, {}, {.output = xtest::Output::Separate});
    ASSERT_TRUE(program.started()) << program.error();
    EXPECT_EQ(program.wait(kBound), GetParam().status);
    EXPECT_EQ(program.errorOutput(), std::string(GetParam().says) + "\n");
    EXPECT_EQ(program.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"guardianWithoutItsDisplay", "moxel-guardian", {}, 2,
                    "moxel-guardian: usage: moxel-guardian DISPLAY, as moxel starts it"},
        // Started by hand, it has neither its channel nor its state.
        RefusalCase{"guardianWithoutItsState", "moxel-guardian", {":0"}, 1,
                    "moxel-guardian: cannot read the state moxel shares, so cannot tell its arrow "
                    "at its end: Bad file descriptor"},
        RefusalCase{"restoreWithoutItsArguments", "moxel-restore", {":0"}, 2,
                    "moxel-restore: usage: moxel-restore DISPLAY INSTANCE [PID STARTED]"},
        RefusalCase{"restoreOfNoWindow", "moxel-restore", {":0", "window"}, 2,
                    "moxel-restore: INSTANCE is no window's number: window"},
        RefusalCase{"restoreOfNoProcess", "moxel-restore", {":0", "0", "-5", "7"}, 2,
                    "moxel-restore: PID and STARTED are no process's: -5 7"},
        RefusalCase{"restoreOnNoServer", "moxel-restore", {":65535", "0"}, 1,
                    "moxel-restore: cannot open display \":65535\": moxel's arrow stays in place"}),
    named_cases::ByName());

TEST(Guardian, RestoreSaysSoOnAServerWithoutXfixes) {
    xtest::XServer server({"-extension", "XFIXES"});
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string restore =
        (std::filesystem::path(x11::GuardianProgram()).parent_path() / "moxel-restore").string();
    xtest::Process program({restore, server.display(), "0"}, {}, {.output = xtest::Output::Separate});
    ASSERT_TRUE(program.started()) << program.error();
    EXPECT_EQ(program.wait(kBound), 1);
    EXPECT_EQ(program.errorOutput(), "moxel-restore: the server at \"" + server.display() +
                                         "\" lacks XFIXES 2: moxel's arrow stays in place\n");
}

// A guardian whose moxel-restore is not beside it tells moxel's standard error, once moxel has
// ended with its arrow in place.
TEST(Guardian, WithoutItsRestoreSaysSoOnMoxelsStandardError) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("moxel-guardian-alone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Removed {
        std::filesystem::path dir;
        ~Removed() { std::filesystem::remove_all(dir); }
    } removed{dir};
    const std::filesystem::path guardianCopy = dir / "moxel-guardian", said = dir / "said";
    std::filesystem::copy_file(x11::GuardianProgram(), guardianCopy);
    // This process's standard error is the guardian's, as moxel's is: a file, while it starts.
    const int file = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    const int ours = ::dup(2);
    ASSERT_GE(ours, 0);
    ::dup2(file, 2);
    std::unique_ptr<x11::Guardian> guardian = x11::Guardian::Start(":0", guardianCopy.string());
    ::dup2(ours, 2);
    ::close(ours);
    ::close(file);
    ASSERT_TRUE(guardian);
    const pid_t pid = guardian->pid();
    guardian->arrowChanged();
    guardian.reset();  // moxel's end, its arrow in place
    std::optional<int> status;
    EXPECT_TRUE(WaitFor(
        [&] {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return status.has_value();
        },
        kBound));
    EXPECT_EQ(status, 1);
    std::ifstream in(said);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "moxel-guardian: cannot run " + (dir / "moxel-restore").string() +
                        ": No such file or directory; moxel's arrow stays in place\n");
}

TEST(Guardian, TellingAGuardianThatIsGoneCostsNothing) {
    // Killed before it is told anything: what MOXEL tells it later reaches no one.
    std::unique_ptr<x11::Guardian> guardian = x11::Guardian::Start("");
    ASSERT_TRUE(guardian);
    const pid_t pid = guardian->pid();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Would raise SIGPIPE here, and end this process, were it told through a pipe.
    guardian->arrowChanged();
    guardian->arrowOriginal();
    guardian.reset();
    SUCCEED();
}

}  // namespace
