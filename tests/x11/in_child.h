// A test's body run in a child process of its own, for code that keeps state of the whole
// process: FLTK's one display, signal handlers, a guardian forked from it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace xtest {

// What went wrong in the child: what `body` returned (empty when nothing did), or how the child
// failed to end within `bound` by returning.
std::string InChild(const std::function<std::string()>& body,
                    std::chrono::seconds bound = std::chrono::seconds(30));

}  // namespace xtest
