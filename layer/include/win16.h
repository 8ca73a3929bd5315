// The Windows 3.x services that MOXEL calls, with their Windows 3.x names, widths and values.
// Our own declarations: written from what the program needs, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling conventions and pointer sizes of the 16-bit platform mean nothing here.
#define FAR
#define PASCAL
#define CALLBACK
#define WINAPI

// NULL stands for no handle as well as no pointer, as it did on the platform. It stays the
// compiler's own, whatever the order of the headers; using it as a handle, a 16-bit value (given,
// compared), is the platform's habit rather than a slip, so the compilers are told not to warn.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wnull-conversion"
#pragma clang diagnostic ignored "-Wnull-arithmetic"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wconversion-null"
#pragma GCC diagnostic ignored "-Wpointer-arith"
#endif
#define FALSE 0
#define TRUE 1

// ---- Types: WORD, UINT and WPARAM are 16-bit; DWORD, LONG, LPARAM, LRESULT 32-bit ----

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint16_t UINT;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::int16_t BOOL;
typedef std::uint16_t WPARAM;
typedef std::int32_t LPARAM;
typedef std::int32_t LRESULT;

typedef char FAR* LPSTR;
typedef const char FAR* LPCSTR;
typedef BYTE FAR* LPBYTE;

// Handles are 16-bit values, as on the platform; every kind is the same type.
typedef WORD HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HBRUSH;
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HDROP;
typedef std::int16_t HFILE;
typedef WORD ATOM;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define LOBYTE(w) ((BYTE)((WORD)(w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))

// A resource named by number travels in a name pointer, as on the platform.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>((WORD)(i))))

// ---- Near pointers into the local heap ----
// LocalAlloc(LMEM_FIXED) hands out an offset in the instance's data segment, and the compiler
// turned such a near pointer into a far one by adding the segment. NearPtr does the same.

void FAR* LocalHeapAddress(WORD wOffset);

template <typename T>
class NearPtr {
public:
    NearPtr() = default;
    explicit NearPtr(HLOCAL hOffset) : offset_(hOffset) {}
    operator T FAR*() const { return static_cast<T FAR*>(LocalHeapAddress(offset_)); }
    explicit operator HLOCAL() const { return offset_; }

private:
    WORD offset_ = 0;
};

typedef NearPtr<char> NPSTR;

// ---- KERNEL ----

DWORD WINAPI GetVersion(void);
// A line for a debugger to show; the layer's trace shows it (see the README), or nothing does.
void WINAPI OutputDebugString(LPCSTR lpszOutputString);

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
HLOCAL WINAPI LocalAlloc(UINT fuAllocFlags, UINT fuAlloc);
HLOCAL WINAPI LocalFree(HLOCAL hloc);

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
HGLOBAL WINAPI GlobalFree(HGLOBAL hglb);
void FAR* WINAPI GlobalLock(HGLOBAL hglb);
BOOL WINAPI GlobalUnlock(HGLOBAL hglb);

#define OF_READ 0x0000
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_NONE 0x0040
#define OF_SHAREMASK 0x0070
#define HFILE_ERROR ((HFILE)-1)
HFILE WINAPI _lopen(LPCSTR lpszFileName, int fnOpenMode);
UINT WINAPI _lread(HFILE hf, void FAR* hpvBuffer, UINT cbBuffer);
// A read of more than a UINT's 64 KB; the buffer was a huge pointer on the platform.
LONG WINAPI _hread(HFILE hf, void FAR* hpvBuffer, LONG cbBuffer);
// nOrigin 0: from the start of the file, 1: from the current position, 2: from its end.
LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin);
HFILE WINAPI _lclose(HFILE hf);

// ---- USER: window classes and windows ----

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS;

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc);

#define WS_OVERLAPPED 0x00000000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_CAPTION 0x00C00000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_ACCEPTFILES 0x00000010L

HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                         int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                         void FAR* lpvParam);
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                           DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hwndParent,
                           HMENU hmenu, HINSTANCE hinst, void FAR* lpvParam);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow);

#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
BOOL WINAPI SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy,
                         UINT fuFlags);

// ---- USER: messages ----

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_SYSCOMMAND 0x0112
#define WM_DROPFILES 0x0233

#define HTCAPTION 2

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

typedef struct tagPOINT {
    int x;
    int y;
} POINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

BOOL WINAPI GetMessage(MSG FAR* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL WINAPI TranslateMessage(const MSG FAR* lpmsg);
LONG WINAPI DispatchMessage(const MSG FAR* lpmsg);
void WINAPI PostQuitMessage(int nExitCode);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- USER: menus ----

#define MF_STRING 0x0000
#define MF_UNCHECKED 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert);
BOOL WINAPI AppendMenu(HMENU hmenu, UINT fuFlags, UINT idNewItem, LPCSTR lpszNewItem);
BOOL WINAPI CheckMenuItem(HMENU hmenu, UINT idCheckItem, UINT uCheck);

// ---- USER: cursor, icon, message boxes; GDI: stock objects ----

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor);
HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR lpszIcon);
int WINAPI ShowCursor(BOOL fShow);

#define WHITE_BRUSH 0
HGDIOBJ WINAPI GetStockObject(int fnObject);

#define MB_OK 0x0000
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define IDOK 1
int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);

// ---- SHELL: dropped files ----

UINT WINAPI DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb);
void WINAPI DragFinish(HDROP hDrop);

// ---- COMMDLG: the Open dialog ----

typedef struct tagOFN {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    UINT(CALLBACK* lpfnHook)(HWND, UINT, WPARAM, LPARAM);
    LPCSTR lpTemplateName;
} OPENFILENAME;

#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

BOOL WINAPI GetOpenFileName(OPENFILENAME FAR* lpofn);
DWORD WINAPI CommDlgExtendedError(void);

// ---- The program's entry point, which the platform calls ----

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
