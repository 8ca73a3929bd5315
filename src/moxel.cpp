/*
 * moxel.cpp - MOXEL: program entry, the icon's window procedure, and the cursor replacement.
 */
#include "moxel.h"

#include "cursorname.h"
#include "cursorreduce.h"
#include "cursorshape.h"
#include "fileopen.h"

const char appName[] = "MoxelbrandelV1.10";

static const char szAbout[] =
    "MoxelbrandelV1.10 - MOXEL version 1.10\n"
    "Puts a 32 x 32 monochrome cursor file into the system arrow.\n"
    "Written by the MOXEL developers.";
static const char szNoArrow[] = "The system arrow cursor cannot be reached.";

BOOL Top;
HCURSOR hCurArrow;
LPBYTE lpArrow;
BYTE tmp[512];
WORD size;
BYTE buf[512];

/* The arrow's shape into lpArrow, or FALSE and the user told why. */
static BOOL LockArrow(HWND hWnd)
{
    lpArrow = hCurArrow ? (LPBYTE)GlobalLock(hCurArrow) : NULL;
    if (lpArrow == NULL) {
        MessageBox(hWnd, szNoArrow, "WARNING", MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

static void UnlockArrow(void)
{
    GlobalUnlock(hCurArrow);
    lpArrow = NULL;
}

/* The file opened, and its size in *lplSize, when a cursor file can be that long; otherwise
   HFILE_ERROR, and the user told why. The size decides first, for every layout: a file no cursor
   can be is not read at all. */
static HFILE OpenCursorFile(HWND hWnd, LPCSTR lpszName, LONG FAR *lplSize)
{
    HFILE hfReadFile;
    LPCSTR lpszProblem;

    hfReadFile = _lopen(lpszName, OF_READ);
    if (hfReadFile == HFILE_ERROR) {
        MessageBox(hWnd, "Can not open", appName, MB_ICONINFORMATION);
        return HFILE_ERROR;
    }
    *lplSize = _llseek(hfReadFile, 0L, 2);
    if (*lplSize == HFILE_ERROR || _llseek(hfReadFile, 0L, 0) != 0)
        lpszProblem = "Can not open";
    else if (!IsCursorFileSize((DWORD)*lplSize))
        lpszProblem = "Not cursor file!";
    else
        return hfReadFile;
    _lclose(hfReadFile);
    MessageBox(hWnd, lpszProblem, appName, MB_ICONINFORMATION);
    return HFILE_ERROR;
}

/* A cursor of another layout than the classic one: the whole file, lSize bytes, read into global
   memory and brought to the classic prefix in buf. FALSE, and the user told why, when it cannot
   be; why the reader refused it goes to the debugger. */
static BOOL ReduceWholeFile(HWND hWnd, HFILE hfReadFile, LONG lSize)
{
    HGLOBAL hglbFile;
    LPBYTE lpFile;
    BOOL fRead;
    int nReduced;
    char szWhy[160];

    hglbFile = GlobalAlloc(GMEM_MOVEABLE, (DWORD)lSize);
    lpFile = hglbFile ? (LPBYTE)GlobalLock(hglbFile) : NULL;
    if (lpFile == NULL) {
        if (hglbFile)
            GlobalFree(hglbFile);
        MessageBox(hWnd, "Insufficient memory", "WARNING", MB_ICONSTOP);
        return FALSE;
    }
    fRead = _llseek(hfReadFile, 0L, 0) == 0 && _hread(hfReadFile, lpFile, lSize) == lSize;
    nReduced = fRead ? ReduceCursorFile(lpFile, (unsigned long)lSize, buf, szWhy, sizeof(szWhy))
                     : CUR_REFUSED;
    GlobalUnlock(hglbFile);
    GlobalFree(hglbFile);
    if (!fRead) {
        MessageBox(hWnd, "Can not open", appName, MB_ICONINFORMATION);
        return FALSE;
    }
    if (nReduced == CUR_NOMEMORY) {
        MessageBox(hWnd, "Insufficient memory", "WARNING", MB_ICONSTOP);
        return FALSE;
    }
    if (nReduced != CUR_REDUCED) {
        OutputDebugString(szWhy);
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return FALSE;
    }
    return TRUE;
}

void moxel(HWND hWnd, LPCSTR lpszName)
{
    HFILE hfReadFile;
    LONG lSize;
    UINT wRead;
    BOOL fRead;

    if (!IsCursorName(lpszName)) {
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return;
    }

    hfReadFile = OpenCursorFile(hWnd, lpszName, &lSize);
    if (hfReadFile == HFILE_ERROR)
        return;
    wRead = _lread(hfReadFile, buf, CUR_PREFIXSIZE);
    /* The classic prefix is converted as it stands; any other layout is brought to it first. */
    fRead = TRUE;
    if (wRead == CUR_PREFIXSIZE && !IsClassicCursor(buf))
        fRead = ReduceWholeFile(hWnd, hfReadFile, lSize);
    _lclose(hfReadFile);
    if (!fRead)
        return;

    /* A short prefix would mix the last file's bytes into the arrow: apply whole files only. */
    if (wRead == (UINT)HFILE_ERROR) {
        MessageBox(hWnd, "Can not open", appName, MB_ICONINFORMATION);
        return;
    }
    if (wRead < CUR_PREFIXSIZE) {
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return;
    }
    /* A cursor that shows nothing would take the pointer away from every application. */
    if (!HasVisiblePixel(buf)) {
        MessageBox(hWnd, "Not cursor file!", appName, MB_ICONINFORMATION);
        return;
    }

    if (!LockArrow(hWnd))
        return;
    /* The file's masks fit a 32 x 32 monochrome arrow only; never write past another one. */
    if (!IsMonoArrow32(lpArrow)) {
        UnlockArrow();
        MessageBox(hWnd, "The system arrow is not a 32 x 32 monochrome cursor.", "WARNING",
                   MB_ICONSTOP);
        return;
    }
    ConvertCursorFile(buf, lpArrow);
    UnlockArrow();

    ShowCursor(FALSE);
    ShowCursor(TRUE);
}

/* TopWindow and the drop target exist on Windows 3.10 only: minor version 10, nothing else. */
static BOOL IsWin310(void)
{
    return HIBYTE(LOWORD(GetVersion())) == 10;
}

/* The arrow as it is now, kept in tmp for the end; FALSE, told to the user, if it cannot be. */
static BOOL SaveArrow(HWND hWnd)
{
    WORD wSize;

    hCurArrow = LoadCursor(NULL, IDC_ARROW);
    if (!LockArrow(hWnd))
        return FALSE;
    wSize = SavedShapeLength(lpArrow);
    if (wSize > sizeof(tmp)) {
        UnlockArrow();
        MessageBox(hWnd, "The system arrow is too large to be saved.", "WARNING", MB_ICONSTOP);
        return FALSE;
    }
    SaveShape(lpArrow, tmp, wSize);
    size = wSize;
    UnlockArrow();
    return TRUE;
}

/* Only a save that happened is written back. */
static void RestoreArrow(HWND hWnd)
{
    if (size == 0)
        return;
    if (!LockArrow(hWnd))
        return;
    RestoreShape(tmp, lpArrow, size);
    UnlockArrow();
    ShowCursor(FALSE);
    ShowCursor(TRUE);
}

static void ToggleTopWindow(HWND hWnd)
{
    HMENU hmenu;

    hmenu = GetSystemMenu(hWnd, FALSE);
    if (Top) {
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CheckMenuItem(hmenu, IDM_TOPWINDOW, MF_UNCHECKED);
        Top = 0;
    } else {
        SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CheckMenuItem(hmenu, IDM_TOPWINDOW, MF_CHECKED);
        Top = 1;
    }
}

/* Only the last file of a drop is applied. */
static void DropFiles(HWND hWnd, HDROP hDrop)
{
    WORD wFilesDropped;
    WORD wSize;
    NPSTR npszPathName;

    wFilesDropped = DragQueryFile(hDrop, 0xFFFF, NULL, 0);
    if (wFilesDropped == 0) {
        DragFinish(hDrop);
        return;
    }
    wFilesDropped--;
    wSize = DragQueryFile(hDrop, wFilesDropped, NULL, 0) + 1;
    npszPathName = (NPSTR)LocalAlloc(LMEM_FIXED, wSize);
    if (!npszPathName) {
        MessageBox(hWnd, "Insufficient memory", "WARNING", MB_ICONSTOP);
        DragFinish(hDrop);
        return;
    }
    DragQueryFile(hDrop, wFilesDropped, npszPathName, wSize);
    moxel(hWnd, npszPathName);
    LocalFree((HLOCAL)npszPathName);
    DragFinish(hDrop);
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT Message, WPARAM wParam, LPARAM lParam)
{
    HMENU hmenu;

    switch (Message) {
    case WM_CREATE:
        hmenu = GetSystemMenu(hWnd, FALSE);
        AppendMenu(hmenu, MF_SEPARATOR, 0, NULL);
        AppendMenu(hmenu, MF_STRING, IDM_FILE, "&File");
        if (IsWin310()) {
            Top = SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            if (Top)
                AppendMenu(hmenu, MF_STRING | MF_CHECKED, IDM_TOPWINDOW, "&TopWindow");
        }
        AppendMenu(hmenu, MF_STRING, IDM_ABOUT, "&About...");
        /* Without a saved arrow there is nothing to put back at the end: no window, then. */
        return SaveArrow(hWnd) ? 0 : -1;

    case WM_DESTROY:
        RestoreArrow(hWnd);
        PostQuitMessage(0);
        return 0;

    case WM_QUERYOPEN:
        return 0;

    case WM_SYSCOMMAND:
        switch (wParam) {
        case IDM_ABOUT:
            MessageBox(hWnd, szAbout, appName, MB_OK);
            return 0;
        case IDM_FILE:
            if (CMUFileOpen(hWnd))
                moxel(hWnd, szName);
            return 0;
        case IDM_TOPWINDOW:
            if (IsWin310())
                ToggleTopWindow(hWnd);
            return 0;
        }
        break;

    case WM_DROPFILES:
        DropFiles(hWnd, (HDROP)wParam);
        return 0;
    }
    return DefWindowProc(hWnd, Message, wParam, lParam);
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    WNDCLASS wndClass;
    HWND hWnd;
    MSG msg;

    (void)lpCmdLine;
    (void)nCmdShow;

    if (hPrevInstance) {
        hWnd = CreateWindow(appName, appName, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL,
                            hInstance, NULL);
        MessageBox(hWnd, "Already rxists!", appName, MB_ICONEXCLAMATION);
        return 0;
    }

    wndClass.style = CS_HREDRAW | CS_VREDRAW;
    wndClass.lpfnWndProc = WndProc;
    wndClass.cbClsExtra = 0;
    wndClass.cbWndExtra = 0;
    wndClass.hInstance = hInstance;
    wndClass.hIcon = LoadIcon(hInstance, "ICON_1");
    wndClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    wndClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wndClass.lpszMenuName = NULL;
    wndClass.lpszClassName = appName;
    if (!RegisterClass(&wndClass))
        return 0;

    if (IsWin310())
        hWnd = CreateWindowEx(WS_EX_ACCEPTFILES, appName, appName,
                              WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, NULL, NULL,
                              hInstance, NULL);
    else
        hWnd = CreateWindow(appName, appName, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                            NULL, NULL, hInstance, NULL);
    if (hWnd == NULL) {
        MessageBox(NULL, "MOXEL cannot create its window.", "WARNING", MB_ICONSTOP);
        return 0;
    }

    ShowWindow(hWnd, SW_SHOWMINNOACTIVE);

    while (GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
