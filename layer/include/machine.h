// The first face of the layer: the machine it models. A desktop describes it once, when the
// platform starts, and the layer checks it there.
#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "win16.h"

namespace layer {

// Services that the program is prepared to see fail; a machine may be made to fail them.
enum class Service {
    RegisterClass,
    CreateWindow,
    SetWindowPos,
    LoadCursor,
    GlobalLock,
    LocalAlloc,
    GlobalAlloc
};

// GetVersion's word for Windows `major`.`minor` (3.10 is 3 and 10) on DOS 5.0.
DWORD VersionWord(int major, int minor);

// A local heap is one segment at most: the 64 KiB that near offsets reach. The machine's is that
// large, so that it holds any path a platform names (PATH_MAX, 4096 bytes, on Linux).
inline constexpr DWORD kLargestLocalHeap = 0x10000;

struct Machine {
    DWORD version = VersionWord(3, 10);
    DWORD localHeapBytes = kLargestLocalHeap;
    // The global memory that GlobalAlloc hands out, all blocks together: a machine of 4 MB.
    DWORD globalHeapBytes = 4 * 1024 * 1024;
    // The system arrow as it is at start, in the platform's shape layout: the CURSORSHAPE header,
    // then its AND mask and its XOR mask. Its length must be what the header says.
    std::vector<BYTE> arrowShape;
    std::set<Service> failing;

    bool fails(Service service) const { return failing.contains(service); }
};

// How many bytes shape data with this header takes: the header, the AND mask, and an XOR mask of
// planes x bits per pixel; 0 when the header itself does not fit or cannot be right.
std::size_t ArrowShapeLength(std::span<const BYTE> shape);

// Empty when the machine can be modelled; otherwise what is wrong with it, in one sentence.
std::string MachineProblem(const Machine& machine);

}  // namespace layer
