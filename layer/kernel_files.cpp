// KERNEL: files.
#include "system.h"

// Only reading is offered; any other mode fails as a refused open would. The sharing bits
// mean nothing on the host and are let be.
HFILE WINAPI _lopen(LPCSTR lpszFileName, int fnOpenMode) {
    if ((fnOpenMode & ~OF_SHAREMASK) != OF_READ) return HFILE_ERROR;
    return layer::Sys().files.openForReading(lpszFileName);
}

UINT WINAPI _lread(HFILE hf, void FAR* hpvBuffer, UINT cbBuffer) {
    return layer::Sys().files.read(hf, hpvBuffer, cbBuffer);
}

LONG WINAPI _hread(HFILE hf, void FAR* hpvBuffer, LONG cbBuffer) {
    return layer::Sys().files.readLong(hf, hpvBuffer, cbBuffer);
}

LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin) {
    return layer::Sys().files.seek(hf, lOffset, nOrigin);
}

HFILE WINAPI _lclose(HFILE hf) { return layer::Sys().files.close(hf) ? 0 : HFILE_ERROR; }
