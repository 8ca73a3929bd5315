/*
 * moxel.cpp - MOXEL: the cursor replacement.
 */
#include "moxel.h"

#include "cursorshape.h"

char appName[] = "MoxelbrandelV1.10";

HCURSOR hCurArrow;
LPBYTE lpArrow;
BYTE tmp[512];
WORD size;
BYTE buf[512];

/* The name must end in ".CUR"; only the letters a to z match without regard to case. */
static BOOL IsCursorName(LPCSTR lpszName)
{
    static const char szExt[] = ".CUR";
    int n, i;
    char c;

    for (n = 0; lpszName[n] != '\0'; n++)
        ;
    if (n < 4)
        return FALSE;
    for (i = 0; i < 4; i++) {
        c = lpszName[n - 4 + i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c != szExt[i])
            return FALSE;
    }
    return TRUE;
}

void moxel(HWND hWnd, LPCSTR lpszName)
{
    HFILE hfReadFile;
    UINT wRead;

    if (!IsCursorName(lpszName)) {
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return;
    }

    hfReadFile = _lopen(lpszName, OF_READ);
    if (hfReadFile == HFILE_ERROR) {
        MessageBox(hWnd, "Can not open", appName, MB_ICONINFORMATION);
        return;
    }
    wRead = _lread(hfReadFile, buf, CUR_PREFIXSIZE);
    _lclose(hfReadFile);

    /* A short prefix would mix the last file's bytes into the arrow: apply whole files only. */
    if (wRead == (UINT)HFILE_ERROR) {
        MessageBox(hWnd, "Can not open", appName, MB_ICONINFORMATION);
        return;
    }
    if (wRead < CUR_PREFIXSIZE) {
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return;
    }

    lpArrow = hCurArrow ? (LPBYTE)GlobalLock(hCurArrow) : NULL;
    if (lpArrow == NULL) {
        MessageBox(hWnd, "The system arrow cursor cannot be reached.", "WARNING", MB_ICONSTOP);
        return;
    }
    /* The file's masks fit a 32 x 32 monochrome arrow only; never write past another one. */
    if (!IsMonoArrow32(lpArrow)) {
        GlobalUnlock(hCurArrow);
        lpArrow = NULL;
        MessageBox(hWnd, "The system arrow is not a 32 x 32 monochrome cursor.", "WARNING",
                   MB_ICONSTOP);
        return;
    }
    ConvertCursorFile(buf, lpArrow);
    GlobalUnlock(hCurArrow);
    lpArrow = NULL;

    ShowCursor(FALSE);
    ShowCursor(TRUE);
}
