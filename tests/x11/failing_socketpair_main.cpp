// failing-socketpair PROGRAM [ARG...]: runs PROGRAM with every socketpair(2) failing with EMFILE,
// as in a process that has no descriptors left, and nothing else changed. Exit 127 when it cannot
// be run, 77 on a machine whose system calls it does not know.
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: failing-socketpair PROGRAM [ARG...]\n", stderr);
        return 127;
    }
    if (kArch == 0) {
        std::fputs("failing-socketpair: no filter for this machine's system calls\n", stderr);
        return 77;
    }
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socketpair, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Kept across exec, which no_new_privs lets an unprivileged process ask for.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("failing-socketpair: seccomp");
        return 127;
    }
    ::execvp(argv[1], argv + 1);
    std::perror("failing-socketpair: exec");
    return 127;
}
