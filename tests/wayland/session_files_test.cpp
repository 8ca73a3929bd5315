// MOXEL's own files in a Wayland session: the Xcursor file as libXcursor reads it, the directory
// of our own that follows no symlink planted in it, the record and the words put into sway's
// commands.
#include <gtest/gtest.h>

#include <X11/Xcursor/Xcursor.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cursor_theme_files.h"
#include "gsettings_setting.h"
#include "json_value.h"
#include "named_cases.h"
#include "own_directory.h"
#include "session_arrow.h"
#include "session_record.h"
#include "sway_ipc.h"
#include "xcursor_file.h"

namespace {

namespace fs = std::filesystem;
using wayland::CursorFrame;

// A square, opaque test image whose pixels differ by position, so that swapped or shifted ones are
// noticed. The product wraps at 32 bits and the shift leaves 24, which keeps the alpha byte at ff:
// pixel 0 is 0xff000000, pixel 1 is 0xff9e3779.
CursorFrame Frame(std::uint32_t size, std::uint32_t xhot, std::uint32_t yhot) {
    CursorFrame frame{size, size, size, xhot, yhot, {}};
    for (std::uint32_t i = 0; i < size * size; ++i) frame.argb.push_back(0xff000000u | (i * 2654435761u >> 8));
    return frame;
}

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "moxel-wayland-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, which is why the pattern is a modifiable
        // string and becomes the path afterwards.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    ~Folder() {
        // With an error code remove_all reports failure without throwing, as a destructor must. It
        // removes symlinks themselves and does not go into what they name, which matters for the
        // links the tests plant.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(XcursorFile, IsReadByLibXcursorAsWrittenAtEachSize) {
    // The sizes are out of order and the hot spots lie at edges: 23,23 is the very last pixel of a
    // 24 pixel square and still has to be accepted.
    const std::vector<CursorFrame> frames = {Frame(32, 10, 0), Frame(48, 15, 1), Frame(24, 23, 23)};
    const auto bytes = wayland::XcursorFileBytes(frames);
    ASSERT_FALSE(bytes.empty());
    for (const CursorFrame& frame : frames) {
        // libXcursor reads from a stdio stream, so the bytes are opened as a file in memory. The
        // const_cast only satisfies the parameter's type, as the mode is read-only.
        std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
        ASSERT_NE(file, nullptr);
        // libXcursor picks the size nearest to the one asked for, so a missing size would still
        // give an image; the comparison of image.size below is what shows that the exact one was
        // found.
        XcursorImages* images = XcursorFileLoadImages(file, static_cast<int>(frame.nominalSize));
        std::fclose(file);
        ASSERT_NE(images, nullptr) << "size " << frame.nominalSize;
        ASSERT_EQ(images->nimage, 1);
        const XcursorImage& image = *images->images[0];
        EXPECT_EQ(image.size, frame.nominalSize);
        EXPECT_EQ(image.width, frame.width);
        EXPECT_EQ(image.height, frame.height);
        EXPECT_EQ(image.xhot, frame.xhot);
        EXPECT_EQ(image.yhot, frame.yhot);
        EXPECT_EQ(std::vector<std::uint32_t>(image.pixels, image.pixels + image.width * image.height),
                  frame.argb);
        XcursorImagesDestroy(images);
    }
}

struct Unwritable {
    const char* name;
    CursorFrame frame;
};

class XcursorFileRefuses : public ::testing::TestWithParam<Unwritable> {};

TEST_P(XcursorFileRefuses, WhatNoReaderTakes) {
    // The function takes a sequence of frames, here of one. An empty result is how it refuses.
    const CursorFrame frames[] = {GetParam().frame};
    EXPECT_TRUE(wayland::XcursorFileBytes(frames).empty());
}

// One pixel of 32 * 32 = 1024 is taken away, leaving 1023 while width and height still claim the
// full square.
CursorFrame ShortOfPixels() {
    CursorFrame frame = Frame(32, 0, 0);
    frame.argb.pop_back();
    return frame;
}

// A 32 pixel image has columns and rows 0 to 31, so a hot spot at 32 is the first one outside it.
// Each of the two directions is tried with the other at 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, XcursorFileRefuses,
    ::testing::Values(Unwritable{"HotSpotRightOfIt", Frame(32, 32, 0)},
                      Unwritable{"HotSpotBelowIt", Frame(32, 0, 32)},
                      Unwritable{"NoPixels", CursorFrame{32, 0, 0, 0, 0, {}}},
                      Unwritable{"PixelsShortOfItsSize", ShortOfPixels()}),
    named_cases::ByName());

TEST(XcursorFile, SizesAreReadBackEachOnceSmallestFirst) {
    // Two frames share the size 48, so three frames give two sizes, and the order 48, 24, 48 comes
    // back as 24, 48.
    const std::vector<CursorFrame> frames = {Frame(48, 0, 0), Frame(24, 0, 0), Frame(48, 1, 1)};
    const auto bytes = wayland::XcursorFileBytes(frames);
    EXPECT_EQ(wayland::XcursorFileSizes(bytes), (std::vector<std::uint32_t>{24, 48}));
    // Twenty bytes end inside the file's table of contents, past its 16 byte header. Such a file
    // gives no sizes, and neither does one whose first byte is not that of an Xcursor file.
    EXPECT_TRUE(wayland::XcursorFileSizes(std::span(bytes).first(20)).empty());
    std::vector<std::uint8_t> other = bytes;
    other[0] = 'Y';
    EXPECT_TRUE(wayland::XcursorFileSizes(other).empty());
}

TEST(CursorTheme, SizesOfTheThemeInUseFollowWhatItInherits) {
    Folder home;
    const char* previous = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the text that getenv points to.
    // Afterwards `previous` is only tested for null.
    const std::string kept = previous ? previous : "";
    ::setenv("HOME", home.path().c_str(), 1);
    const fs::path icons = home.path() / ".icons";
    fs::create_directories(icons / "base" / "cursors");
    fs::create_directories(icons / "child");
    // "child" has no cursors of its own, so its sizes can come only through "base". "other" does
    // not exist, and a missing parent must not spoil the answer.
    std::ofstream(icons / "child" / "index.theme") << "[Icon Theme]\nName=child\nInherits=base,other\n";
    const CursorFrame frames[] = {Frame(32, 0, 0), Frame(64, 0, 0)};
    const auto bytes = wayland::XcursorFileBytes(frames);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the sizes are read.
    std::ofstream(icons / "base" / "cursors" / "left_ptr", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(wayland::ThemeArrowSizes("child"), (std::vector<std::uint32_t>{32, 64}));
    EXPECT_EQ(wayland::ThemeArrowSizes("base"), (std::vector<std::uint32_t>{32, 64}));
    EXPECT_TRUE(wayland::ThemeArrowSizes("no-such-theme-here").empty());
    EXPECT_TRUE(wayland::ThemeArrowSizes("../base").empty());
    if (previous) ::setenv("HOME", kept.c_str(), 1);
}

// A theme's files that are no files are passed over, and none is waited on: a pipe where the
// arrow's file or index.theme should be, a folder, and a link to an endless device.
TEST(CursorTheme, WhatIsNoFileInAThemeIsNotReadNorWaitedOn) {
    Folder home;
    const char* previous = std::getenv("HOME");
    const std::string kept = previous ? previous : "";
    ::setenv("HOME", home.path().c_str(), 1);
    const fs::path icons = home.path() / ".icons";
    for (const char* theme : {"piped", "foldered", "endless"}) fs::create_directories(icons / theme / "cursors");
    // Opening a pipe to read waits for a writer, and none comes here; reading /dev/zero never
    // reaches an end. Either would hang a reader that does not first look at what kind of file it
    // has.
    ASSERT_EQ(::mkfifo((icons / "piped" / "cursors" / "left_ptr").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((icons / "piped" / "index.theme").c_str(), 0600), 0);
    fs::create_directories(icons / "foldered" / "cursors" / "left_ptr");
    fs::create_directories(icons / "foldered" / "index.theme");
    fs::create_symlink("/dev/zero", icons / "endless" / "cursors" / "left_ptr");
    // In a child of its own, so that a read that waits is ended, and told, within the bound.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child gives its answer as exit status, 0 when none of the themes had sizes. It leaves by
    // _exit, which runs no exit handlers and no destructors, so the folder stays for the parent to
    // remove.
    if (child == 0) {
        bool none = true;
        for (const char* theme : {"piped", "foldered", "endless"}) none = none && wayland::ThemeArrowSizes(theme).empty();
        ::_exit(none ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t ended = 0;
    // WNOHANG makes waitpid return 0 at once while the child still runs, so the loop can look at
    // the clock between sleeps of 20 ms.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Still 0 means that the deadline passed with the child running. It is killed and then waited
    // for, so that no zombie stays behind.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "the theme's sizes were still being read after 20 s: a pipe or a device was read";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a theme whose files are no files gave sizes, or its reading ended abnormally (status " << status << ")";
    }
    if (previous) ::setenv("HOME", kept.c_str(), 1);
}

TEST(XcursorFile, OfNoFrameIsNothing) { EXPECT_TRUE(wayland::XcursorFileBytes({}).empty()); }

TEST(OwnDirectory, WritesInPlaceOfAPlantedSymlinkWithoutFollowingIt) {
    Folder folder;
    const fs::path victim = folder.path() / "victim";
    std::ofstream(victim) << "untouched";
    auto dir = wayland::OwnDirectory::AtPath(folder.path().string());
    ASSERT_TRUE(dir);
    fs::create_symlink(victim, folder.path() / "left_ptr");
    ASSERT_TRUE(dir->write("left_ptr", std::string_view("ours")));
    // The link itself has to be gone, replaced by a plain file of the same name; the victim's
    // unchanged text shows that nothing was written through it.
    EXPECT_FALSE(fs::is_symlink(folder.path() / "left_ptr"));
    EXPECT_EQ(*dir->read("left_ptr"), "ours");
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
    // No temporary file of ours is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(OwnDirectory, ReadsNoSymlinkAndEntersNoSymlinkedOrSharedDirectory) {
    Folder folder;
    fs::create_directory(folder.path() / "elsewhere");
    std::ofstream(folder.path() / "elsewhere" / "file") << "theirs";
    fs::create_symlink(folder.path() / "elsewhere" / "file", folder.path() / "link");
    fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "theme");
    // The mode is set by chmod because the umask would take bits away from one given at creation.
    // With 0777 others may write there, which is reason enough for sub() to refuse it.
    fs::create_directory(folder.path() / "shared");
    ::chmod((folder.path() / "shared").c_str(), 0777);
    auto dir = wayland::OwnDirectory::AtPath(folder.path().string());
    ASSERT_TRUE(dir);
    EXPECT_FALSE(dir->read("link"));
    // The second argument lets sub() make a directory that is missing. Even so it must neither
    // enter the link nor put a directory in its place.
    EXPECT_FALSE(dir->sub("theme", true));
    EXPECT_FALSE(dir->sub("shared", false));
    // Removed, a symlink goes itself; what it names stays.
    EXPECT_TRUE(dir->remove("link"));
    EXPECT_TRUE(fs::exists(folder.path() / "elsewhere" / "file"));
    // A name that leads out of the directory is refused, so nothing is written beside it.
    EXPECT_FALSE(dir->write("../outside", std::string_view("x")));
}

TEST(OwnDirectory, MakesWhatIsMissingForItsOwnerAlone) {
    Folder folder;
    const fs::path deep = folder.path() / "a" / "b";
    auto dir = wayland::OwnDirectory::AtPath(deep.string());
    ASSERT_TRUE(dir);
    auto theme = dir->sub("moxel-arrow-a", true);
    ASSERT_TRUE(theme);
    // Each level made on the way is checked, the parents included, since one open to others would
    // let them replace what lies below it. owner_all is mode 0700.
    for (const fs::path& made : {folder.path() / "a", deep, deep / "moxel-arrow-a"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
}

TEST(CursorTheme, IsWrittenInheritingTheThemeInUseAndRemovedToItsLastFile) {
    Folder folder;
    auto icons = wayland::OwnDirectory::AtPath(folder.path().string());
    ASSERT_TRUE(icons);
    // The same cursor goes under both names. The size check on "default", the second one, shows
    // that the writing does not stop after the first.
    const char* names[] = {"left_ptr", "default"};
    const CursorFrame frames[] = {Frame(32, 1, 1)};
    ASSERT_TRUE(wayland::WriteCursorTheme(*icons, "moxel-arrow-b", "DMZ-White", names, frames));
    const fs::path theme = folder.path() / "moxel-arrow-b";
    std::ifstream index(theme / "index.theme");
    const std::string text(std::istreambuf_iterator<char>(index), {});
    EXPECT_NE(text.find("[Icon Theme]\n"), std::string::npos);
    // The newlines on both sides make this match a whole line, so a longer theme name or a key
    // ending in the same letters would not pass.
    EXPECT_NE(text.find("\nInherits=DMZ-White\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(theme / "cursors" / "default"), wayland::XcursorFileBytes(frames).size());
    EXPECT_TRUE(wayland::RemoveCursorTheme(*icons, "moxel-arrow-b", names));
    EXPECT_FALSE(fs::exists(theme));
}

TEST(CursorTheme, KeepsWhatItDidNotWrite) {
    Folder folder;
    auto icons = wayland::OwnDirectory::AtPath(folder.path().string());
    ASSERT_TRUE(icons);
    const char* names[] = {"left_ptr"};
    const CursorFrame frames[] = {Frame(32, 1, 1)};
    ASSERT_TRUE(wayland::WriteCursorTheme(*icons, "moxel-arrow-a", "Adwaita", names, frames));
    std::ofstream(folder.path() / "moxel-arrow-a" / "cursors" / "users-own") << "kept";
    // False tells that something stayed behind. The theme's own left_ptr is removed all the same,
    // while the foreign file keeps its folders in place.
    EXPECT_FALSE(wayland::RemoveCursorTheme(*icons, "moxel-arrow-a", names));
    EXPECT_TRUE(fs::exists(folder.path() / "moxel-arrow-a" / "cursors" / "users-own"));
    EXPECT_FALSE(fs::exists(folder.path() / "moxel-arrow-a" / "cursors" / "left_ptr"));
}

// Written as it is, the first name would end its line early and add a second Inherits line of its
// own. The whole name is dropped for "default", and an empty one is treated alike.
TEST(CursorTheme, InheritsTheDefaultForANameIndexThemeCannotHold) {
    EXPECT_NE(wayland::IndexTheme("moxel-arrow-a", "Evil\nInherits=x").find("\nInherits=default\n"),
              std::string::npos);
    EXPECT_NE(wayland::IndexTheme("moxel-arrow-a", "").find("\nInherits=default\n"), std::string::npos);
}

TEST(SessionRecord, ReadsBackWhatItWroteAndNothingCutShort) {
    const wayland::SessionRecord record = {{"gsettings.cursor-theme", "Adwaita"},
                                           {"gsettings.cursor-theme-set", "0"},
                                           {"sway.xcursor-theme", "DMZ-White"}};
    const std::string text = wayland::RecordText(record);
    EXPECT_EQ(wayland::ParseRecord(text), record);
    // A single byte missing at the end is enough for the record to be refused, so a shortened
    // value is not put back as if it were the original.
    EXPECT_FALSE(wayland::ParseRecord(text.substr(0, text.size() - 1)));
    EXPECT_FALSE(wayland::ParseRecord("no equals sign\n"));
    // A blank in the key makes the line invalid, although it has its equals sign.
    EXPECT_FALSE(wayland::ParseRecord("bad key=1\n"));
}

struct Word {
    const char* name;
    const char* word;
    bool taken;
};

class SwayWords : public ::testing::TestWithParam<Word> {};

TEST_P(SwayWords, AreTakenOnlyWhenSwayReadsThemAsOne) {
    EXPECT_EQ(wayland::SwayWord(GetParam().word), GetParam().taken) << GetParam().word;
}

// The refused words hold characters that sway's command syntax gives a meaning: "a;exec rm" would
// become two commands, "my theme" two arguments, and "$HOME" names a variable. The accepted ones
// consist of letters, digits, hyphens and dots.
INSTANTIATE_TEST_SUITE_P(
    Names, SwayWords,
    ::testing::Values(Word{"Theme", "Adwaita", true}, Word{"OurOwn", "moxel-arrow-a", true},
                      Word{"Output", "HEADLESS-1", true}, Word{"Dotted", "DMZ-White.v2", true},
                      Word{"Empty", "", false}, Word{"Semicolon", "a;exec rm", false},
                      Word{"Comma", "a,b", false}, Word{"Blank", "my theme", false},
                      Word{"Quote", "a\"b", false}, Word{"SingleQuote", "a'b", false},
                      Word{"Newline", "a\nexec x", false}, Word{"Tab", "a\tb", false},
                      Word{"Brace", "a}", false}, Word{"Dollar", "$HOME", false}),
    named_cases::ByName());

TEST(GVariantString, ReadsWhatGsettingsPrints) {
    // gsettings prints strings in GVariant's text form: in single quotes, or in double quotes when
    // the text has a single quote in it. The number 24 is a valid value there but no string.
    EXPECT_EQ(wayland::GVariantString("'Adwaita'"), "Adwaita");
    EXPECT_EQ(wayland::GVariantString("\"it's\""), "it's");
    // Without the C++ escaping the text is 'a\'b', where the backslash keeps the middle quote from
    // ending the string. The last check has the same quote without one and is refused.
    EXPECT_EQ(wayland::GVariantString("'a\\'b'"), "a'b");
    EXPECT_FALSE(wayland::GVariantString("24"));
    EXPECT_FALSE(wayland::GVariantString("'cut"));
    EXPECT_FALSE(wayland::GVariantString("'a'b'"));
}

TEST(Json, ReadsSwaysAnswers) {
    const auto outputs = wayland::ParseJson(
        R"([ { "name": "HEADLESS-1", "scale": 1.5, "active": true, "modes": [ ], "rect": { "x": 0 } },
             { "name": "HDMI-A-1", "scale": -1, "active": false, "escaped": "a\"\u00e9" } ])");
    ASSERT_TRUE(outputs && outputs->array());
    ASSERT_EQ(outputs->array()->size(), 2u);
    const auto& first = outputs->array()->front();
    EXPECT_EQ(*first.member("name")->string(), "HEADLESS-1");
    EXPECT_EQ(*first.member("scale")->number(), 1.5);
    EXPECT_TRUE(*first.member("active")->boolean());
    EXPECT_EQ(*outputs->array()->back().member("escaped")->string(), "a\"\xc3\xa9");
    EXPECT_EQ(first.member("missing"), nullptr);
    // In turn: an array left open, a comma with nothing after it, a missing colon, text after the
    // value, a bare newline inside a string, and a literal cut short.
    for (const char* broken : {"[", "[1,]", "{\"a\" 1}", "[1] 2", "\"a\nb\"", "tru"})
        EXPECT_FALSE(wayland::ParseJson(broken)) << broken;
    // These hundred nested arrays are well formed, so the refusal shows a limit on depth, which
    // keeps a deep answer from using up the stack.
    EXPECT_FALSE(wayland::ParseJson(std::string(100, '[') + std::string(100, ']')));
}

// A setting of the tests' own: what it is asked, in order, into a log; `readable` false, it cannot
// say what it holds.
class LoggedSetting final : public wayland::SessionSetting {
public:
    LoggedSetting(std::string key, bool readable, std::vector<std::string>& log)
        : key_(std::move(key)), readable_(readable), log_(log) {}
    std::string name() const override { return key_; }
    std::string themeInUse() const override { return "Base"; }
    int cursorSize() const override { return 48; }
    // Logged before the outcome is known, so a failed attempt shows too. A readable setting named
    // "one" leaves "one.value" in the record, which restore() looks up again.
    bool recordOriginal(wayland::SessionRecord& record, std::string& problem) override {
        log_.push_back(key_ + " read");
        if (!readable_) {
            problem = "unreadable";
            return false;
        }
        record[key_ + ".value"] = "Base";
        return true;
    }
    bool switchTo(const std::string& theme, int size, std::string&) override {
        log_.push_back(key_ + " to " + theme + " " + std::to_string(size));
        return true;
    }
    // Logs what the record held for this key, or "nothing", so the test sees from the log alone
    // what would have been put back.
    bool restore(const wayland::SessionRecord& record, std::string&) override {
        const auto value = record.find(key_ + ".value");
        log_.push_back(key_ + " back to " + (value == record.end() ? "nothing" : value->second));
        return true;
    }
    bool resetToDefault(std::string&) override {
        log_.push_back(key_ + " reset");
        return true;
    }

private:
    std::string key_;
    bool readable_;
    // A reference to the test's own vector, which has to outlive the SessionArrow that owns these
    // settings; the test declares it first for that.
    std::vector<std::string>& log_;
};

// The process's session for the test: a home of its own, no sway and no dconf of the user's.
class OwnSession {
public:
    OwnSession() {
        // Only variables that were set are kept, as copies, so that the destructor can tell an
        // unset one from an empty one.
        for (const char* name : {"HOME", "XDG_STATE_HOME", "SWAYSOCK", "GSETTINGS_BACKEND"})
            if (const char* value = std::getenv(name)) kept_.emplace_back(name, value);
        ::setenv("HOME", folder_.path().c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("SWAYSOCK");
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    ~OwnSession() {
        // All four are cleared first and then the kept ones set again, so a variable that did not
        // exist before does not exist afterwards. This runs before folder_ is destroyed, so HOME
        // is changed back while the folder is still there.
        for (const char* name : {"HOME", "XDG_STATE_HOME", "SWAYSOCK", "GSETTINGS_BACKEND"}) ::unsetenv(name);
        for (const auto& [name, value] : kept_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::path home() const { return folder_.path(); }

private:
    Folder folder_;
    std::vector<std::pair<std::string, std::string>> kept_;
};

// Two settings, one of them unreadable, share one log, so its order shows how put() works: it
// reads both, then switches the readable one. The record and theme files are looked for on disk
// after each step.
TEST(SessionArrow, RecordsBeforeItChangesAlternatesNamesAndPutsBackWhatItRecorded) {
    OwnSession session;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<wayland::SessionSetting>> settings;
    settings.push_back(std::make_unique<LoggedSetting>("one", true, log));
    settings.push_back(std::make_unique<LoggedSetting>("two", false, log));
    wayland::SessionArrow arrow(std::move(settings));
    ASSERT_TRUE(arrow.knowsSetting());
    EXPECT_EQ(arrow.cursorSize(), 48);
    const char* names[] = {"left_ptr"};
    const CursorFrame frames[] = {Frame(48, 1, 1)};
    const fs::path record = session.home() / ".local/state/moxel/session-arrow";
    std::string problem;
    // One readable setting is enough for success; the other is told of in `problem`, which is
    // therefore filled although the result is true.
    ASSERT_TRUE(arrow.put(names, frames, problem));
    EXPECT_NE(problem.find("two cannot be read"), std::string::npos) << problem;
    EXPECT_TRUE(fs::exists(record));
    EXPECT_TRUE(fs::exists(session.home() / ".icons/moxel-arrow-a/cursors/left_ptr"));
    // The second call reads nothing again, as the log shows with its single "one read". Reading
    // now would record moxel-arrow-a as the user's theme and lose "Base".
    ASSERT_TRUE(arrow.put(names, frames, problem));
    EXPECT_TRUE(fs::exists(session.home() / ".icons/moxel-arrow-b/cursors/left_ptr"));
    // The one that could not be read is never changed, and has nothing to be put back.
    EXPECT_EQ(log, (std::vector<std::string>{"one read", "two read", "one to moxel-arrow-a 48",
                                             "one to moxel-arrow-b 48"}));
    log.clear();
    // Both settings are asked to restore, the unreadable one too, but the record has no value for
    // it. Success also removes the record and both theme folders, whichever of them was in use
    // last.
    ASSERT_TRUE(arrow.restore(names, problem)) << problem;
    EXPECT_EQ(log, (std::vector<std::string>{"one back to Base", "two back to nothing"}));
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::exists(session.home() / ".icons/moxel-arrow-a"));
    EXPECT_FALSE(fs::exists(session.home() / ".icons/moxel-arrow-b"));
}

TEST(SessionArrow, WithNoSettingChangesNothingAndWritesNothing) {
    OwnSession session;
    // With no settings there is nothing to switch, so put() has to fail before it makes a folder.
    wayland::SessionArrow arrow({});
    EXPECT_FALSE(arrow.knowsSetting());
    const char* names[] = {"left_ptr"};
    const CursorFrame frames[] = {Frame(32, 1, 1)};
    std::string problem;
    EXPECT_FALSE(arrow.put(names, frames, problem));
    // Nor does a restore with nothing recorded, as the guardian's after a MOXEL that changed
    // nothing, or after its home has gone.
    EXPECT_TRUE(wayland::RestoreRecorded(names, problem)) << problem;
    // Theme folders go under .icons and the record under .local, as the test above shows, so the
    // absence of both means that nothing was written, not even an empty directory.
    EXPECT_FALSE(fs::exists(session.home() / ".icons"));
    EXPECT_FALSE(fs::exists(session.home() / ".local"));
}

}  // namespace
