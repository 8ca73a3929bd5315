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

}  // namespace xtest
