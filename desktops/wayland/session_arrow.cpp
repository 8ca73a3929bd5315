/*
 * Puts MOXEL's arrow into the running session and takes it out again. put saves the settings'
 * original values on disk before it changes the first of them, then writes a cursor theme and
 * switches the settings to it; restore, or RestoreRecorded in a later run, goes by that record.
 * record_ also marks that the recording is done, and recorded_ runs parallel to settings_, telling
 * which of them may be switched. What fails is gathered in problem, and one setting's failure does
 * not hold up the others.
 */
#include "session_arrow.h"

#include <algorithm>
#include <cstdlib>

#include "cursor_theme_files.h"
#include "gsettings_setting.h"
#include "sway_setting.h"

namespace wayland {

namespace {

constexpr const char* kRecordTheme = "moxel.theme";  // the name of ours the session has now
constexpr int kUsualSize = 24;
constexpr int kLargestSize = 256;  // what the arrow is scaled to at most

// Appends instead of assigning, so that a later failure does not hide an earlier one: two of them
// read "first; second".
void Tell(std::string& problem, const std::string& what) {
    if (what.empty()) return;
    problem += (problem.empty() ? "" : "; ") + what;
}

// Both names of ours removed, whichever the session last had.
bool RemoveOurThemes(std::span<const char* const> cursorNames, std::string& problem) {
    const auto icons = IconsDirectory(false);
    if (!icons) return true;  // no ~/.icons: nothing of ours in it
    bool gone = true;
    for (const char* name : kThemeNames)
        if (!RemoveCursorTheme(*icons, name, cursorNames)) {
            Tell(problem, std::string("cannot remove ~/.icons/") + name);
            gone = false;
        }
    return gone;
}

bool RestoreFrom(const std::vector<std::unique_ptr<SessionSetting>>& settings,
                 const SessionRecord& record, std::span<const char* const> cursorNames,
                 std::string& problem) {
    bool back = true;
    for (const auto& setting : settings) {
        std::string why;
        if (!setting->restore(record, why)) {
            Tell(problem, setting->name() + " not put back: " + why);
            back = false;
        }
    }
    // Gone even when a setting stays: a theme that is gone falls back to the default.
    const bool removed = RemoveOurThemes(cursorNames, problem);
    // The record outlives a setting that could not be put back, so that a later run can try again.
    // A theme folder that could not be removed does not keep it, though the result is then false.
    if (back) {
        if (const auto directory = RecordDirectory(false)) directory->remove(kRecordFile);
    }
    return back && removed;
}

std::optional<SessionRecord> ReadRecord() {
    const auto directory = RecordDirectory(false);
    if (!directory) return std::nullopt;
    const auto text = directory->read(kRecordFile);
    return text ? ParseRecord(*text) : std::nullopt;
}

bool WriteRecord(const SessionRecord& record) {
    const auto directory = RecordDirectory(true);
    return directory && directory->write(kRecordFile, RecordText(record));
}

}  // namespace

bool OurThemeName(const std::string& name) {
    for (const char* ours : kThemeNames)
        if (name == ours) return true;
    return false;
}

// The order counts: the cursor size and the theme to inherit come from the first setting that
// gives one, so gsettings is asked before sway.
std::vector<std::unique_ptr<SessionSetting>> SessionSettings() {
    std::vector<std::unique_ptr<SessionSetting>> settings;
    // GTK follows gsettings on every compositor, sway's own windows too.
    if (auto gsettings = GSettingsSetting()) settings.push_back(std::move(gsettings));
    if (auto sway = SwaySetting()) settings.push_back(std::move(sway));
    return settings;
}

bool InWaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0';
}

SessionArrow::SessionArrow(std::vector<std::unique_ptr<SessionSetting>> settings)
    : settings_(std::move(settings)) {}

int SessionArrow::cursorSize() const {
    for (const auto& setting : settings_)
        if (const int size = setting->cursorSize(); size > 0) return size;
    // Reached when there is no setting, or none gives a size above 0.
    return kUsualSize;
}

// With a cursor size of 24 and a theme that has 24, 32, 48 and 512, the result is 24, 32, 48: 512
// is above kLargestSize, and the second 24 is dropped.
std::vector<int> SessionArrow::arrowSizes() const {
    std::vector<int> sizes = {cursorSize()};
    std::string inUse;
    for (const auto& setting : settings_)
        if (inUse.empty()) inUse = setting->themeInUse();
    for (std::uint32_t size : ThemeArrowSizes(inUse))
        if (size > 0 && size <= static_cast<std::uint32_t>(kLargestSize)) sizes.push_back(static_cast<int>(size));
    // unique drops only equal neighbours, hence the sort before it.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

bool SessionArrow::put(std::span<const char* const> cursorNames,
                       std::span<const CursorFrame> frames, std::string& problem) {
    if (settings_.empty()) return false;
    // Done once until a restore: after the switch the settings name MOXEL's theme, and recording
    // again would lose the originals.
    if (!record_) {
        // A record found is a MOXEL's that ended without restoring: what it found comes first.
        RestoreRecorded(cursorNames, problem);
        SessionRecord record;
        std::string inherits;
        // An earlier call may have filled this and then failed to write the record; the indexes
        // must match settings_ again.
        recorded_.clear();
        for (const auto& setting : settings_) {
            std::string why;
            // One whose value cannot be recorded is never changed: it could not be put back.
            recorded_.push_back(setting->recordOriginal(record, why));
            if (!recorded_.back()) Tell(problem, setting->name() + " cannot be read, and is left as it is: " + why);
            if (inherits.empty()) inherits = setting->themeInUse();
        }
        // MOXEL's theme must not inherit from itself, so a name of ours is replaced by an empty
        // one.
        record["moxel.inherits"] = OurThemeName(inherits) ? std::string() : inherits;
        // Written before anything changes, so that whatever ends MOXEL finds it.
        if (!WriteRecord(record)) {
            Tell(problem, "cannot write what the session's settings are (~/.local/state/moxel)");
            return false;
        }
        record_ = std::move(record);
    }
    const auto current = record_->find(kRecordTheme);
    // The two names take turns: the first put uses kThemeNames[0], the next kThemeNames[1], then
    // the first again. The theme the session was last given is thus not written over, and the
    // settings get a value that differs from that one.
    const std::string next = current != record_->end() && current->second == kThemeNames[0]
                                 ? kThemeNames[1]
                                 : kThemeNames[0];
    const auto icons = IconsDirectory(true);
    if (!icons || !WriteCursorTheme(*icons, next, (*record_)["moxel.inherits"], cursorNames, frames)) {
        Tell(problem, "cannot write MOXEL's cursor theme in ~/.icons/" + next);
        return false;
    }
    (*record_)[kRecordTheme] = next;
    // Should this fail, the record written earlier, with the original values in it, is still in
    // place.
    WriteRecord(*record_);
    // One setting that took the theme is enough for success; what the others said is then in
    // problem.
    bool any = false;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        if (!recorded_[i]) continue;
        const auto& setting = settings_[i];
        std::string why;
        if (setting->switchTo(next, cursorSize(), why))
            any = true;
        else
            Tell(problem, setting->name() + " did not take MOXEL's theme: " + why);
    }
    return any;
}

bool SessionArrow::restore(std::span<const char* const> cursorNames, std::string& problem) {
    if (!record_) return true;
    const bool back = RestoreFrom(settings_, *record_, cursorNames, problem);
    // Kept after a failure, so that restore can be called again and still knows the original
    // values.
    if (back) record_.reset();
    return back;
}

bool RestoreRecorded(std::span<const char* const> cursorNames, std::string& problem) {
    const auto settings = SessionSettings();
    if (const auto record = ReadRecord()) return RestoreFrom(settings, *record, cursorNames, problem);
    // No record, yet a setting may name a theme of ours that is gone: the default then, not none.
    const auto icons = IconsDirectory(false);
    bool back = true;
    for (const auto& setting : settings) {
        const std::string theme = setting->themeInUse();
        // A theme of ours whose folder is still there is left in use; only a name with nothing
        // behind it is reset.
        if (!OurThemeName(theme) || (icons && icons->has(theme))) continue;
        std::string why;
        if (!setting->resetToDefault(why)) {
            Tell(problem, setting->name() + " still names " + theme + ", which is gone: " + why);
            back = false;
        }
    }
    return back;
}

}  // namespace wayland
