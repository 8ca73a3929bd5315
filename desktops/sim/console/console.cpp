/*
 * Plays the simulated desktop's user from lines of text. The constructor hooks the console into
 * the desktop: events are printed, act runs when the program waits for its user, and answerDialog
 * when an Open dialog wants an answer. Both read through nextAction, and act goes on reading until
 * an action has posted something for the program to handle. Once inputEnded_ or quitting_ is set,
 * the reading loops stop and the program is asked to close. A second instance runs on a copy of
 * the machine, with apart_ set so that it has no user.
 */
#include "console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "console_words.h"
#include "cursorart.h"
#include "utf8_path.h"

namespace sim {

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A menu item's text as the user reads it: without the & that marks its key.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text)
        if (c != '&') shown += c;
    return shown;
}

// Lets perform tell an answer given with no dialog open from an unknown word.
bool IsDialogAnswer(const std::string& action) {
    return action == "choose" || action == "cancel" || action == "fail";
}

}  // namespace

Console::Console(SimDesktop& desktop, layer::Platform& platform, std::istream& in,
                 std::ostream& out, bool interactive)
    : desktop_(desktop), platform_(platform), user_(platform.user()), in_(in), out_(out),
      interactive_(interactive) {
    // The three handlers capture this, so the console must stay alive and in place for as long as
    // the desktop may call them.
    desktop_.onEvent([this](const Event& e) {
        if (!replaying_) out_ << e.line << "\n";
    });
    desktop_.setUser([this](layer::User&) { return act(); });
    desktop_.setDialogAnswerer([this](const layer::OpenDialogRequest&) { return answerDialog(); });
}

void Console::replayThenRunSecondInstance(bool previousInstance) {
    replaying_ = true;
    // Normally does not return: when the input runs out, nextAction starts the second instance and
    // ends the process from inside this call.
    platform_.runInstance(previousInstance);
    // The program ended before the input did: the copy cannot be made as asked.
    replaying_ = false;
    // Reported only after replaying_ is cleared, since error prints nothing while it is set.
    error("the actions repeated for a second instance ended the program");
    out_.flush();
    // _Exit runs no destructors and need not flush streams, so out_ is flushed by hand first.
    std::_Exit(0xFF);
}

int Console::run(bool previousInstance) {
    int code = platform_.runInstance(previousInstance);
    out_ << "exit " << code << "\n";
    answerAfterEnd();
    out_.flush();
    return code;
}

// The next action worth acting on; nothing at the end of the input.
std::optional<Console::Words> Console::nextAction() {
    for (;;) {
        if (interactive_) out_ << "> " << std::flush;
        std::string line;
        if (!std::getline(in_, line)) {
            // While replaying, the end of the input marks the point where the copy was asked for.
            // This call never returns, so inputEnded_ stays false in a replay.
            if (replaying_) runSecondInstanceOnThisCopy();
            if (interactive_) out_ << "\n";
            inputEnded_ = true;
            return std::nullopt;
        }
        // Recorded before it is parsed, comments and malformed lines included; runSecondInstance
        // counts on the last entry being its own line.
        actions_.push_back(line);
        std::string why;
        auto words = SplitWords(line, why);
        if (!words) {
            error(why);
            continue;
        }
        if (words->empty() || words->front().starts_with("#")) continue;
        return words;
    }
}

// The copy's machine is now the one `run` was read on: the second instance runs, shown, and the
// copy ends with its code, leaving nothing behind it (no window of it is destroyed, as none of a
// forked copy's is).
void Console::runSecondInstanceOnThisCopy() {
    // Both flags change before the instance starts: its events are printed again, and act and
    // answerDialog turn away at once instead of reading the exhausted input.
    replaying_ = false;
    apart_ = true;
    const int code = platform_.runInstance();
    out_.flush();
    std::fflush(nullptr);
    // Keeps the low byte as the exit status: 256 becomes 0, and -1 becomes 255.
    std::_Exit(code & 0xFF);
}

// Called whenever the program waits for its user; false when no user will act again.
bool Console::act() {
    if (apart_) return false;
    while (!inputEnded_ && !quitting_) {
        auto words = nextAction();
        // An action that is Done, such as showing the menu or reporting an error, gives the
        // program nothing to handle, so the next line is read without returning.
        if (words && perform(*words) == Outcome::Posted) return true;
    }
    if (closeChosen_) return false;  // Close was chosen and the program goes on: end it
    // Set before Close is chosen, so that if the program waits once more, the next call returns
    // false instead of choosing it again.
    closeChosen_ = true;
    return chooseClose();
}

bool Console::chooseClose() {
    // With no visible window there is nothing to close, and the false result ends the wait.
    HWND hwnd = icon();
    return hwnd != 0 && user_.chooseSystemMenuItem(hwnd, SC_CLOSE);
}

layer::OpenDialogAnswer Console::answerDialog() {
    using Kind = layer::OpenDialogAnswer::Kind;
    if (apart_) return {};
    while (!inputEnded_ && !quitting_) {
        auto words = nextAction();
        if (!words) break;
        const std::string& action = (*words)[0];
        if (action == "choose" && words->size() == 2) return {Kind::Chosen, (*words)[1], 0};
        if (action == "cancel" && words->size() == 1) return {Kind::Cancelled, "", 0};
        if (action == "fail" && words->size() == 2) {
            auto code = ParseNumber((*words)[1]);
            // 65535 is accepted; 65536 gets the error below and the dialog goes on waiting.
            if (code && *code <= 0xFFFF) return {Kind::Failed, "", static_cast<DWORD>(*code)};
            error("fail takes an extended error code from 0 to 65535");
            continue;
        }
        if (action == "quit" && words->size() == 1) {
            // The flag outlives the dialog: the next act reads no more lines and goes straight to
            // choosing Close.
            quitting_ = true;
            break;
        }
        if (action == "choose")
            error("choose takes one path; a path with spaces stands in double quotes");
        else
            error("the Open dialog waits for: choose PATH, cancel or fail CODE");
    }
    return {};  // the user has gone: the dialog is cancelled
}

void Console::answerAfterEnd() {
    // A quit given while the program ran, or input already used up, skips this loop.
    while (!inputEnded_ && !quitting_) {
        auto words = nextAction();
        if (!words) break;
        const std::string& action = (*words)[0];
        if (action == "quit" && words->size() == 1) quitting_ = true;
        else if (action == "arrow") showArrow(*words);
        else error("the program has ended; arrow, arrow hex and quit still answer");
    }
}

Console::Outcome Console::perform(const Words& words) {
    // Safe to index, because nextAction never returns an empty list of words.
    const std::string& action = words[0];
    if (action == "menu") return showMenu(words);
    if (action == "pick") return pick(words);
    if (action == "open") return open(words);
    if (action == "drop") return drop(words);
    if (action == "run") return runSecondInstance(words);
    if (action == "arrow") {
        showArrow(words);
        return Outcome::Done;
    }
    if (action == "quit") {
        if (words.size() == 1) quitting_ = true;
        else error("quit takes nothing more");
        return Outcome::Done;
    }
    if (IsDialogAnswer(action)) error("no Open dialog is waiting for an answer");
    else error("unknown action \"" + action + "\"; moxel-sim --help lists them");
    return Outcome::Done;
}

Console::Outcome Console::showMenu(const Words& words) {
    const layer::Menu* menu = user_.systemMenuOf(icon());
    if (words.size() != 1) error("menu takes nothing more");
    else if (menu == nullptr) error("the icon has no system menu");
    else
        for (const layer::MenuItem& item : menu->items) out_ << MenuLine(item) << "\n";
    return Outcome::Done;
}

Console::Outcome Console::pick(const Words& words) {
    HWND hwnd = icon();
    const layer::Menu* menu = user_.systemMenuOf(hwnd);
    if (words.size() != 2) {
        error("pick takes one item: its text without the &, or its number");
        return Outcome::Done;
    }
    if (menu == nullptr) {
        error("the icon has no system menu");
        return Outcome::Done;
    }
    auto number = ParseNumber(words[1]);
    auto it = std::find_if(menu->items.begin(), menu->items.end(), [&](const layer::MenuItem& m) {
        if (m.separator()) return false;
        // A word that parses as a number is compared with ids only, never with texts. Otherwise
        // the whole text must match, whatever its case: "close" finds "&Close", as both sides come
        // down to "close".
        return number ? m.id == *number : Lower(Shown(m.text)) == Lower(words[1]);
    });
    if (it == menu->items.end()) {
        error("the menu has no item \"" + words[1] + "\"");
        return Outcome::Done;
    }
    // Nothing was posted if the choice is turned down, so the result must be Done; Posted would
    // send act back to the program with nothing to handle.
    if (!user_.chooseSystemMenuItem(hwnd, it->id)) {
        error(Quoted(Shown(it->text)) + " is grayed");
        return Outcome::Done;
    }
    return Outcome::Posted;
}

Console::Outcome Console::open(const Words& words) {
    if (words.size() != 1) error("open takes nothing more");
    else if (user_.doubleClickIcon(icon())) return Outcome::Posted;
    else error("there is no icon to open");
    return Outcome::Done;
}

// A drop of no path at all is what a desktop sends when nothing it carried was a file.
Console::Outcome Console::drop(const Words& words) {
    // Paths start at the second word, the first being the action itself.
    std::vector<std::string> paths;
    // Dropped files reach a program with their full paths, as a file manager gives them.
    for (std::size_t i = 1; i < words.size(); ++i) paths.push_back(layer::FullPath(words[i]));
    if (user_.dropFiles(icon(), std::move(paths))) return Outcome::Posted;
    error("the icon does not accept dropped files");
    return Outcome::Done;
}

Console::Outcome Console::runSecondInstance(const Words& words) {
    if (words.size() != 1) {
        error("run takes nothing more");
        return Outcome::Done;
    }
    // Earlier run lines are among the repeated actions, and are passed over here so that a copy
    // does not start copies of its own.
    if (replaying_) return Outcome::Done;  // an instance run apart left the machine as it was
    if (!layer::Platform::CanRunInstanceApart() && !apartRunner_) {
        error("run cannot start a second instance here, where no copy of the machine can be made "
              "for it; moxel-sim --previous-instance starts one as if another were running");
        return Outcome::Done;
    }
    // A forked copy inherits whatever is still buffered and would print it a second time.
    out_.flush();
    // Set before the copy is made so that the copy starts with it, and cleared below because this
    // process still has its user.
    apart_ = true;
    int code = -1;
    if (layer::Platform::CanRunInstanceApart()) {
        code = platform_.runInstanceApart();
    } else {
        // The list cannot be empty: nextAction has just added the line being performed.
        std::vector<std::string> before(actions_.begin(), actions_.end() - 1);  // without run
        code = apartRunner_(before);
    }
    apart_ = false;
    // Only a negative code means that no instance ran; other exit codes are not reported here.
    if (code < 0) error("a second instance could not be started");
    return Outcome::Done;
}

void Console::showArrow(const Words& words) {
    // Read afresh at each request, also from answerAfterEnd, where it shows the arrow as the ended
    // program left it.
    auto shape = user_.arrowShape();
    if (words.size() == 2 && words[1] == "hex") {
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (BYTE b : shape) {
            // High half first, two digits a byte: 0xA5 gives "a5".
            hex += kDigits[b >> 4];
            hex += kDigits[b & 0x0F];
        }
        out_ << hex << "\n";
    } else if (words.size() != 1) {
        error("arrow takes nothing more, or hex");
    } else if (auto art = cursorart::FromShape(shape)) {
        out_ << cursorart::Format(*art);
    } else {
        error("the arrow is not one bit a pixel in one plane; arrow hex shows it");
    }
}

// The program's icon: its one visible window.
HWND Console::icon() const {
    // Takes the first window that is not hidden, or 0 when there is none.
    for (HWND hwnd : user_.windows())
        if (const layer::Window* w = user_.window(hwnd); w && w->show != layer::ShowState::Hidden)
            return hwnd;
    return 0;
}

void Console::error(const std::string& text) {
    // Errors share the stream with events, and stay unseen in a replay, where the same lines have
    // been answered once already.
    if (!replaying_) out_ << "error: " << text << "\n";
}

}  // namespace sim
