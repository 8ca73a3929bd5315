// An XDND source that answers the request for its data as a careless or hostile client can: not
// at all, refusing, too late, in a wrong type or format, with far too much, or in increments
// (INCR) that stall or never end. It drops at the first status that accepts, and tells what the
// target did with the drop and what it left of the answers on its window.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xtest {

enum class Answer {
    Data,        // the list in one property, as a careful source gives it
    Increments,  // the list in increments (INCR) of `chunk` bytes, as a careful source gives a big one
    Refuse,      // the conversion refused (property None)
    Silent,      // no answer, ever
    Late,        // the list, once the target has finished the drop
    Format32,    // the list's bytes as 32-bit items
    WrongType,   // the list's bytes as image/png
    Stall,       // increments announced, none sent
    Trickle,     // increments of one byte, each a quarter of a second after the last was taken, to no end
    KeepAlive,   // increments announced, and each quarter of a second one written and deleted at
                 // once, to no end
};

struct HostileDrop {
    Answer answer = Answer::Data;
    std::string list;            // the text/uri-list it holds
    std::size_t chunk = 65536;   // the size of each increment
    std::size_t announced = 0;   // the size INCR announces; 0: the list's own
    // Offers the drag to a window that says it takes no drops, and drops at once without waiting
    // for a status, as a source that heeds nothing can.
    bool unbidden = false;
};

struct DropOutcome {
    std::string error;  // what kept the drag from being made, or the Finished from coming
    long version = 0;   // of XDND, as the target's XdndAware allowed
    bool finished = false;
    bool taken = false;  // the Finished said the drop was taken (version 5 on)
    int requests = 0;    // for the list
    int requestsBeforeDrop = 0;
    std::chrono::milliseconds finishedAfter{};  // from the drop
    // The properties its answers wrote that were still on the target's windows once the drop was
    // finished and the target had had `settle` to delete them: "NAME (N bytes)".
    std::vector<std::string> leftBehind;
};

// Drags `how.list` onto the top-level window `target` and drops it there, answering as `how`
// says; waits up to `timeout` for the XdndFinished. `tell` hears what happens as it happens
// ("asked", "increments begun", "dropped").
DropOutcome DropAnswering(const std::string& display, unsigned long target, const HostileDrop& how,
                          std::chrono::milliseconds timeout,
                          std::chrono::milliseconds settle = std::chrono::seconds(10),
                          const std::function<void(std::string_view)>& tell = {});

// A uri-list of `uris` after comment lines that make it at least `size` bytes long.
std::string PaddedUriList(const std::vector<std::string>& uris, std::size_t size = 0);

}  // namespace xtest
