// write-recorder.so: preloaded (LD_PRELOAD) into a program, it writes a line to the file named by
// XTEST_WRITES for each call by which the program would change the file system: a file opened to
// be written or made, a directory made, anything renamed, linked, removed or truncated. The call
// goes on as asked. A line: the process's name, the call, the path.
//
// Built apart from the sanitizers, so that it loads into any program; plain C calls only, since
// it runs inside the calls of the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// One of these bits is enough to count. O_RDONLY is 0 on Linux, so a plain read leaves nothing
// under the mask and goes unlogged, while O_RDONLY | O_CREAT is logged even if the file is already
// there.
constexpr int kChanging = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// Each wrapper calls this before it passes the call on, so a line stands for an attempt, including
// one that then fails. The log is opened and closed anew for each line, so no descriptor or other
// state is kept between calls; O_APPEND puts lines from several processes one after another in the
// same file.
void Record(const char* call, const char* path) {
    const char* log = getenv("XTEST_WRITES");
    // With the variable unset or empty nothing is logged, and the wrappers still pass their calls
    // on.
    if (log == nullptr || *log == '\0') return;
    // Straight to the kernel, past the calls recorded here.
    const long fd = syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A log that can't be opened costs the line only: the program's own call still goes ahead.
    if (fd < 0) return;
    // The question mark stays only if comm can't be opened; a read that fails or gives nothing
    // leaves the name empty.
    char name[64] = "?";
    const long named = syscall(SYS_openat, AT_FDCWD, "/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (named >= 0) {
        // One byte is held back for the terminator. The kernel ends the name with a newline, which
        // would split the log line: "xlogo\n" reads as n = 6, and the newline at index 5 is cut.
        const long n = syscall(SYS_read, named, name, sizeof name - 1);
        name[n > 0 ? n : 0] = '\0';
        if (n > 0 && name[n - 1] == '\n') name[n - 1] = '\0';
        syscall(SYS_close, named);
    }
    // The line is put together here so that it goes out in a single write, not mixed with another
    // process's. snprintf returns the length it wanted, not what fitted, so the write is capped at
    // sizeof line - 1, here 4223 bytes.
    char line[4096 + 128];
    const int length = snprintf(line, sizeof line, "%s %s %s\n", name, call, path ? path : "(null)");
    if (length > 0)
        syscall(SYS_write, fd, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
    syscall(SYS_close, fd);
}

// Takes an fopen mode: "r" and "rb" hold none of the three letters, while "r+b" matches by its
// plus sign. A null mode counts as no change and is left to the real function.
bool Changing(const char* mode) {
    return mode != nullptr && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'));
}

// RTLD_NEXT searches the objects loaded after this one, past the wrapper of the same name; calling
// that name directly would come back into the wrapper without end. The cast is unchecked, so
// Function must match the real signature.
template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Callers pass a mode only when a file may be made, so the flags decide whether the variable
// argument is read; otherwise 0 stands in. The caller does va_start and va_end.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

// NAME serves three times: as the exported symbol, unmangled through extern "C" so that the
// program's calls bind to it, as the word in the log, and as the name looked up for the real
// function.
#define OPEN_LIKE(NAME)                                                            \
    extern "C" int NAME(const char* path, int flags, ...) {                       \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        const mode_t mode = ModeOf(flags, arguments);                              \
        va_end(arguments);                                                         \
        if (flags & kChanging) Record(#NAME, path);                                \
        return Next<int (*)(const char*, int, ...)>(#NAME)(path, flags, mode);     \
    }
// The path is logged as given: one relative to dir is not resolved.
#define OPENAT_LIKE(NAME)                                                          \
    extern "C" int NAME(int dir, const char* path, int flags, ...) {              \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        const mode_t mode = ModeOf(flags, arguments);                              \
        va_end(arguments);                                                         \
        if (flags & kChanging) Record(#NAME, path);                                \
        return Next<int (*)(int, const char*, int, ...)>(#NAME)(dir, path, flags, mode); \
    }
// The checked forms that glibc's fortified headers call when open is given no mode, hence no
// variable arguments here.
#define FORTIFIED_OPEN(NAME)                                                       \
    extern "C" int NAME(const char* path, int flags) {                            \
        if (flags & kChanging) Record(#NAME, path);                                \
        return Next<int (*)(const char*, int)>(#NAME)(path, flags);               \
    }
#define FORTIFIED_OPENAT(NAME)                                                     \
    extern "C" int NAME(int dir, const char* path, int flags) {                   \
        if (flags & kChanging) Record(#NAME, path);                                \
        return Next<int (*)(int, const char*, int)>(#NAME)(dir, path, flags);     \
    }
#define FOPEN_LIKE(NAME)                                                           \
    extern "C" FILE* NAME(const char* path, const char* mode) {                   \
        if (Changing(mode)) Record(#NAME, path);                                   \
        return Next<FILE* (*)(const char*, const char*)>(#NAME)(path, mode);      \
    }
// freopen may be given a null path, to change the mode of the stream it has; Record then logs
// "(null)".
#define FREOPEN_LIKE(NAME)                                                         \
    extern "C" FILE* NAME(const char* path, const char* mode, FILE* stream) {     \
        if (Changing(mode)) Record(#NAME, path);                                   \
        return Next<FILE* (*)(const char*, const char*, FILE*)>(#NAME)(path, mode, stream); \
    }
// For calls that change something whatever their arguments. PARAMETERS and ARGUMENTS come with
// their own parentheses, which keep their commas from splitting the macro's arguments; PARAMETERS
// forms both the definition and the function pointer's type.
#define ALWAYS(NAME, RESULT, PARAMETERS, PATH, ARGUMENTS)                          \
    extern "C" RESULT NAME PARAMETERS {                                            \
        Record(#NAME, PATH);                                                       \
        return Next<RESULT(*) PARAMETERS>(#NAME) ARGUMENTS;                        \
    }

// The 64 forms are symbols of their own, so each needs its wrapper. Where a call takes two paths,
// the one logged is where the new name appears: rename("a", "b") logs b, and symlink logs the
// link, not its target.
OPEN_LIKE(open)
OPEN_LIKE(open64)
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)
FORTIFIED_OPEN(__open_2)
FORTIFIED_OPEN(__open64_2)
FORTIFIED_OPENAT(__openat_2)
FORTIFIED_OPENAT(__openat64_2)
FOPEN_LIKE(fopen)
FOPEN_LIKE(fopen64)
FREOPEN_LIKE(freopen)
FREOPEN_LIKE(freopen64)
ALWAYS(creat, int, (const char* path, mode_t mode), path, (path, mode))
ALWAYS(creat64, int, (const char* path, mode_t mode), path, (path, mode))
ALWAYS(mkdir, int, (const char* path, mode_t mode), path, (path, mode))
ALWAYS(mkdirat, int, (int dir, const char* path, mode_t mode), path, (dir, path, mode))
ALWAYS(mknod, int, (const char* path, mode_t mode, dev_t dev), path, (path, mode, dev))
ALWAYS(mknodat, int, (int dir, const char* path, mode_t mode, dev_t dev), path, (dir, path, mode, dev))
ALWAYS(rename, int, (const char* from, const char* to), to, (from, to))
ALWAYS(renameat, int, (int fromDir, const char* from, int toDir, const char* to), to,
       (fromDir, from, toDir, to))
ALWAYS(renameat2, int, (int fromDir, const char* from, int toDir, const char* to, unsigned flags),
       to, (fromDir, from, toDir, to, flags))
ALWAYS(link, int, (const char* from, const char* to), to, (from, to))
ALWAYS(linkat, int, (int fromDir, const char* from, int toDir, const char* to, int flags), to,
       (fromDir, from, toDir, to, flags))
ALWAYS(symlink, int, (const char* target, const char* path), path, (target, path))
ALWAYS(symlinkat, int, (const char* target, int dir, const char* path), path, (target, dir, path))
ALWAYS(unlink, int, (const char* path), path, (path))
ALWAYS(unlinkat, int, (int dir, const char* path, int flags), path, (dir, path, flags))
ALWAYS(rmdir, int, (const char* path), path, (path))
ALWAYS(remove, int, (const char* path), path, (path))
ALWAYS(truncate, int, (const char* path, off_t length), path, (path, length))
ALWAYS(truncate64, int, (const char* path, off_t length), path, (path, length))
