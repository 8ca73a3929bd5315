// The console of the simulated desktop: a person or a script is the program's user, one action
// a line, and sees what the program shows, one event a line.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "simdesktop.h"

namespace sim {

class Console {
public:
    // Prints the desktop's events to `out` as they happen; prompts when `interactive`.
    Console(SimDesktop& desktop, layer::Platform& platform, std::istream& in, std::ostream& out,
            bool interactive);

    // Runs the program to its end, then answers the rest of the input until quit or its end.
    // Returns the program's exit code.
    int run(bool previousInstance);

    // Where the platform cannot run an instance apart (Windows has no fork), `run` hands the
    // actions read so far, `run` itself left out, to `runner`, which starts a copy of moxel-sim
    // that repeats them (replayThenRunSecondInstance) and returns its exit code, or -1.
    using ApartRunner = std::function<int(const std::vector<std::string>& actions)>;
    void runApartWith(ApartRunner runner) { apartRunner_ = std::move(runner); }

    // The copy: runs the program on the input without showing anything, until the input ends; the
    // machine is then as it was where the actions were read, since the same actions on the same
    // machine leave it the same (the files they read being unchanged). A second instance runs on
    // it, shown, and the process ends with its exit code, as a forked copy ends.
    [[noreturn]] void replayThenRunSecondInstance(bool previousInstance);

private:
    enum class Outcome { Done, Posted };
    using Words = std::vector<std::string>;

    bool act();
    [[noreturn]] void runSecondInstanceOnThisCopy();
    layer::OpenDialogAnswer answerDialog();
    void answerAfterEnd();
    std::optional<Words> nextAction();
    bool chooseClose();

    Outcome perform(const Words& words);
    Outcome showMenu(const Words& words);
    Outcome pick(const Words& words);
    Outcome open(const Words& words);
    Outcome drop(const Words& words);
    Outcome runSecondInstance(const Words& words);
    void showArrow(const Words& words);

    HWND icon() const;
    void error(const std::string& text);

    SimDesktop& desktop_;
    layer::Platform& platform_;
    layer::User& user_;
    std::istream& in_;
    std::ostream& out_;
    bool interactive_;
    bool inputEnded_ = false;
    bool quitting_ = false;
    bool closeChosen_ = false;
    bool apart_ = false;  // in the copy that runs a second instance: no user there
    bool replaying_ = false;  // repeating the actions, unseen, before a second instance
    std::vector<std::string> actions_;  // every line read, for a copy made by replaying them
    ApartRunner apartRunner_;
};

}  // namespace sim
