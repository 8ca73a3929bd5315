// The console of the simulated desktop: a person or a script is the program's user, one action
// a line, and sees what the program shows, one event a line.
#pragma once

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

private:
    enum class Outcome { Done, Posted };
    using Words = std::vector<std::string>;

    bool act();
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
};

}  // namespace sim
