// A small XDND source, dragging files onto a window as a file manager does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "xserver.h"

namespace xtest {

// file:// and the path with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) and '/'
// percent-encoded.
std::string FileUri(const std::string& absolutePath);

// Drags `uris` (text/uri-list) onto the top-level window `target`: Enter, Position at the
// window's centre (root coordinates), Drop on an accepting Status, serves the XdndSelection
// request, waits for Finished. False (with `error`) when `timeout` passes, on refusal, or for a
// target that is not XdndAware.
bool DropUris(const std::string& display, unsigned long target,
              const std::vector<std::string>& uris, std::string& error,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A client that speaks XDND badly, as a crashed file manager or any other client can. It keeps its
// connection while it lives, so that no later client is given the ids of the windows it destroyed.
// Neither call waits for an answer; `error` says what kept the messages from being sent.
class BadXdndPeer {
public:
    explicit BadXdndPeer(const std::string& display);
    ~BadXdndPeer();
    BadXdndPeer(const BadXdndPeer&) = delete;
    BadXdndPeer& operator=(const BadXdndPeer&) = delete;

    // XdndEnter and XdndPosition on `target` from a window of ours, which is then destroyed: once
    // this returns, the server knows the source is gone.
    bool dragAndVanish(unsigned long target, std::string& error);
    // One XdndPosition on `target` that names as its source a window destroyed before, with no
    // XdndEnter first.
    bool forgePosition(unsigned long target, std::string& error);

private:
    DisplayPtr dpy_;
};

}  // namespace xtest
