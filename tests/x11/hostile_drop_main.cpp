// xdnd-hostile DISPLAY WINDOW ANSWER SECONDS URI...: drops the URIs on a window, answering the
// request for them as ANSWER says (data, increments, refuse, silent, late, format32, wrongtype,
// stall, trickle, keepalive), waiting up to SECONDS for the XdndFinished. It says what happens as it
// happens, one line each ("asked", "increments begun", "kept alive", "dropped"), then "finished taken" or
// "finished not taken" and "left NAME (N bytes)" for what the target left of its answers.
// Exit 0 once finished, 1 when no Finished came, 2 on bad usage.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostile_source.h"

namespace {

bool ParseNumber(std::string_view text, unsigned long& value) {
    int base = 10;
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseAnswer(std::string_view text, xtest::Answer& answer) {
    using xtest::Answer;
    struct Named {
        std::string_view name;
        Answer answer;
    };
    static constexpr Named kAnswers[] = {
        {"data", Answer::Data},         {"increments", Answer::Increments},
        {"refuse", Answer::Refuse},     {"silent", Answer::Silent},
        {"late", Answer::Late},         {"format32", Answer::Format32},
        {"wrongtype", Answer::WrongType}, {"stall", Answer::Stall},
        {"trickle", Answer::Trickle},   {"keepalive", Answer::KeepAlive}};
    for (const Named& named : kAnswers)
        if (named.name == text) return answer = named.answer, true;
    return false;
}

void Say(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long window = 0, seconds = 0;
    xtest::HostileDrop how;
    if (argc < 6 || !ParseNumber(argv[2], window) || !ParseAnswer(argv[3], how.answer) ||
        !ParseNumber(argv[4], seconds)) {
        std::fputs("usage: xdnd-hostile DISPLAY WINDOW ANSWER SECONDS URI...\n", stderr);
        return 2;
    }
    how.list = xtest::PaddedUriList(std::vector<std::string>(argv + 5, argv + argc));
    const xtest::DropOutcome outcome =
        xtest::DropAnswering(argv[1], window, how, std::chrono::seconds(seconds),
                             std::chrono::seconds(10), Say);
    if (!outcome.finished) {
        std::fprintf(stderr, "xdnd-hostile: %s\n", outcome.error.c_str());
        return 1;
    }
    Say(outcome.taken ? "finished taken" : "finished not taken");
    for (const std::string& left : outcome.leftBehind) Say("left " + left);
    return 0;
}
