// mkcur ART OUT: makes a 32 x 32 monochrome cursor file from cursor text art.
// mkcur IMAGE OUT.cur [--hotspot X Y]: makes the same from any cursor file or PNG image, reduced as
// MOXEL reduces it, so that what MOXEL would apply can be seen and kept. The input's content, not
// its name, tells which it is.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cursorart.h"
#include "cursorfile.h"
#include "host.h"
#include "moxel_version.h"
#include "png_image.h"

namespace {

// Every failure is one line naming the file it concerns.
int Fail(const std::string& file, const std::string& problem) {
    std::fprintf(stderr, "mkcur: %s: %s\n", file.c_str(), problem.c_str());
    return 1;
}

const char kUsage[] =
    "usage: mkcur ART OUT\n"
    "       mkcur IMAGE OUT.cur [--hotspot X Y]\n";

const char kHelp[] =
    "Writes OUT, a monochrome 32 x 32 cursor file. ART is cursor text art: 32 lines of 32 of\n"
    "# (black) O (white) . (transparent) ~ (inverted), then \"hotspot X Y\". IMAGE is any cursor\n"
    "file or PNG image, reduced as MOXEL reduces it; --hotspot gives a PNG image its hot spot.\n"
    "The input's content, not its name, tells which it is.\n";

// Up to one byte more than `most`, so that a longer file shows itself without being read whole.
std::optional<std::string> ReadAll(const std::string& path, std::size_t most, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | host::kBinaryOpen);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while (text.size() <= most && (got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (got < 0) error = std::strerror(errno);
    ::close(fd);
    if (got < 0) return std::nullopt;
    return text;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = EIO;  // a device that takes nothing would never finish
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The bytes go to a name beside `path` first, so that `path` is either whole or untouched.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string temp = path + ".mkcur-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | host::kBinaryOpen, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    // std::filesystem's rename replaces `path` on Windows too, where the C library's refuses to.
    std::error_code renamed;
    if (ok) std::filesystem::rename(temp, path, renamed);
    if (ok && renamed) {
        error = renamed.message();
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

using HotSpot = std::optional<std::pair<int, int>>;

// Cursor text art is text; cursor files and PNG images are not (both hold control bytes early on).
bool IsText(std::string_view bytes) {
    for (unsigned char c : bytes)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return true;
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::optional<cursorart::Art> FromArt(const std::string& text, std::string& error) {
    auto art = cursorart::Parse(text, error);
    if (!art) return std::nullopt;
    if (art->width() != 32 || art->height() != 32) {
        error = "the art is " + std::to_string(art->width()) + " x " + std::to_string(art->height()) +
                " (columns x rows); a cursor is 32 x 32";
        return std::nullopt;
    }
    return art;
}

std::optional<cursorart::Art> FromPng(const std::string& bytes, const HotSpot& hot, std::string& error) {
    auto info = cursor::PngInfo(AsBytes(bytes), error);
    if (!info) return std::nullopt;
    const auto [x, y] = hot.value_or(std::pair{0, 0});
    if (x >= info->width || y >= info->height) {
        error = "the hot spot " + std::to_string(x) + " " + std::to_string(y) + " lies outside 0.." +
                std::to_string(info->width - 1) + " by 0.." + std::to_string(info->height - 1);
        return std::nullopt;
    }
    return cursor::ArrowOfPng(AsBytes(bytes), x, y, error);
}

int Make(const std::string& inPath, const std::string& outPath, const HotSpot& hot) {
    std::string error;
    auto bytes = ReadAll(inPath, cursor::kLongestFile, error);
    if (!bytes) return Fail(inPath, "cannot read: " + error);
    if (bytes->size() > cursor::kLongestFile)
        return Fail(inPath, "the file is longer than 1 MiB; no cursor file is");

    const bool png = cursor::IsPng(AsBytes(*bytes)), art = !png && IsText(*bytes);
    if (hot && !png)
        return Fail(inPath, std::string(art ? "cursor text art" : "a cursor file") +
                                " has its own hot spot; --hotspot is for PNG images");
    std::optional<cursorart::Art> made = png ? FromPng(*bytes, hot, error)
                                         : art ? FromArt(*bytes, error)
                                               : cursor::ArrowOfCursorFile(AsBytes(*bytes), error);
    if (!made) return Fail(inPath, error);
    // MOXEL refuses a cursor that shows nothing; art is drawn as the user says, with a word.
    const bool visible = cursor::HasVisiblePixel(*made);
    if (!visible && !art) return Fail(inPath, "no pixel of it shows; MOXEL refuses such a cursor");
    if (!WriteFile(outPath, cursorart::ToCurFile(*made), error))
        return Fail(outPath, "cannot write: " + error);
    if (!visible)
        std::fprintf(stderr, "mkcur: %s: warning: no pixel of it shows; MOXEL refuses such a cursor\n",
                     outPath.c_str());
    return 0;
}

bool ParseCoordinate(std::string_view word, int& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    HotSpot hot;
    bool help = false, version = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--hotspot") {
            int x = 0, y = 0;
            if (hot || i + 2 >= argc || !ParseCoordinate(argv[i + 1], x) ||
                !ParseCoordinate(argv[i + 2], y)) {
                std::fprintf(stderr, "mkcur: --hotspot takes two numbers from 0, once\n%s", kUsage);
                return 2;
            }
            hot = std::pair{x, y};
            i += 2;
        } else {
            std::fprintf(stderr, "mkcur: unknown option %s\nmkcur --help lists the options.\n",
                         argv[i]);
            return 2;
        }
    }
    if (help) {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (version) {
        std::printf("mkcur %s\n", kMoxelVersion);
        return 0;
    }
    if (files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return Make(files[0], files[1], hot);
}
