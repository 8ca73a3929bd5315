// The host is Windows: names are UTF-16 at the C library's wide calls, files are opened in
// binary, sizes and offsets are counted in 64 bits by the calls that do, and there is no fork.
#include "host.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "utf16.h"

namespace host {

// Binary, or the C library would stop at the first 0x1A byte; not inherited by programs the
// user's file might start.
int OpenForReading(const char* utf8Name) {
    const std::optional<std::u16string> name = Utf16OfUtf8(utf8Name);
    if (!name) return -1;
    const std::wstring wide(name->begin(), name->end());
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// The C library's plain calls count sizes and offsets in 32 bits, and a file of 4 GiB and more
// would seem short.
bool Stat(int fd, bool& regular, long long& size) {
    struct _stati64 st {};
    if (::_fstati64(fd, &st) != 0) return false;
    regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    size = st.st_size;
    return true;
}

long long Seek(int fd, long long offset, int whence) { return ::_lseeki64(fd, offset, whence); }

// The C library reads at most what an unsigned int counts at once.
long long Read(int fd, void* buffer, std::size_t count) {
    constexpr std::size_t kMostAtOnce = 1u << 30;
    return ::_read(fd, buffer, static_cast<unsigned>(count < kMostAtOnce ? count : kMostAtOnce));
}

void Close(int fd) { ::_close(fd); }

const int kBinaryOpen = _O_BINARY;

std::filesystem::path PathOfUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string_view PathSeparators() { return "\\/"; }

bool CanCopyProcess() { return false; }

int RunInCopy(const std::function<int()>&) { return -1; }

}  // namespace host
