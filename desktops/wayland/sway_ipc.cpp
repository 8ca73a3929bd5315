/*
 * Exchanges framed messages with sway over a Unix stream socket. Connect opens the socket with
 * time limits set, and ask then writes one header and payload and reads one header and payload
 * back, so requests on a connection go strictly one after another. The SwayIpc object owns the
 * descriptor and closes it when destroyed. SwayWord stands apart: callers use it to check text
 * before building it into a command.
 */
#include "sway_ipc.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace wayland {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderBytes = sizeof kMagic + 8;
// 16 MiB. The length comes from the other side and sizes the string allocated in ask, so it is
// bounded first.
constexpr std::uint32_t kMaxAnswerBytes = 16u << 20;
constexpr int kTimeLimitSeconds = 5;

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, a peer that has closed the socket would end the process with
        // SIGPIPE instead of giving an error here.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the stream: an answer cut short fails like an error.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<SwayIpc> SwayIpc::Connect(const std::string& path) {
    sockaddr_un address{};
    // The path and its terminating null must both fit in sun_path, so a path exactly as long as
    // the array is refused too.
    if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // From here the object owns the descriptor, so the early return below closes it.
    SwayIpc ipc(fd);
    timeval limit{kTimeLimitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    return ipc;
}

SwayIpc::~SwayIpc() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> SwayIpc::ask(unsigned type, const std::string& payload) {
    char header[kHeaderBytes];
    std::memcpy(header, kMagic, sizeof kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto kind = static_cast<std::uint32_t>(type);
    std::memcpy(header + sizeof kMagic, &length, 4);
    std::memcpy(header + sizeof kMagic + 4, &kind, 4);
    if (!SendAll(fd_, header, sizeof header) || !SendAll(fd_, payload.data(), payload.size()))
        return std::nullopt;
    if (!ReadAll(fd_, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    std::uint32_t answerLength = 0, answerType = 0;
    std::memcpy(&answerLength, header + sizeof kMagic, 4);
    std::memcpy(&answerType, header + sizeof kMagic + 4, 4);
    // A return here leaves the payload unread, so the next ask on this connection would start in
    // the middle of a message. Drop the connection after any failure.
    if (answerType != kind || answerLength > kMaxAnswerBytes) return std::nullopt;
    std::string answer(answerLength, '\0');
    if (!ReadAll(fd_, answer.data(), answer.size())) return std::nullopt;
    return answer;
}

bool SwayWord(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("-_.+@:/", c) != nullptr))
            return false;
    return true;
}

}  // namespace wayland
