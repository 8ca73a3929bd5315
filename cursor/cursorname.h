/*
 * cursorname.h - the name a cursor file must have: the program's rule, kept here so that the
 * desktops that show cursor files (the X11 Open dialog's preview) follow the same one.
 *
 * Plain C, as cursorreduce.h: the program calls it as it calls the platform's services.
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when the name ends in ".CUR"; only the letters a to z match without regard to case. */
int IsCursorName(const char *lpszName);

#ifdef __cplusplus
}
#endif
