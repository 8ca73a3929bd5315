// What the benchmark ran on, for its record.
#pragma once

#include <string>

namespace bench {

struct Machine {
    std::string cpu, cores, kernel, xvfb, compiler, buildType, date;
};

// `display` is the server measured on: an Xvfb that does not know -version is described by the
// version its server reports.
Machine DescribeMachine(const std::string& display);

}  // namespace bench
