// A program run as a user's shell would run it, but with no shell between: its arguments reach it
// as they are, its standard input is empty, and what it writes is kept.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace fixtures {

struct Ran {
    int status = -1;  // its exit status; -1 when it did not end by itself, `err` then saying why
    std::string out;  // its standard output and error, Windows' \r\n read as \n
    std::string err;
};

// `environment` changes this process's environment for the program: "NAME=VALUE" sets NAME, "NAME"
// removes it. A program still running after `limit` is killed, and the run says so.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {},
               std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace fixtures
