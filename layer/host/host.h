// What differs by the host MOXEL is built for, behind one small file per host that CMake chooses
// (host_posix.cpp, host_win32.cpp), so that the files of the layer and of the tools read the same
// everywhere. Plain C++ in and out: no platform header, none of the layer's.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// ---- Files, named in UTF-8 and read as the bytes they hold ----

// Opened for reading, whatever it is (the caller looks at what it has opened), without waiting on
// it (a FIFO without a writer does not hold the open), as bytes, and not handed to programs
// started later; -1 when it cannot be, a name that is not UTF-8 among the reasons.
int OpenForReading(const char* utf8Name);
// Whether the open file is a regular one, and its size, counted in 64 bits on every host.
bool Stat(int fd, bool& regular, long long& size);
// lseek(2), counted in 64 bits on every host; -1 when it fails.
long long Seek(int fd, long long offset, int whence);
// read(2): the bytes read, 0 at the end, -1 when it fails (errno says why).
long long Read(int fd, void* buffer, std::size_t count);
void Close(int fd);

// The flag of open(2) that keeps a file's bytes as they are: O_BINARY where the C library would
// otherwise turn line ends around and stop at 0x1A (Windows), none elsewhere.
extern const int kBinaryOpen;

// ---- Paths, which are UTF-8 strings inside MOXEL ----

// std::filesystem's path of a UTF-8 string, and back: on Windows a plain string would be read in
// the ANSI code page.
std::filesystem::path PathOfUtf8(std::string_view utf8);
std::string Utf8OfPath(const std::filesystem::path& path);
// The characters after which a file's name begins: "/" on POSIX (where "\" is a character of
// names like any other), "\" and "/" on Windows.
std::string_view PathSeparators();

// ---- Processes ----

// Whether this process can be copied as it stands, its memory and all (fork): not on Windows.
bool CanCopyProcess();
// `run` run in such a copy, waited for; the copy's exit code (`run`'s result, its low eight bits),
// or -1 when no copy could be made or it did not exit.
int RunInCopy(const std::function<int()>& run);

}  // namespace host
