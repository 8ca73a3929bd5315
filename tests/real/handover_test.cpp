// What a MOXEL started with a file does when another runs already (real::HandOver), on a
// transport of the test's own that answers as it is told and writes down what it is asked.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "handover.h"
#include "named_cases.h"
#include "utf8_path.h"

namespace {

using named_cases::PrintTo;
using Said = std::vector<std::string>;
using Sent = real::InstanceLink::Sent;
using Outcome = real::Handover::Outcome;
using namespace std::chrono_literals;

class TestLink : public real::InstanceLink {
public:
    std::deque<bool> claims;  // what each claim gives; false once they run out
    std::deque<Sent> answers;  // what each send gives; Gone once they run out
    Said did;
    std::vector<std::string> told;

    bool claim() override {
        const bool claimed = !claims.empty() && claims.front();
        if (!claims.empty()) claims.pop_front();
        did.push_back(claimed ? "claimed" : "not claimed");
        return claimed;
    }
    Sent send(const std::string& name, Clock::time_point) override {
        did.push_back("sent " + name);
        const Sent answer = answers.empty() ? Sent::Gone : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    // A change is what comes next; with nothing more to come, the running MOXEL stays as it is
    // until the deadline.
    void waitForChange(Clock::time_point deadline) override {
        did.push_back("waited");
        // Looked at again: a sleep may end a little early on some hosts (Wine).
        while (claims.empty() && answers.empty() && Clock::now() < deadline)
            std::this_thread::sleep_until(deadline);
    }
    void tell(const std::string& text) override { told.push_back(text); }
};

std::string Full(const std::string& name) { return layer::FullPath(name); }

// ---- The names taken ----

TEST(HandableName, IsFullBoundedAndWithoutNul) {
    const std::string full = Full("hand.cur");
    EXPECT_TRUE(real::IsHandableName(full));
    EXPECT_FALSE(real::IsHandableName("")) << "empty";
    EXPECT_FALSE(real::IsHandableName("hand.cur")) << "relative: whose current folder?";
    EXPECT_FALSE(real::IsHandableName(full + std::string(1, '\0') + ".txt")) << "a NUL inside";
    std::string longest = full;
    longest.resize(real::kLongestHandedName, 'a');
    EXPECT_TRUE(real::IsHandableName(longest)) << "the longest";
    EXPECT_FALSE(real::IsHandableName(longest + "a")) << "one byte longer";
}

// ---- What the new process does with each answer ----

struct HandoverCase {
    const char* name;
    std::deque<bool> claims;
    std::deque<Sent> answers;
    Outcome outcome;
    Said did;
    const char* told;  // what the box says, in part; null for no box
};

class HandOverAnswered : public testing::TestWithParam<HandoverCase> {};

// The name is made full by this process, from its own current folder, before anything is sent.
TEST_P(HandOverAnswered, EndsAsTheAnswerSays) {
    const HandoverCase& c = GetParam();
    TestLink link;
    link.claims = c.claims;
    link.answers = c.answers;
    const real::Handover handover = real::HandOver(link, "hand.cur", 200ms);
    EXPECT_EQ(handover.outcome, c.outcome);
    EXPECT_EQ(handover.file, c.outcome == Outcome::RunAsInstance ? Full("hand.cur") : "");
    Said did;
    for (const std::string& line : c.did) did.push_back(line == "sent" ? "sent " + Full("hand.cur") : line);
    EXPECT_EQ(link.did, did);
    if (c.told == nullptr) {
        EXPECT_EQ(link.told, std::vector<std::string>{});
    } else {
        ASSERT_EQ(link.told.size(), 1u);
        EXPECT_NE(link.told[0].find(c.told), std::string::npos) << link.told[0];
        EXPECT_NE(link.told[0].find(Full("hand.cur") + ", so it was not applied."),
                  std::string::npos)
            << link.told[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverAnswered,
    testing::Values(
        HandoverCase{"taken", {}, {Sent::Taken}, Outcome::HandedOver, {"not claimed", "sent"}, nullptr},
        // The running one ends meanwhile: this one is the instance, started with the file.
        HandoverCase{"claimedOnceFree", {true}, {}, Outcome::RunAsInstance, {"claimed"}, nullptr},
        HandoverCase{"endingThenGone",
                     {false, true},
                     {Sent::Ending},
                     Outcome::RunAsInstance,
                     {"not claimed", "sent", "waited", "claimed"},
                     nullptr},
        HandoverCase{"goneThenTaken",
                     {false, false},
                     {Sent::Gone, Sent::Taken},
                     Outcome::HandedOver,
                     {"not claimed", "sent", "waited", "not claimed", "sent"},
                     nullptr},
        HandoverCase{"silent", {}, {Sent::Silent}, Outcome::NotApplied, {"not claimed", "sent"},
                     "did not answer within 10 seconds"},
        HandoverCase{"refused", {}, {Sent::Refused}, Outcome::NotApplied, {"not claimed", "sent"},
                     "refused"},
        // Bounded: a MOXEL that stays in its end is told once the wait is over, and so is one
        // that cannot be reached; the instance is claimed a last time first.
        HandoverCase{"stillEnding", {}, {Sent::Ending}, Outcome::NotApplied,
                     {"not claimed", "sent", "waited", "not claimed"}, "was still ending after 10 seconds"},
        HandoverCase{"neverReached", {}, {}, Outcome::NotApplied,
                     {"not claimed", "sent", "waited", "not claimed"}, "could not be reached within 10 seconds"}),
    named_cases::ByName());

// A name longer than any file's is told at once, and never sent.
TEST(HandOver, ANameTooLongIsToldAndNeverSent) {
    TestLink link;
    std::string name = Full("x");
    name.resize(real::kLongestHandedName + 1, 'a');
    const real::Handover handover = real::HandOver(link, name, 200ms);
    EXPECT_EQ(handover.outcome, Outcome::NotApplied);
    EXPECT_EQ(link.did, Said{"not claimed"});
    ASSERT_EQ(link.told.size(), 1u);
    EXPECT_NE(link.told[0].find("too long"), std::string::npos) << link.told[0];
}

}  // namespace
