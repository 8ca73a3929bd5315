// An X protocol proxy that counts, for each connection through it, the requests, the replies and
// the round trips: the replies the client waited for, having sent nothing since the request they
// answer (and the connection's setup, which every client waits for). The client's requests are
// numbered as the server numbers them, one a request from the setup on; a reply carries the
// number of its request.
//
// A client reaches it at display 127.0.0.1:N (TCP, a port no Xvfb of ours listens on); it goes on
// to the server through the server's own local socket. It sits in the path: what goes through it
// is slower, so it counts, and nothing through it is timed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class CountingProxy {
public:
    // `serverDisplay` is the local server's ":N"; `xfixesOpcode` the XFIXES major opcode on it, so
    // that a connection's changes of other clients' cursors (XFixesChangeCursorByName and
    // XFixesChangeCursor) are told apart.
    CountingProxy(const std::string& serverDisplay, int xfixesOpcode);
    ~CountingProxy();
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

    struct Counts {
        int connection = 0;  // numbered from 1 as they come
        int clientPort = 0;  // the TCP port the client connects from, which tells its own apart
        std::uint64_t requests = 0, replies = 0, roundTrips = 0, errors = 0, cursorChanges = 0;
        bool closed = false;
        // The round trips by the request waited for: its major opcode, and for an extension's
        // request (major 128 and up) its minor one, as major * 256 + minor; -1 for the setup.
        std::map<int, std::uint64_t> roundTripsBy;
    };
    // Every connection so far, in the order they came.
    std::vector<Counts> counts() const;

    struct Shared;  // with the thread that forwards

private:
    std::shared_ptr<Shared> shared_;
    std::string display_, error_;
};

}  // namespace bench
