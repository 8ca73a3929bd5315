// Other clients of the desktop, connected and idle, each with a window whose cursor is the theme's
// arrow loaded by name, as an application's is: every change of the arrow by name reaches them.
#pragma once

#include <string>
#include <vector>

#include "xserver.h"

namespace bench {

class IdleClients {
public:
    // False from ok() when any of them could not connect or make its window.
    IdleClients(const std::string& display, int count);
    bool ok() const { return ok_; }

private:
    std::vector<xtest::DisplayPtr> clients_;
    bool ok_ = true;
};

}  // namespace bench
