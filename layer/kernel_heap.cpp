// KERNEL: the local heap, and global memory: the program's blocks and the arrow cursor's.
#include "system.h"

using layer::Service;
using layer::Sys;

// Only fixed blocks exist here, so a handle is the block's near offset, as with LMEM_FIXED.
HLOCAL WINAPI LocalAlloc(UINT fuAllocFlags, UINT fuAlloc) {
    if (Sys().machine().fails(Service::LocalAlloc)) return 0;
    return Sys().localHeap.allocate(fuAlloc, (fuAllocFlags & LMEM_ZEROINIT) != 0);
}

// 0 when freed; the handle itself when it was not a block in use.
HLOCAL WINAPI LocalFree(HLOCAL hloc) { return Sys().localHeap.release(hloc) ? 0 : hloc; }

void FAR* LocalHeapAddress(WORD wOffset) { return Sys().localHeap.address(wOffset); }

// Every kind of block stays where it is, here: GMEM_MOVEABLE and GMEM_FIXED alike. A block of
// 0 bytes, which the platform gave as discarded, is refused, as is more than is free.
HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    layer::System& sys = Sys();
    if (sys.machine().fails(Service::GlobalAlloc)) return 0;
    HGLOBAL handle = sys.newHandle();
    if (handle == 0 || !sys.globalHeap.allocate(handle, cbAlloc, (fuAlloc & GMEM_ZEROINIT) != 0))
        return 0;
    return handle;
}

// 0 when freed; the handle itself for a locked block, the arrow cursor, or no block at all.
HGLOBAL WINAPI GlobalFree(HGLOBAL hglb) { return Sys().globalHeap.release(hglb) ? 0 : hglb; }

// The program's own blocks, and the arrow cursor's shape data.
void FAR* WINAPI GlobalLock(HGLOBAL hglb) {
    layer::System& sys = Sys();
    if (hglb == 0 || sys.machine().fails(Service::GlobalLock)) return nullptr;
    if (hglb != sys.arrowCursor) return sys.globalHeap.lock(hglb);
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
