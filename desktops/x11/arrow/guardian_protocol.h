// What MOXEL and its guardian program share: the descriptors it starts with and the state's words.
// Plain C++ without the standard library, so that the guardian links nothing beyond the C library.
#pragma once

#include <csignal>

namespace x11::guardian {

// Its end of a socket pair: the end of file is MOXEL's end, however it came. Nothing else is
// ever sent on it.
inline constexpr int kChannelFd = 3;
// A memory file of one std::atomic<char>: the last word MOXEL wrote, read once MOXEL has ended.
// The guardian maps it and closes the descriptor at once.
inline constexpr int kStateFd = 4;

// The signals the guardian outlives (Ctrl-C and the terminal closing are MOXEL's to handle; a
// write to MOXEL's closed end must not end it). They arrive blocked, so that none ends it while
// it loads, and it unblocks them once it ignores them.
inline constexpr int kOutlivedSignals[] = {SIGINT, SIGHUP, SIGPIPE};

inline constexpr char kChanged = 'C';   // MOXEL's arrow is in place: put the theme's back
inline constexpr char kOriginal = 'O';  // the theme's arrow is in place: nothing to do

// argv: the program, then the display's name (empty: the one in DISPLAY).
inline constexpr const char* kGuardianName = "moxel-guardian";
// The program the guardian becomes to restore, beside it, with the same arguments.
inline constexpr const char* kRestoreName = "moxel-restore";

}  // namespace x11::guardian
