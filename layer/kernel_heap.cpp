// KERNEL: the local heap, and global memory: the program's blocks and the arrow cursor's.
#include "system.h"
#include "trace.h"

using layer::HandleText;
using layer::Service;
using layer::Sys;
using layer::Trace;

// Only fixed blocks exist here, so a handle is the block's near offset, as with LMEM_FIXED.
HLOCAL WINAPI LocalAlloc(UINT fuAllocFlags, UINT fuAlloc) {
    if (Sys().machine().fails(Service::LocalAlloc)) {
        Trace("kernel", "LocalAlloc", layer::kMadeToFail);
        return 0;
    }
    const HLOCAL block = Sys().localHeap.allocate(fuAlloc, (fuAllocFlags & LMEM_ZEROINIT) != 0);
    if (block == 0)
        Trace("kernel", "LocalAlloc", [&] {
            return "no room for " + std::to_string(fuAlloc) + " bytes in the local heap";
        });
    return block;
}

// 0 when freed; the handle itself when it was not a block in use.
HLOCAL WINAPI LocalFree(HLOCAL hloc) {
    if (Sys().localHeap.release(hloc)) return 0;
    Trace("kernel", "LocalFree", [&] { return "no block in use at " + HandleText(hloc); });
    return hloc;
}

void FAR* LocalHeapAddress(WORD wOffset) { return Sys().localHeap.address(wOffset); }

// Every kind of block stays where it is, here: GMEM_MOVEABLE and GMEM_FIXED alike. A block of
// 0 bytes, which the platform gave as discarded, is refused, as is more than is free.
HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    layer::System& sys = Sys();
    if (sys.machine().fails(Service::GlobalAlloc)) {
        Trace("kernel", "GlobalAlloc", layer::kMadeToFail);
        return 0;
    }
    HGLOBAL handle = sys.newHandle();
    if (handle == 0) {
        Trace("kernel", "GlobalAlloc", "no handle is free");
        return 0;
    }
    if (!sys.globalHeap.allocate(handle, cbAlloc, (fuAlloc & GMEM_ZEROINIT) != 0)) {
        Trace("kernel", "GlobalAlloc", [&] {
            return cbAlloc == 0 ? std::string("a block of 0 bytes is none")
                                : "no room for " + std::to_string(cbAlloc) + " bytes in global memory";
        });
        return 0;
    }
    return handle;
}

// 0 when freed; the handle itself for a locked block, the arrow cursor, or no block at all.
HGLOBAL WINAPI GlobalFree(HGLOBAL hglb) {
    if (Sys().globalHeap.release(hglb)) return 0;
    Trace("kernel", "GlobalFree", [&] { return "no unlocked block " + HandleText(hglb); });
    return hglb;
}

// The program's own blocks, and the arrow cursor's shape data.
void FAR* WINAPI GlobalLock(HGLOBAL hglb) {
    layer::System& sys = Sys();
    if (hglb == 0) {
        Trace("kernel", "GlobalLock", "no block 0x0000");
        return nullptr;
    }
    if (sys.machine().fails(Service::GlobalLock)) {
        Trace("kernel", "GlobalLock", layer::kMadeToFail);
        return nullptr;
    }
    if (hglb != sys.arrowCursor) {
        void FAR* data = sys.globalHeap.lock(hglb);
        if (data == nullptr) Trace("kernel", "GlobalLock", [&] { return "no block " + HandleText(hglb); });
        return data;
    }
    ++sys.arrowLocks;
    return sys.arrowData();
}

// TRUE while the object stays locked.
BOOL WINAPI GlobalUnlock(HGLOBAL hglb) {
    layer::System& sys = Sys();
    if (hglb == 0) return FALSE;
    if (hglb != sys.arrowCursor) {
        bool stillLocked = false;
        return sys.globalHeap.unlock(hglb, stillLocked) && stillLocked ? TRUE : FALSE;
    }
    if (sys.arrowLocks == 0) return FALSE;
    --sys.arrowLocks;
    return sys.arrowLocks > 0 ? TRUE : FALSE;
}
