// The host is POSIX (Linux, and anything else with fork): names are bytes, files are bytes.
#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host {

// O_NONBLOCK keeps a FIFO without a writer from holding the open.
int OpenForReading(const char* utf8Name) {
    return ::open(utf8Name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool Stat(int fd, bool& regular, long long& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    regular = S_ISREG(st.st_mode);
    size = static_cast<long long>(st.st_size);
    return true;
}

long long Seek(int fd, long long offset, int whence) {
    return static_cast<long long>(::lseek(fd, static_cast<off_t>(offset), whence));
}

long long Read(int fd, void* buffer, std::size_t count) {
    return static_cast<long long>(::read(fd, buffer, count));
}

void Close(int fd) { ::close(fd); }

const int kBinaryOpen = 0;

std::filesystem::path PathOfUtf8(std::string_view utf8) { return std::filesystem::path(utf8); }

std::string Utf8OfPath(const std::filesystem::path& path) { return path.string(); }

std::string_view PathSeparators() { return "/"; }

bool CanCopyProcess() { return true; }

int RunInCopy(const std::function<int()>& run) {
    std::fflush(nullptr);  // what is written so far is written once, not again by the copy
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int code = run();
        std::fflush(nullptr);
        ::_exit(code & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace host
