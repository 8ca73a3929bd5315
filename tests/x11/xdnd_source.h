// A small XDND source, dragging files onto a window as a file manager does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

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

// Sources that misbehave, as a crashed file manager or any other client can. Neither waits for
// an answer; `error` says what kept the message from being sent.

// XdndEnter and XdndPosition on `target` from a source that then goes away, its window and
// connection with it: it returns once the source's window is seen gone.
bool DragAndVanish(const std::string& display, unsigned long target, std::string& error);

// One XdndPosition on `target` that names as its source a window that no longer exists, with
// no XdndEnter before it.
bool ForgePosition(const std::string& display, unsigned long target, std::string& error);

}  // namespace xtest
