/*
 * fileopen.cpp - MOXEL: the Open dialog, set up for cursor files.
 */
#include <stdio.h>
#include <string.h>

#include "fileopen.h"

char szName[2048];

/* 1 with the chosen path in szName; 0 when cancelled or failed, a failure told to the user. */
BOOL CMUFileOpen(HWND hWnd)
{
    char szTemp[48] = "Cursor Files (*.cur)\0*.cur\0All Files (*.*)\0*.*\0";
    char Errstr[50] = "GetOpenFileName returned Error #";
    char buf[6];
    DWORD Errval;
    OPENFILENAME ofnTemp;
    BOOL returncode = 1;

    ofnTemp.lStructSize = sizeof(OPENFILENAME);
    ofnTemp.hwndOwner = hWnd;
    ofnTemp.hInstance = NULL;
    ofnTemp.lpstrFilter = szTemp;
    ofnTemp.lpstrCustomFilter = NULL;
    ofnTemp.nMaxCustFilter = 0;
    ofnTemp.nFilterIndex = 1;
    ofnTemp.lpstrFile = szName;
    ofnTemp.nMaxFile = sizeof(szName);
    ofnTemp.lpstrFileTitle = NULL;
    ofnTemp.nMaxFileTitle = 0;
    ofnTemp.lpstrInitialDir = NULL;
    ofnTemp.lpstrTitle = "OpenCursorFile";
    ofnTemp.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofnTemp.nFileOffset = 0;
    ofnTemp.nFileExtension = 0;
    ofnTemp.lpstrDefExt = "*";
    ofnTemp.lCustData = 0;
    ofnTemp.lpfnHook = NULL;
    ofnTemp.lpTemplateName = NULL;

    if (GetOpenFileName(&ofnTemp) == 1)
        return returncode;

    Errval = CommDlgExtendedError();
    if (Errval == 0)
        return 0;

    /* Extended errors are 16-bit values: five digits at most, which buf holds exactly. */
    snprintf(buf, sizeof(buf), "%ld", (long)LOWORD(Errval));
    strcat(Errstr, buf);
    MessageBox(hWnd, Errstr, "WARNING", MB_ICONSTOP);
    returncode = 0;
    return returncode;
}
