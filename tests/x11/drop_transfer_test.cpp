// What moxel does with the data of a drop, whoever sends it. It reads the data itself, in one piece
// or in increments, bounded in size and in time, without spinning, its icon, menu and signals
// answering meanwhile; every drop it took ends with an XdndFinished that says truthfully whether
// the drop was taken; it deletes what it asked for and gives the memory back. The sources are the
// tests' own, answering as careless or hostile clients can.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_source.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "xdnd_source.h"
#include "xserver.h"

namespace {

using namespace std::chrono_literals;
using named_cases::PrintTo;
using xtest::Answer;
using xtest::MoxelSession;
using xtest::Process;

constexpr std::size_t kMiB = 1 << 20;

// The processor time the process has used, its user and system time together, in seconds.
double CpuSeconds(pid_t pid) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    // pid (comm) state ppid ...: utime and stime are the 12th and 13th fields after the name.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 11; ++i) fields >> field;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Its resident memory, in KiB.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

std::string SampleUri(const std::string& name) {
    return xtest::FileUri(xtest::SamplePath(name + ".cur"));
}

// What moxel used of the processor while a test waited on it, against what a wait allows: a
// little for the events it handles, nothing that grows with the wait as a loop that polls does.
struct CpuWatch {
    explicit CpuWatch(pid_t watched)
        : pid(watched), cpu(CpuSeconds(pid)), start(std::chrono::steady_clock::now()) {}
    double used() const { return CpuSeconds(pid) - cpu; }
    double waited() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // However loaded the machine, a wait costs less than this; a poll of a tenth of the wait
    // costs more.
    double allowed() const { return 0.3 + 0.05 * waited(); }
    std::string says() const {
        std::ostringstream out;
        out << "moxel used " << used() << " s of processor time while waiting " << waited() << " s";
        return out.str();
    }

    pid_t pid;
    double cpu;
    std::chrono::steady_clock::time_point start;
};

class DropDataOnX : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
        ASSERT_TRUE(session.original.has_value()) << "the probe cannot read its arrow";
        moxel = session.startMoxel();
        ASSERT_TRUE(moxel->started()) << moxel->error();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output() << "; "
                            << session.windowsShown();
    }

    const std::string& display() const { return session.server.display(); }

    void expectProbeShowsSample(const std::string& name) {
        EXPECT_TRUE(session.probeShows(xtest::SampleArt(name)))
            << "wanted " << name << ", the probe sees " << session.probeSays()
            << "moxel said: " << moxel->output();
    }

    // A careful source's drop: its list asked for once, while it hovers, the drop taken from
    // that and said to be, and nothing left of the answer.
    void expectACarefulDropIsTaken(const std::string& sample) {
        const xtest::DropOutcome outcome = xtest::DropAnswering(
            display(), icon, {Answer::Data, xtest::PaddedUriList({SampleUri(sample)})}, 30s);
        ASSERT_TRUE(outcome.finished) << outcome.error;
        EXPECT_EQ(outcome.version, 5) << "the icon's XdndAware";
        EXPECT_TRUE(outcome.taken) << "the Finished says the drop was not taken";
        EXPECT_EQ(outcome.requestsBeforeDrop, 1) << "not asked for while the drag hovered";
        EXPECT_EQ(outcome.requests, 1);
        EXPECT_EQ(outcome.leftBehind, std::vector<std::string>{});
        expectProbeShowsSample(sample);
    }

    // Close from the menu ends moxel with 0 and the original arrow back.
    void expectCloseRestores() {
        ASSERT_TRUE(session.pickFromMenu(icon, "c")) << "the icon's menu did not open";
        EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
        EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
    }

    // A source as a program of its own, so that the test does something else meanwhile (it
    // waits up to two minutes for the Finished), once it has said `line`; null, with a failure,
    // when it does not.
    std::unique_ptr<Process> sourceThatHasSaid(const char* answer, const std::string& sample,
                                               const std::string& line) {
        auto source = std::make_unique<Process>(
            std::vector<std::string>{XDND_HOSTILE, display(), std::to_string(icon), answer, "120",
                                     SampleUri(sample)},
            xtest::SessionEnvironment(display()));
        if (!source->started()) {
            ADD_FAILURE() << source->error();
            return nullptr;
        }
        if (!xtest::Eventually(
                [&] { return source->output().find(line) != std::string::npos; }, 30s)) {
            ADD_FAILURE() << "the source did not say \"" << line << "\"; it said: " << source->output();
            return nullptr;
        }
        return source;
    }

    MoxelSession session;
    std::unique_ptr<Process> moxel;
    unsigned long icon = 0;
};

// ---- One drop, answered each way ----

struct AnswerCase {
    const char* name;
    Answer answer;
    std::size_t listBytes;  // the list padded to this; 0 for the file alone
    std::size_t announced;  // the size INCR says; 0 for the list's own
    bool taken;             // the file, hand.cur, becomes the arrow
    int requests;           // for the list
};

class AnsweredSo : public DropDataOnX, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnsweredSo, TheDropIsFinishedTruthfullyAndNothingIsLeft) {
    const AnswerCase& c = GetParam();
    const xtest::HostileDrop how{c.answer, xtest::PaddedUriList({SampleUri("hand")}, c.listBytes),
                                 64 * 1024, c.announced};
    const long residentBefore = ResidentKiB(moxel->pid());
    const CpuWatch cpu(moxel->pid());
    const xtest::DropOutcome outcome = xtest::DropAnswering(display(), icon, how, 60s);
    ASSERT_TRUE(outcome.finished) << outcome.error;
    EXPECT_LE(cpu.used(), cpu.allowed()) << cpu.says();
    EXPECT_EQ(outcome.version, 5) << "the icon's XdndAware";
    EXPECT_EQ(outcome.taken, c.taken) << "what the Finished says";
    EXPECT_EQ(outcome.requests, c.requests);
    EXPECT_EQ(outcome.leftBehind, std::vector<std::string>{}) << "left on moxel's window";
    if (c.taken)
        expectProbeShowsSample("hand");
    else
        EXPECT_TRUE(session.probeShowsOriginal(0ms)) << "the probe sees " << session.probeSays();
#if !defined(__SANITIZE_ADDRESS__)  // its allocator keeps what was freed a while
    EXPECT_LE(ResidentKiB(moxel->pid()) - residentBefore, 8 * 1024)
        << "KiB more resident after the drop";
#else
    (void)residentBefore;
#endif
    // Nothing of it stays in the way: a careful drop after it is taken at once, and said to be.
    expectACarefulDropIsTaken("beam");
    expectCloseRestores();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnsweredSo,
    testing::Values(
        AnswerCase{"inOnePiece", Answer::Data, 0, 0, true, 1},
        AnswerCase{"inOnePieceOfTwelveMiB", Answer::Data, 12 * kMiB, 0, true, 1},
        AnswerCase{"inIncrements", Answer::Increments, kMiB, 0, true, 1},
        AnswerCase{"inIncrementsOfTwelveMiB", Answer::Increments, 12 * kMiB, 0, true, 1},
        // Asked again at the drop: a source may give its data only then.
        AnswerCase{"refused", Answer::Refuse, 0, 0, false, 2},
        AnswerCase{"inFormat32", Answer::Format32, 0, 0, false, 1},
        AnswerCase{"asAnImage", Answer::WrongType, 0, 0, false, 1},
        AnswerCase{"never", Answer::Silent, 0, 0, false, 1},
        AnswerCase{"onlyOnceFinished", Answer::Late, 0, 0, false, 1},
        AnswerCase{"inIncrementsThatStall", Answer::Stall, 0, 0, false, 1},
        AnswerCase{"inIncrementsThatTrickle", Answer::Trickle, 0, 0, false, 1},
        AnswerCase{"inIncrementsTakenBackAtOnce", Answer::KeepAlive, 0, 0, false, 1},
        AnswerCase{"inOnePieceOfAHundredMiB", Answer::Data, 100 * kMiB, 0, false, 1},
        AnswerCase{"inIncrementsOfAHundredMiB", Answer::Increments, 100 * kMiB, 0, false, 1},
        AnswerCase{"inIncrementsOfTwentyMiBSaidToBeOne", Answer::Increments, 20 * kMiB, kMiB,
                   false, 1}),
    named_cases::ByName());

#if !defined(__SANITIZE_ADDRESS__)  // its allocator keeps what was freed a while
// The allocator is apt to keep a big block freed for the next of its size: each drop's memory
// goes back all the same.
TEST_F(DropDataOnX, BigDropsOneAfterAnotherLeaveNoMoreResidentThanBefore) {
    const long before = ResidentKiB(moxel->pid());
    for (const char* sample : {"hand", "beam", "crosshair"}) {
        const xtest::DropOutcome outcome = xtest::DropAnswering(
            display(), icon, {Answer::Data, xtest::PaddedUriList({SampleUri(sample)}, 12 * kMiB)},
            60s);
        ASSERT_TRUE(outcome.finished) << outcome.error;
        EXPECT_TRUE(outcome.taken) << sample;
        expectProbeShowsSample(sample);
        EXPECT_LE(ResidentKiB(moxel->pid()) - before, 8 * 1024)
            << "KiB more resident after the drop of " << sample;
    }
}
#endif

// ---- While a source takes its time ----

TEST_F(DropDataOnX, WhileASourceTricklesItsIncrementsTheMenuAndSigtermAreAnswered) {
    const std::unique_ptr<Process> source = sourceThatHasSaid("trickle", "hand", "increments begun");
    ASSERT_TRUE(source);
    const CpuWatch cpu(moxel->pid());
    ASSERT_TRUE(session.pickFromMenu(icon, "a")) << "the icon's menu did not open";
    EXPECT_TRUE(session.dismissMessageBox(xtest::kTitle)) << "no About box";
    EXPECT_EQ(source->output().find("finished"), std::string::npos)
        << "the transfer had ended before the menu was tried; the source said: " << source->output();
    EXPECT_LE(cpu.used(), cpu.allowed()) << cpu.says();

    ASSERT_TRUE(moxel->signal(SIGTERM));
    EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
    // The drop it had taken, and could not finish, is told so as moxel ends.
    EXPECT_EQ(source->wait(30s), 0) << source->output();
    EXPECT_NE(source->output().find("finished not taken"), std::string::npos) << source->output();
}

// A drop whose data has not come is given up for a new drag, which is taken; the first is told.
TEST_F(DropDataOnX, ANewDragWhileADropWaitsForItsDataIsTakenAndTheWaitingOneToldNotTaken) {
    const std::unique_ptr<Process> source = sourceThatHasSaid("stall", "hand", "dropped");
    ASSERT_TRUE(source);
    expectACarefulDropIsTaken("beam");
    EXPECT_EQ(source->wait(30s), 0) << source->output();
    EXPECT_NE(source->output().find("finished not taken"), std::string::npos) << source->output();
    expectCloseRestores();
}

// ---- On a dialog ----

// Only the icon takes drops: the chooser says it takes none, as FLTK's windows otherwise all do,
// and a drop forced on it all the same, its data in increments that never come, is left as a
// window that takes no drops leaves it: unasked, unanswered, costing nothing. The chooser then
// chooses as ever.
TEST_F(DropDataOnX, TheChooserTakesNoDropsAndOneForcedOnItIsLeftAlone) {
    ASSERT_TRUE(session.pickFromMenu(icon, "f")) << "the icon's menu did not open";
    unsigned long chooser = 0;
    ASSERT_TRUE(xtest::Eventually(
        [&] {
            const std::vector<unsigned long> named = session.windowsNamed("OpenCursorFile");
            chooser = named.empty() ? 0 : named.front();
            return chooser != 0;
        },
        15s))
        << "no chooser showed; " << session.windowsShown();
    const xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
    ASSERT_TRUE(dpy);
    EXPECT_EQ(xtest::AwareVersion(dpy.get(), chooser, XInternAtom(dpy.get(), "XdndAware", False)), 0)
        << "the chooser says it takes drops";

    const CpuWatch cpu(moxel->pid());
    xtest::HostileDrop forced{Answer::Stall, xtest::PaddedUriList({SampleUri("hand")})};
    forced.unbidden = true;
    // No Finished is to come: the wait for one is the time given to show that none does.
    const xtest::DropOutcome outcome = xtest::DropAnswering(display(), chooser, forced, 5s, 1s);
    EXPECT_FALSE(outcome.finished) << "the chooser answered a drop it does not take";
    EXPECT_EQ(outcome.requests, 0) << "the forced drop's data was asked for";
    EXPECT_LE(cpu.used(), cpu.allowed()) << cpu.says();

    ASSERT_TRUE(session.chooseInFileChooser("beam.cur")) << session.windowsShown();
    expectProbeShowsSample("beam");
    expectCloseRestores();
}

}  // namespace
