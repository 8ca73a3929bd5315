#include "x_proxy.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

namespace {

// The last number is not tried itself: displays 100 to 399 are, which are TCP ports 6100 to 6399.
constexpr int kFirstDisplay = 100, kLastDisplay = 400;
constexpr std::size_t kBacklog = 4
                                 << 20;  // stop reading a side while this much waits for the other
constexpr int kXFixesChangeCursor = 26, kXFixesChangeCursorByName = 27;
constexpr int kReply = 1, kError = 0, kGenericEvent = 35;

// Rounds up to a multiple of 4, as X pads its variable fields: 5 gives 8, and 8 stays 8.
std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// One client's connection: both sockets, what is on its way each way, and what it has said.
struct Connection {
    Fd client, server;
    std::string toServer, toClient;      // read, not yet written on
    std::string fromClient, fromServer;  // read, not yet counted (a message's start)
    // The byte order is learnt from the client's setup message and holds for both directions, so
    // the client's bytes must be counted before the server's answer is.
    bool bigEndian = false, setupSent = false, setupAnswered = false, done = false;
    CountingProxy::Counts counts;
    int lastRequest = -1;  // what the last request was, as roundTripsBy keys it
};

std::uint32_t Get16(const std::string& b, std::size_t at, bool big) {
    const auto u = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
    };
    return big ? (u(0) << 8 | u(1)) : (u(1) << 8 | u(0));
}

std::uint32_t Get32(const std::string& b, std::size_t at, bool big) {
    return big ? (Get16(b, at, true) << 16 | Get16(b, at + 2, true))
               : (Get16(b, at + 2, false) << 16 | Get16(b, at, false));
}

// As X clients reach a local server: at its abstract socket first, then at its file, which a
// server ending at the same number as it started may have removed.
Fd ConnectToServer(const std::string& path) {
    for (const bool abstract : {true, false}) {
        Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (server.fd < 0) return server;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t skip = abstract ? 1 : 0;  // an abstract name starts with a NUL
        std::strncpy(address.sun_path + skip, path.c_str(), sizeof address.sun_path - 1 - skip);
        const socklen_t size = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                                  1 + path.size())
                                        : static_cast<socklen_t>(sizeof address);
        if (::connect(server.fd, reinterpret_cast<sockaddr*>(&address), size) == 0) return server;
    }
    return Fd();
}

}  // namespace

// The thread is declared last so that it is destroyed, and so joined, before the members it works
// on.
struct CountingProxy::Shared {
    Fd listener, wake[2];
    std::string serverPath;
    int xfixes = -1;
    mutable std::mutex mutex;  // guards the counts of `connections`
    // A list, because run() keeps pointers to its elements while accept() adds another; a vector
    // could move them.
    std::list<Connection> connections;
    std::jthread thread;

    void run(std::stop_token stop);
    void accept();
    void countFromClient(Connection& c);
    void countFromServer(Connection& c);
};

// The requests the client has sent, counted as the server numbers them.
void CountingProxy::Shared::countFromClient(Connection& c) {
    std::string& b = c.fromClient;
    std::size_t at = 0;
    for (;;) {
        const std::size_t left = b.size() - at;
        std::size_t size = 0;
        if (!c.setupSent) {
            // The setup message is 12 fixed bytes, then the authorization name and data, each
            // padded. A name of 18 bytes with 16 of data makes 12 + 20 + 16 = 48.
            if (left < 12) break;
            c.bigEndian = b[at] == 'B';
            size = 12 + Pad4(Get16(b, at + 6, c.bigEndian)) + Pad4(Get16(b, at + 8, c.bigEndian));
        } else {
            if (left < 4) break;
            std::uint32_t words = Get16(b, at + 2, c.bigEndian);
            if (words == 0) {  // BIG-REQUESTS: the length follows
                if (left < 8) break;
                words = Get32(b, at + 4, c.bigEndian);
            }
            // The length counts 4-byte units and includes the request's own header. The floor of 4
            // keeps `at` moving: with a size of 0 this loop would never end.
            size = std::max<std::size_t>(std::size_t{words} * 4, 4);
        }
        // An incomplete message stays in the buffer, from its first byte, until a later read
        // brings the rest.
        if (left < size) break;
        std::lock_guard lock(mutex);
        if (!c.setupSent) {
            c.setupSent = true;
        } else {
            ++c.counts.requests;
            const int major = static_cast<unsigned char>(b[at]);
            // Only extension requests, from 128 up, have a minor opcode in the second byte; in a
            // core request that byte is data. Major 138 with minor 26 becomes 138 * 256 + 26 =
            // 35354.
            c.lastRequest =
                major < 128 ? major : major * 256 + static_cast<unsigned char>(b[at + 1]);
            const int minor = static_cast<unsigned char>(b[at + 1]);
            if (major == xfixes &&
                (minor == kXFixesChangeCursor || minor == kXFixesChangeCursorByName))
                ++c.counts.cursorChanges;
        }
        at += size;
    }
    b.erase(0, at);
}

// Cuts the server's bytes into messages and matches each reply with the number of requests counted
// so far, so countFromClient must already have seen what the client sent.
void CountingProxy::Shared::countFromServer(Connection& c) {
    std::string& b = c.fromServer;
    std::size_t at = 0;
    for (;;) {
        const std::size_t left = b.size() - at;
        std::size_t size = 0;
        if (!c.setupAnswered) {
            if (left < 8) break;
            // The answer to the setup has 8 fixed bytes, whether it accepts or refuses, and gives
            // the length of the rest in 4-byte units.
            size = 8 + std::size_t{Get16(b, at + 6, c.bigEndian)} * 4;
        } else {
            if (left < 32) break;
            // The top bit only marks an event sent by another client, so it is masked off before
            // the type is compared.
            const int type = static_cast<unsigned char>(b[at]) & 0x7F;
            // Errors and ordinary events are exactly 32 bytes. Replies and generic events add the
            // length they state: 2 units make 32 + 8 = 40.
            size = 32;
            if (type == kReply || type == kGenericEvent)
                size += std::size_t{Get32(b, at + 4, c.bigEndian)} * 4;
        }
        if (left < size) break;
        std::lock_guard lock(mutex);
        if (!c.setupAnswered) {
            c.setupAnswered = true;
            ++c.counts.roundTrips;
            ++c.counts.roundTripsBy[-1];
        } else {
            const int type = static_cast<unsigned char>(b[at]) & 0x7F;
            // A reply carries only the low 16 bits of its request's number, hence the mask below:
            // after 65537 requests the number to match is 1.
            if (type == kReply) {
                ++c.counts.replies;
                // Nothing sent since the request it answers: the client was waiting for it.
                if (Get16(b, at + 2, c.bigEndian) == (c.counts.requests & 0xFFFF)) {
                    ++c.counts.roundTrips;
                    ++c.counts.roundTripsBy[c.lastRequest];
                }
            } else if (type == kError) {
                ++c.counts.errors;
            }
        }
        at += size;
    }
    b.erase(0, at);
}

void CountingProxy::Shared::accept() {
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    Fd client(::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC));
    if (client.fd < 0) return;
    Fd server = ConnectToServer(serverPath);
    if (server.fd < 0) return;
    const int one = 1;
    ::setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    NonBlocking(client.fd);
    NonBlocking(server.fd);
    std::lock_guard lock(mutex);
    Connection& c = connections.emplace_back();
    c.counts.connection = static_cast<int>(connections.size());
    c.counts.clientPort = ntohs(peer.sin_port);
    std::swap(c.client.fd, client.fd);
    std::swap(c.server.fd, server.fd);
}

namespace {

// Reads what is there; false on end of file or an error.
bool ReadInto(int fd, std::string& a, std::string& b) {
    char buffer[65536];
    for (;;) {
        // Loops until the socket is empty. Each piece goes into both strings, one to be forwarded
        // unchanged and one for the counting, which erases whole messages at its own pace.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            a.append(buffer, static_cast<std::size_t>(n));
            b.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Writes what it can; false on an error.
bool WriteFrom(int fd, std::string& out) {
    while (!out.empty()) {
        const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket is no failure: the rest stays in `out`, and run() asks poll to report when
        // there is room again.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

}  // namespace

// The body of the forwarding thread. It alone changes the list and the connections, so it reads
// them without the lock and takes the lock only to change what counts() reads.
void CountingProxy::Shared::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::vector<pollfd> fds{{wake[0].fd, POLLIN, 0}, {listener.fd, POLLIN, 0}};
        // Runs parallel to `fds`: entry i has its client at 2 + 2i and its server at 3 + 2i, after
        // the wake pipe and the listener. A connection accepted during this pass is in neither and
        // waits for the next.
        std::vector<Connection*> open;
        for (Connection& c : connections) {
            if (c.done) continue;
            open.push_back(&c);
            // Named by direction: bytes waiting for the server need POLLOUT on the server's
            // socket, and those for the client on the client's. It is asked for only when there is
            // something to write, or poll would return at once each time.
            const short toServer = c.toServer.empty() ? 0 : POLLOUT;
            const short toClient = c.toClient.empty() ? 0 : POLLOUT;
            fds.push_back(
                {c.client.fd,
                 static_cast<short>((c.toServer.size() < kBacklog ? POLLIN : 0) | toClient), 0});
            fds.push_back(
                {c.server.fd,
                 static_cast<short>((c.toClient.size() < kBacklog ? POLLIN : 0) | toServer), 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) accept();
        // The client's side first: a request it sent before the reply came is counted before it.
        for (std::size_t i = 0; i < open.size(); ++i) {
            Connection& c = *open[i];
            const pollfd& client = fds[2 + 2 * i];
            const pollfd& server = fds[3 + 2 * i];
            bool alive = true;
            if (client.revents & (POLLIN | POLLHUP | POLLERR)) {
                alive = ReadInto(c.client.fd, c.toServer, c.fromClient);
                countFromClient(c);
            }
            if (server.revents & (POLLIN | POLLHUP | POLLERR)) {
                // The read stands before `&& alive` so that it still happens when the client has
                // just gone.
                alive = ReadInto(c.server.fd, c.toClient, c.fromServer) && alive;
                countFromServer(c);
            }
            alive =
                WriteFrom(c.server.fd, c.toServer) && WriteFrom(c.client.fd, c.toClient) && alive;
            if (!alive) {
                // The entry is kept for its counts. Setting both descriptors to -1 stops the Fd
                // destructors from closing the same numbers again, which may by then belong to
                // other files.
                std::lock_guard lock(mutex);
                c.done = c.counts.closed = true;
                ::close(c.client.fd);
                ::close(c.server.fd);
                c.client.fd = c.server.fd = -1;
            }
        }
    }
}

CountingProxy::CountingProxy(const std::string& serverDisplay, int xfixesOpcode)
    : shared_(std::make_shared<Shared>()) {
    Shared& s = *shared_;
    s.xfixes = xfixesOpcode;
    // ":99" becomes "/tmp/.X11-unix/X99".
    s.serverPath = "/tmp/.X11-unix/X" + serverDisplay.substr(serverDisplay.find(':') + 1);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = "pipe: " + std::string(std::strerror(errno));
        return;
    }
    s.wake[0].fd = pipeFds[0];
    s.wake[1].fd = pipeFds[1];
    for (int number = kFirstDisplay; number < kLastDisplay && display_.empty(); ++number) {
        Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener.fd < 0 ||
            ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener.fd, 16) != 0)
            continue;
        // A client can give up between poll and accept4; on a blocking listener the thread would
        // then wait there for the next one.
        NonBlocking(listener.fd);
        std::swap(s.listener.fd, listener.fd);
        display_ = "127.0.0.1:" + std::to_string(number);
    }
    if (display_.empty()) {
        error_ = "no free port for a display";
        return;
    }
    // Started last, when everything the thread reads is set. The reference stays good because the
    // destructor joins the thread before it lets go of `shared_`.
    s.thread = std::jthread([&s](std::stop_token stop) { s.run(stop); });
}

// The thread sleeps in poll without a timeout, so the stop request alone would not wake it; the
// byte in the pipe does. With a failed constructor there is no thread to stop.
CountingProxy::~CountingProxy() {
    if (!shared_->thread.joinable()) return;
    shared_->thread.request_stop();
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(shared_->wake[1].fd, &byte, 1);
    shared_->thread.join();
}

std::vector<CountingProxy::Counts> CountingProxy::counts() const {
    std::lock_guard lock(shared_->mutex);
    std::vector<Counts> out;
    for (const Connection& c : shared_->connections) out.push_back(c.counts);
    return out;
}

}  // namespace bench
