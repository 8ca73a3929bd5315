// A session bus of a test's own that may start dconf alone (no gvfsd, no at-spi), listening in the
// test's runtime folder; dconf then keeps its settings in the test's home. Ended at destruction,
// and with it the dconf it started.
#pragma once

#include <memory>
#include <string>

#include "process.h"

namespace waylandtest {

class PrivateBus {
public:
    // `folder`: where its configuration goes; `runtime` and `home`, the session's.
    PrivateBus(const std::string& folder, const std::string& runtime, const std::string& home);

    // Its address; empty, with problem() saying why, when it did not start.
    const std::string& address() const { return address_; }
    const std::string& problem() const { return problem_; }

private:
    std::unique_ptr<xtest::Process> bus_;
    std::string address_, problem_;
};

}  // namespace waylandtest
