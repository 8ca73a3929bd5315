// The program's resources, compiled into it and found by name.
#pragma once

#include <span>
#include <string_view>

#include "win16.h"

namespace layer {

// A 32 x 32 icon of 16 colours: an index into the standard 16-colour palette a pixel
// (0 black ... 7 light gray, 8 dark gray ... 15 white, in the platform's order), top row first.
struct IconResource {
    std::string_view name;
    int width = 32;
    int height = 32;
    std::span<const BYTE> pixels;
};

// Resources announce themselves when the program starts; `resource` must outlive the program.
void RegisterIconResource(const IconResource& resource);

}  // namespace layer
