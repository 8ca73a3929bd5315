/*
 * Switches the cursor theme of a running sway by sending it commands, and puts back what the
 * environment named before. Switching, restoring and resetting all go through apply, which opens a
 * connection of its own, sets the theme for every seat and then sets each active output's scale
 * again. The theme in use is read from the environment, not from sway, so it stays the same after
 * a switch. recordOriginal must therefore run before the first change only by the interface's
 * rule; its result does not depend on it.
 */
#include "sway_setting.h"

#include <charconv>
#include <cstdlib>

#include "json_value.h"
#include "sway_ipc.h"

namespace wayland {

namespace {

constexpr const char* kRecordTheme = "sway.xcursor-theme";
constexpr const char* kRecordSize = "sway.xcursor-size";
constexpr const char* kDefaultTheme = "default";
constexpr int kDefaultSize = 24;  // sway's own when none is configured

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The whole text must be a positive decimal number: "24" gives 24, while "", "24px", "-3" and a
// number too large for int all give 0, which callers take as no size.
int SizeIn(const std::string& text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size > 0 ? size : 0;
}

// to_chars writes the shortest text that reads back as the same number, with a '.' whatever the
// locale: 1.5 becomes "1.5". The scale sent to sway is thus the one it reported.
std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("1");
}

// Every command of the answer succeeded.
bool Succeeded(const std::optional<std::string>& answer, std::string& problem) {
    if (!answer) {
        problem = "sway did not answer on its socket";
        return false;
    }
    const auto parsed = ParseJson(*answer);
    const JsonValue::Array* results = parsed ? parsed->array() : nullptr;
    if (results == nullptr || results->empty()) {
        problem = "sway's answer could not be read: " + *answer;
        return false;
    }
    for (const JsonValue& result : *results) {
        const JsonValue* success = result.member("success");
        // A result whose "success" is missing or no boolean counts as refused, so only a plain
        // true passes.
        if (success == nullptr || success->boolean() == nullptr || !*success->boolean()) {
            const JsonValue* error = result.member("error");
            problem = "sway refused the command" +
                      (error && error->string() ? ": " + *error->string() : std::string());
            return false;
        }
    }
    return true;
}

class Sway final : public SessionSetting {
public:
    explicit Sway(std::string socket) : socket_(std::move(socket)) {}

    std::string name() const override { return "sway's seat cursor theme (SWAYSOCK)"; }

    std::string themeInUse() const override {
        const std::string theme = Variable("XCURSOR_THEME");
        // A theme name of ours can be inherited through the environment. Recording it as the
        // original would make restore bring back a theme that has been removed, so it is read as
        // "default".
        return theme.empty() || OurThemeName(theme) ? kDefaultTheme : theme;
    }

    int cursorSize() const override {
        const int size = SizeIn(Variable("XCURSOR_SIZE"));
        return size > 0 ? size : kDefaultSize;
    }

    bool recordOriginal(SessionRecord& record, std::string& problem) override {
        const std::string theme = themeInUse();
        // apply refuses such a name as well, so restore could never put it back. Refusing here
        // stops the change while the original can still be kept.
        if (!SwayWord(theme)) {
            problem = "the session's theme \"" + theme + "\" cannot be put into a sway command";
            return false;
        }
        record[kRecordTheme] = theme;
        record[kRecordSize] = std::to_string(cursorSize());
        return true;
    }

    bool switchTo(const std::string& theme, int size, std::string& problem) override {
        return apply(theme, size, problem);
    }

    bool restore(const SessionRecord& record, std::string& problem) override {
        const auto theme = record.find(kRecordTheme);
        // The theme's key alone tells whether this setting was recorded. Without it there is
        // nothing to undo, which counts as success.
        if (theme == record.end()) return true;
        const auto size = record.find(kRecordSize);
        // A missing or unreadable size does not keep the theme from coming back; it only falls
        // back to 24.
        const int pixels = size == record.end() ? 0 : SizeIn(size->second);
        return apply(theme->second, pixels > 0 ? pixels : kDefaultSize, problem);
    }

    bool resetToDefault(std::string& problem) override {
        // The size comes from the environment, since this is called without a record.
        return apply(kDefaultTheme, cursorSize(), problem);
    }

private:
    bool apply(const std::string& theme, int size, std::string& problem) {
        // Checked here again because in restore the name comes from the record file, not from
        // recordOriginal directly.
        if (!SwayWord(theme)) {
            problem = "refused to put the theme name \"" + theme + "\" into a sway command";
            return false;
        }
        auto ipc = SwayIpc::Connect(socket_);
        if (!ipc) {
            problem = "no sway answers at " + socket_;
            return false;
        }
        // With moxel-arrow-a at 24 the command reads "seat * xcursor_theme moxel-arrow-a 24",
        // where "*" means every seat. Once it succeeds, a later false no longer means that nothing
        // changed: sway already has the new theme.
        if (!Succeeded(ipc->ask(kRunCommand, "seat * xcursor_theme " + theme + " " +
                                                 std::to_string(size)),
                       problem))
            return false;
        // sway 1.7 loads the seat's theme anew only when an output is configured again.
        const auto outputs = ipc->ask(kGetOutputs, "");
        const auto parsed = outputs ? ParseJson(*outputs) : std::nullopt;
        const JsonValue::Array* list = parsed ? parsed->array() : nullptr;
        if (list == nullptr) {
            problem = "sway did not list its outputs";
            return false;
        }
        for (const JsonValue& output : *list) {
            const JsonValue* name = output.member("name");
            const JsonValue* scale = output.member("scale");
            const JsonValue* active = output.member("active");
            // Only an explicit false skips an output; one without the member is treated as active.
            if (active && active->boolean() && !*active->boolean()) continue;
            // An output that cannot be named or has no scale is passed over, so it does not keep
            // the others from being configured.
            if (!name || !name->string() || !scale || !scale->number()) continue;
            // The name becomes part of the command text, where a blank, ',' or ';' would change
            // what sway reads.
            if (!SwayWord(*name->string())) {
                problem = "refused to put the output name \"" + *name->string() +
                          "\" into a sway command";
                return false;
            }
            if (!Succeeded(ipc->ask(kRunCommand, "output " + *name->string() + " scale " +
                                                     Number(*scale->number())),
                           problem))
                return false;
        }
        return true;
    }

    std::string socket_;
};

}  // namespace

std::unique_ptr<SessionSetting> SwaySetting() {
    const std::string socket = Variable("SWAYSOCK");
    // This connection is only a probe and closes at once; apply connects anew for each change.
    if (socket.empty() || !SwayIpc::Connect(socket)) return nullptr;
    return std::make_unique<Sway>(socket);
}

}  // namespace wayland
