// KERNEL: files.
#include "system.h"
#include "trace.h"

using layer::Trace;

// Only reading is offered; any other mode fails as a refused open would. The sharing bits
// mean nothing on the host and are let be.
HFILE WINAPI _lopen(LPCSTR lpszFileName, int fnOpenMode) {
    if ((fnOpenMode & ~OF_SHAREMASK) != OF_READ) {
        Trace("kernel", "_lopen", [&] {
            return "files open for reading only here, not in mode " + std::to_string(fnOpenMode);
        });
        return HFILE_ERROR;
    }
    const HFILE file = layer::Sys().files.openForReading(lpszFileName);
    if (file == HFILE_ERROR)
        Trace("kernel", "_lopen", [&] {
            return (lpszFileName ? "\"" + std::string(lpszFileName) + "\"" : std::string("no name")) +
                   " is no regular file that can be read";
        });
    return file;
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

HFILE WINAPI _lclose(HFILE hf) {
    if (layer::Sys().files.close(hf)) return 0;
    Trace("kernel", "_lclose", [&] { return "no file is open as " + std::to_string(hf); });
    return HFILE_ERROR;
}
