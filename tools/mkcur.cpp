// mkcur ART OUT: makes a 32 x 32 monochrome cursor file from cursor text art.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cursorart.h"

namespace {

// Every failure is one line naming the file it concerns.
int Fail(const std::string& file, const std::string& problem) {
    std::fprintf(stderr, "mkcur: %s: %s\n", file.c_str(), problem.c_str());
    return 1;
}

std::optional<std::string> ReadAll(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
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
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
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
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int Make(const std::string& artPath, const std::string& outPath) {
    std::string error;
    auto text = ReadAll(artPath, error);
    if (!text) return Fail(artPath, "cannot read: " + error);
    auto art = cursorart::Parse(*text, error);
    if (!art) return Fail(artPath, error);
    auto bytes = cursorart::ToCurFile(*art);
    if (bytes.empty())
        return Fail(artPath, "the art is " + std::to_string(art->width()) + " x " +
                                 std::to_string(art->height()) +
                                 " (columns x rows); a cursor is 32 x 32");
    if (!WriteFile(outPath, bytes, error)) return Fail(outPath, "cannot write: " + error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkcur ART OUT\n");
        return 2;
    }
    return Make(argv[1], argv[2]);
}
