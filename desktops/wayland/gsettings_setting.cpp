/*
 * Reads, records, switches and puts back GNOME's cursor theme by running gsettings for each step
 * and parsing what it prints. recordOriginal has to come before switchTo, since restore works only
 * from the two entries it left in the record. The class keeps no state between calls, so a restore
 * can be done by another GSettings object, or by a later run of MOXEL, than the one that switched.
 */
#include "gsettings_setting.h"

#include <charconv>

#include "run_program.h"

namespace wayland {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kThemeKey = "cursor-theme";
constexpr const char* kSizeKey = "cursor-size";
constexpr const char* kDconfPath = "/org/gnome/desktop/interface/cursor-theme";
// The record's keys.
constexpr const char* kRecordValue = "gsettings.cursor-theme";
constexpr const char* kRecordWasSet = "gsettings.cursor-theme-set";

// gsettings ends its output with a line break, while GVariantString wants the closing quote as the
// last character.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class GSettings final : public SessionSetting {
public:
    std::string name() const override { return "GNOME's cursor-theme setting (gsettings)"; }

    std::string themeInUse() const override {
        const ProgramResult got = RunProgram({"gsettings", "get", kSchema, kThemeKey});
        if (!got.succeeded()) return {};
        return GVariantString(Trimmed(got.output)).value_or(std::string());
    }

    int cursorSize() const override {
        const ProgramResult got = RunProgram({"gsettings", "get", kSchema, kSizeKey});
        if (!got.succeeded()) return 0;
        const std::string text = Trimmed(got.output);
        int size = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        // The whole text has to be a number: 24 gives 24, while an empty output, trailing text or
        // a negative size gives 0, which sends SessionArrow::cursorSize on to the next setting.
        return error == std::errc() && end == text.data() + text.size() && size > 0 ? size : 0;
    }

    bool recordOriginal(SessionRecord& record, std::string& problem) override {
        const ProgramResult got = RunProgram({"gsettings", "get", kSchema, kThemeKey});
        const auto value = got.succeeded() ? GVariantString(Trimmed(got.output)) : std::nullopt;
        // Returning false makes SessionArrow::put leave this setting alone, and nothing of it gets
        // into the record.
        if (!value || value->find('\n') != std::string::npos) {
            problem = got.problem.empty() ? "gsettings gave no theme name" : got.problem;
            return false;
        }
        // Without dconf's own tool the value is taken as set: set again, it is what it was.
        const ProgramResult dconf = RunProgram({"dconf", "read", kDconfPath});
        const bool wasSet = !dconf.ran || !Trimmed(dconf.output).empty();
        // A theme of ours found there is what a MOXEL that could not restore left: none was set.
        const bool ours = OurThemeName(*value);
        // A theme of ours is recorded as an empty value with "0", which restore turns into a reset
        // of the key.
        record[kRecordValue] = ours ? std::string() : *value;
        record[kRecordWasSet] = wasSet && !ours ? "1" : "0";
        return true;
    }

    bool switchTo(const std::string& theme, int, std::string& problem) override {
        const ProgramResult set = RunProgram({"gsettings", "set", kSchema, kThemeKey, theme});
        problem = set.problem;
        return set.succeeded();
    }

    bool restore(const SessionRecord& record, std::string& problem) override {
        const auto wasSet = record.find(kRecordWasSet);
        // No entry means that recordOriginal failed, so the setting was not switched and there is
        // nothing to undo.
        if (wasSet == record.end()) return true;
        const auto value = record.find(kRecordValue);
        const bool set = wasSet->second == "1" && value != record.end() && !value->second.empty();
        const ProgramResult done =
            set ? RunProgram({"gsettings", "set", kSchema, kThemeKey, value->second})
                : RunProgram({"gsettings", "reset", kSchema, kThemeKey});
        problem = done.problem;
        return done.succeeded();
    }

    bool resetToDefault(std::string& problem) override {
        const ProgramResult done = RunProgram({"gsettings", "reset", kSchema, kThemeKey});
        problem = done.problem;
        return done.succeeded();
    }
};

}  // namespace

std::optional<std::string> GVariantString(std::string text) {
    // A lone quote mark would otherwise pass as both the opening and the closing one.
    if (text.size() < 2) return std::nullopt;
    const char quote = text.front();
    if ((quote != '\'' && quote != '"') || text.back() != quote) return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // The last character is the closing quote, so a backslash right before it has nothing
            // left to escape and the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            c = text[++i];
        } else if (c == quote) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

std::unique_ptr<SessionSetting> GSettingsSetting() {
    // Exits with 0 only when the schema and its key are there.
    if (!RunProgram({"gsettings", "writable", kSchema, kThemeKey}).succeeded()) return nullptr;
    return std::make_unique<GSettings>();
}

}  // namespace wayland
