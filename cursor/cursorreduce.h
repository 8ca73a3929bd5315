/*
 * cursorreduce.h - a cursor file of any layout brought to the classic prefix the program converts.
 *
 * Plain C, as cursorlayout.h: the program calls these as it calls the platform's services. The
 * prefix is the CUR_PREFIXSIZE bytes of a cursor file holding one 32 x 32 monochrome image whose
 * bitmap follows the directory.
 */
#pragma once

#include "cursorlayout.h"

/* No cursor file is longer: the largest image, 256 x 256 at 32 bits with its mask, is some 270 KB. */
enum { CUR_MAXFILESIZE = 1048576 };

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when a file of cbFile bytes can be a cursor file, whatever its layout: from
   CUR_PREFIXSIZE to CUR_MAXFILESIZE bytes. Any other is refused by its size alone, unread. */
int IsCursorFileSize(unsigned long cbFile);

/* Non-zero when the prefix's header says one 32 x 32 image of 1 bit, uncompressed, its bitmap
   right after the directory: the prefix is converted as it stands. */
int IsClassicCursor(const unsigned char *lpPrefix);

/* What ReduceCursorFile made of a file. */
enum {
    CUR_REFUSED = 0, /* no cursor file, or one of a length no cursor file has */
    CUR_REDUCED = 1, /* lpPrefix holds the classic prefix of its arrow */
    CUR_NOMEMORY = 2 /* the memory that reading it takes could not be had */
};

/* Fills lpPrefix with the classic prefix of the file's arrow: a classic file's own masks and hot
   spot, or else the image that best serves a 32 x 32 arrow, reduced to black, white, transparent
   and inverted. CUR_REDUCED then; otherwise lpPrefix is untouched, and lpszWhy (cbWhy bytes, the
   text cut to fit; none when null) says why: CUR_REFUSED for what is no cursor file, or is shorter
   than CUR_PREFIXSIZE or longer than CUR_MAXFILESIZE, CUR_NOMEMORY when memory ran out. */
int ReduceCursorFile(const unsigned char *lpFile, unsigned long cbFile, unsigned char *lpPrefix,
                     char *lpszWhy, unsigned cbWhy);

/* Non-zero when a pixel of the prefix's masks shows: black, white or inverted. */
int HasVisiblePixel(const unsigned char *lpPrefix);

#ifdef __cplusplus
}
#endif
