/*
 * cursorshape.h - the two byte layouts MOXEL turns on, and the moves between them.
 *
 * A cursor file prefix is read from a .CUR holding one 32 x 32 monochrome image; the arrow
 * shape is the system's own CURSORSHAPE header followed by its two masks. No platform call
 * is made here: both are plain byte buffers, multi-byte values little-endian.
 */
#pragma once

typedef unsigned char CSBYTE;
typedef unsigned short CSWORD;

/* Cursor file prefix */
enum {
    CUR_HOTSPOTX = 10,  /* WORD, low byte used */
    CUR_HOTSPOTY = 12,  /* WORD, low byte used */
    CUR_XORMASK = 70,   /* 32 rows of 4 bytes, bottom row first */
    CUR_ANDMASK = 198,  /* 32 rows of 4 bytes, bottom row first */
    CUR_PREFIXSIZE = 326
};

/* Arrow shape */
enum {
    CS_HOTSPOTX = 0,    /* WORD */
    CS_HOTSPOTY = 2,    /* WORD */
    CS_CX = 4,          /* WORD, width in pixels */
    CS_CY = 6,          /* WORD, height in pixels */
    CS_WIDTHBYTES = 8,  /* WORD, bytes per mask row */
    CS_PLANES = 10,     /* BYTE */
    CS_BITSPIXEL = 11,  /* BYTE */
    CS_HEADERSIZE = 12,
    CS_ANDMASK = 12,    /* 32 rows of 4 bytes, top row first */
    CS_XORMASK = 140,   /* 32 rows of 4 bytes, top row first */
    CS_SHAPESIZE = 268  /* of a 32 x 32 monochrome arrow */
};

enum { MASK_ROWBYTES = 4, MASK_BYTES = 128 };

/* Writes the file's hot spot and both masks into the shape; its header bytes 4 to 11 stay. */
void ConvertCursorFile(const CSBYTE *lpFile, CSBYTE *lpShape);

/* How many bytes of the shape a save keeps: the header and one AND and one XOR mask. */
CSWORD SavedShapeLength(const CSBYTE *lpShape);

void SaveShape(const CSBYTE *lpShape, CSBYTE *lpSave, CSWORD wSize);
void RestoreShape(const CSBYTE *lpSave, CSBYTE *lpShape, CSWORD wSize);

/* Non-zero when the shape is the 32 x 32, one plane, one bit a pixel arrow the files fit. */
int IsMonoArrow32(const CSBYTE *lpShape);
