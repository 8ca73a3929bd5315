// sway's socket (SWAYSOCK), spoken here: each message "i3-ipc", its payload's length and its type
// (32 bits each, in the host's order), then the payload; the answer is framed alike. Every send
// and every read is bounded in time.
#pragma once

#include <optional>
#include <string>

namespace wayland {

inline constexpr unsigned kRunCommand = 0;
inline constexpr unsigned kGetOutputs = 3;

class SwayIpc {
public:
    // Connected to `path`; nothing when no sway listens there.
    static std::optional<SwayIpc> Connect(const std::string& path);
    SwayIpc(SwayIpc&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;
    SwayIpc& operator=(SwayIpc&&) = delete;
    ~SwayIpc();

    // The answer's payload; nothing when the socket failed, timed out or answered another type.
    std::optional<std::string> ask(unsigned type, const std::string& payload);

private:
    explicit SwayIpc(int fd) : fd_(fd) {}
    int fd_;
};

// A word sway's command parser takes as one argument as it stands: letters, digits and
// "-_.+@:/" only, not empty (sway splits commands on ';' and ',', arguments on blanks, and reads
// quotes itself).
bool SwayWord(const std::string& word);

}  // namespace wayland
