// KERNEL: the local heap, and the global memory behind the arrow cursor.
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

// The one global object the program reaches is the arrow cursor's shape data.
void FAR* WINAPI GlobalLock(HGLOBAL hglb) {
    layer::System& sys = Sys();
    if (hglb == 0 || hglb != sys.arrowCursor || sys.machine().fails(Service::GlobalLock))
        return nullptr;
    ++sys.arrowLocks;
    return sys.arrowData();
}

// TRUE while the object stays locked.
BOOL WINAPI GlobalUnlock(HGLOBAL hglb) {
    layer::System& sys = Sys();
    if (hglb != sys.arrowCursor || sys.arrowLocks == 0) return FALSE;
    --sys.arrowLocks;
    return sys.arrowLocks > 0 ? TRUE : FALSE;
}
