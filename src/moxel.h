/*
 * moxel.h - MOXEL: a .CUR file's hot spot and masks written into the system arrow.
 */
#pragma once

#include "win16.h"

extern char appName[];      /* class name, window title, caption of our message boxes */

extern HCURSOR hCurArrow;   /* the system arrow, taken when the window is created */
extern LPBYTE lpArrow;      /* its shape, only while locked */
extern BYTE tmp[512];       /* the arrow's shape as it was at start */
extern WORD size;           /* how many bytes of tmp hold it */
extern BYTE buf[512];       /* the last cursor file prefix read */

void moxel(HWND hWnd, LPCSTR lpszName);
