// The icons the program's resources registered, found by name and by handle.
#pragma once

#include <string_view>

#include "resources.h"
#include "win16.h"

namespace layer {

HICON FindIconResource(std::string_view name);
HICON StockIconHandle();
// The resource behind an icon handle; null for the stock icon or a handle that is none.
const IconResource* IconOf(HICON hicon);

}  // namespace layer
