// What MOXEL and its guardian program share: the descriptors it starts with and the state's words.
// Plain C++ and header-only atomics, so that the guardian links nothing beyond the C library.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>

namespace x11::guardian {

// Its end of a socket pair: the end of file is MOXEL's end, however it came. Nothing else is
// ever sent on it.
inline constexpr int kChannelFd = 3;
// A memory file of one State: the last words MOXEL wrote, read once MOXEL has ended. The guardian
// maps it and closes the descriptor at once.
inline constexpr int kStateFd = 4;

// The signals the guardian outlives (Ctrl-C and the terminal closing are MOXEL's to handle; a
// write to MOXEL's closed end must not end it). They arrive blocked, so that none ends it while
// it loads, and it unblocks them once it ignores them.
inline constexpr int kOutlivedSignals[] = {SIGINT, SIGHUP, SIGPIPE};

inline constexpr char kChanged = 'C';   // MOXEL's arrow is in place: put the theme's back
inline constexpr char kOriginal = 'O';  // the theme's arrow is in place: nothing to do

struct State {
    std::atomic<char> arrow;              // the last word MOXEL wrote: kChanged or kOriginal
    std::atomic<std::uint32_t> instance;  // MOXEL's window that owns its instance selection, or 0
    // The X server MOXEL's arrow is on, its process and when that started (x11::ServerProcess),
    // once MOXEL has connected and when it can be known; a pid of 0 otherwise. Written before the
    // first word of a change, which publishes it.
    std::atomic<int> serverPid;
    std::atomic<unsigned long long> serverStarted;
};
static_assert(std::atomic<char>::is_always_lock_free &&
                  std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<unsigned long long>::is_always_lock_free,
              "shared between processes");

// argv: the program, then the display's name (empty: the one in DISPLAY).
inline constexpr const char* kGuardianName = "moxel-guardian";
// The program the guardian becomes to restore, beside it: moxel-restore DISPLAY INSTANCE
// [PID STARTED], in decimal. INSTANCE is MOXEL's instance window, whose arrow it takes for its own
// (instance_selection.h); PID and STARTED are MOXEL's server, when MOXEL knew it.
inline constexpr const char* kRestoreName = "moxel-restore";

}  // namespace x11::guardian
