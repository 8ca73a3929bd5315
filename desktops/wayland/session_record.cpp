/*
 * Turns the record of the session's settings into text and back, and finds the directory it is
 * kept in. The two conversions mirror each other: what RecordText writes, ParseRecord reads back,
 * as long as keys pass KeyName and values hold no line end. RecordText checks neither, so its
 * callers have to keep to that.
 */
#include "session_record.h"

#include <cstdlib>

namespace wayland {

namespace {

bool KeyName(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-'))
            return false;
    return true;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::optional<OwnDirectory> RecordDirectory(bool create) {
    std::string state = Variable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME counts as unset, so HOME decides instead; a relative path would
    // depend on the directory MOXEL was started in.
    if (state.empty() || state.front() != '/') {
        const std::string home = Variable("HOME");
        if (home.empty() || home.front() != '/') return std::nullopt;
        state = home + "/.local/state";
    }
    auto parent = OwnDirectory::AtPath(state, create);
    if (!parent) return std::nullopt;
    return parent->sub("moxel", create);
}

std::string RecordText(const SessionRecord& record) {
    std::string text;
    for (const auto& [key, value] : record) text += key + "=" + value + "\n";
    return text;
}

std::optional<SessionRecord> ParseRecord(const std::string& text) {
    SessionRecord record;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return std::nullopt;  // cut short: not ours as written
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The first '=' splits the line, so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || !KeyName(line.substr(0, equals))) return std::nullopt;
        record[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return record;
}

}  // namespace wayland
