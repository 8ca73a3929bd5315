// The 16-bit values the layer hands out as handles, in ranges that never meet: a handle tells
// what it stands for by its range alone.
#pragma once

#include <cstddef>

#include "win16.h"

namespace layer {

// What the model makes and frees: the arrow cursor, classes' atoms, windows, menus, drops and
// global blocks, each a value of [kFirstObject, kPastLastObject) that no live object holds. Below
// it, 0 is no handle.
inline constexpr HANDLE kFirstObject = 0x0100;
inline constexpr HANDLE kPastLastObject = 0xFD00;

// GDI's stock objects: each is this plus its number, 0 to kLastStockObject.
inline constexpr HANDLE kFirstStockObject = 0xFD00;
inline constexpr int kLastStockObject = 16;

// The system's application icon (IDI_APPLICATION); the program's own icons follow it, in the
// order their resources registered, up to HWND_NOTOPMOST and HWND_TOPMOST at the top.
inline constexpr HANDLE kStockIcon = 0xFE00;
inline constexpr std::size_t kMostIcons = static_cast<HANDLE>(HWND_NOTOPMOST) - kStockIcon - 1;

static_assert(kPastLastObject <= kFirstStockObject);
static_assert(kFirstStockObject + kLastStockObject < kStockIcon);
static_assert(kStockIcon + kMostIcons < static_cast<HANDLE>(HWND_NOTOPMOST));

}  // namespace layer
