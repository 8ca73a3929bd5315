/*
 * fileopen.h - MOXEL: choosing a cursor file in the common Open dialog.
 */
#pragma once

#include "win16.h"

extern char szName[2048];   /* the last path chosen; the next dialog opens on it */

BOOL CMUFileOpen(HWND hWnd);
