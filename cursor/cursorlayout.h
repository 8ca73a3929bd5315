/*
 * cursorlayout.h - the two byte layouts MOXEL turns on, the one place that knows them.
 *
 * A cursor file (.CUR) holding one 32 x 32 monochrome image whose bitmap follows the directory,
 * and the system arrow's shape data: the CURSORSHAPE header followed by its two masks. All
 * multi-byte values are little-endian. Plain C, so that the program, the layer, the desktops and
 * the tools can all include it.
 */
#pragma once

/* Cursor file: the directory with its one entry, then the image's bitmap. A file of several
   images has an entry of CUR_ENTRYSIZE bytes for each: entry i's fields lie i * CUR_ENTRYSIZE
   past those of the first. */
enum {
    CUR_RESERVED = 0,      /* WORD, 0 */
    CUR_TYPE = 2,          /* WORD, 2 for a cursor */
    CUR_COUNT = 4,         /* WORD, number of images */
    CUR_ENTRIES = 6,       /* the first entry */
    CUR_WIDTH = 6,         /* BYTE, 0 for 256 */
    CUR_HEIGHT = 7,        /* BYTE, 0 for 256 */
    CUR_COLORS = 8,        /* BYTE, colour count */
    CUR_HOTSPOTX = 10,     /* WORD, low byte used */
    CUR_HOTSPOTY = 12,     /* WORD, low byte used */
    CUR_IMAGESIZE = 14,    /* DWORD, bytes of the image's bitmap */
    CUR_IMAGEOFFSET = 18,  /* DWORD, where the bitmap starts: 22, right after the directory */
    CUR_ENTRYSIZE = 16,
    CUR_BITMAPINFO = 22,   /* BITMAPINFOHEADER of the image, 40 bytes */
    CUR_COLORTABLE = 62,   /* two RGBQUAD entries */
    CUR_XORMASK = 70,      /* 32 rows of 4 bytes, bottom row first */
    CUR_ANDMASK = 198,     /* 32 rows of 4 bytes, bottom row first */
    CUR_PREFIXSIZE = 326,

    /* The image's BITMAPINFOHEADER, from its own start */
    BIH_SIZE = 0,          /* DWORD, 40 */
    BIH_WIDTH = 4,         /* LONG */
    BIH_HEIGHT = 8,        /* LONG, both masks: twice the image's height */
    BIH_PLANES = 12,       /* WORD */
    BIH_BITCOUNT = 14,     /* WORD */
    BIH_COMPRESSION = 16,  /* DWORD, 0: none */
    BIH_SIZEIMAGE = 20,    /* DWORD */
    BIH_CLRUSED = 32,      /* DWORD, palette entries; 0: all that the bit count allows */
    BIH_HEADERSIZE = 40,

    /* An RGBQUAD of the colour table; 24- and 32-bit pixels keep the same order */
    RGBQ_BLUE = 0,
    RGBQ_GREEN = 1,
    RGBQ_RED = 2,
    RGBQ_ALPHA = 3,        /* of a 32-bit pixel; reserved in the colour table */
    RGBQ_SIZE = 4
};

/* Arrow shape */
enum {
    CS_HOTSPOTX = 0,       /* WORD */
    CS_HOTSPOTY = 2,       /* WORD */
    CS_CX = 4,             /* WORD, width in pixels */
    CS_CY = 6,             /* WORD, height in pixels */
    CS_WIDTHBYTES = 8,     /* WORD, bytes per mask row */
    CS_PLANES = 10,        /* BYTE */
    CS_BITSPIXEL = 11,     /* BYTE */
    CS_HEADERSIZE = 12,
    CS_ANDMASK = 12,       /* 32 rows of 4 bytes, top row first */
    CS_XORMASK = 140,      /* 32 rows of 4 bytes, top row first */
    CS_SHAPESIZE = 268     /* of a 32 x 32 monochrome arrow */
};

/* The masks of both layouts, 32 x 32 at one bit a pixel */
enum { MASK_ROWBYTES = 4, MASK_ROWS = 32, MASK_BYTES = 128 };
