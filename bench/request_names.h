// The names of X requests, keyed as the counting proxy keys them, for the record.
#pragma once

#include <map>
#include <string>

namespace bench {

class RequestNames {
public:
    // The extensions' opcodes are the server's own at `display`.
    explicit RequestNames(const std::string& display);
    // "InternAtom", "XFIXES GetCursorImageAndName", "RENDER request 7", "the connection's setup".
    std::string operator()(int key) const;

private:
    std::map<int, std::string> extensions_;  // by major opcode
};

}  // namespace bench
