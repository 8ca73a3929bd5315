/*
 * moxel.h - MOXEL: a .CUR file's hot spot and masks written into the system arrow.
 * One window, kept an icon; its system menu carries File, TopWindow and About.
 */
#pragma once

#include "win16.h"

/* Our commands on the icon's system menu */
#define IDM_ABOUT 1
#define IDM_FILE 2
#define IDM_TOPWINDOW 3

extern const char appName[]; /* class name, window title, caption of our message boxes */

extern BOOL Top;            /* non-zero while the icon is topmost and TopWindow is checked */

extern HCURSOR hCurArrow;   /* the system arrow, taken when the window is created */
extern LPBYTE lpArrow;      /* its shape, only while locked */
extern BYTE tmp[512];       /* the arrow's shape as it was at start */
extern WORD size;           /* how many bytes of tmp hold it */
extern BYTE buf[512];       /* the last cursor file prefix read */

void moxel(HWND hWnd, LPCSTR lpszName);

LRESULT CALLBACK WndProc(HWND hWnd, UINT Message, WPARAM wParam, LPARAM lParam);
