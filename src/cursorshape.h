/*
 * cursorshape.h - the moves between MOXEL's two byte layouts, and the saved copy of the arrow.
 *
 * A cursor file prefix is read from a .CUR holding one 32 x 32 monochrome image; the arrow
 * shape is the system's own CURSORSHAPE header followed by its two masks (cursorlayout.h).
 * No platform call is made here: both are plain byte buffers.
 */
#pragma once

#include "cursorlayout.h"

typedef unsigned char CSBYTE;
typedef unsigned short CSWORD;

/* Writes the file's hot spot and both masks into the shape; its header bytes 4 to 11 stay. */
void ConvertCursorFile(const CSBYTE *lpFile, CSBYTE *lpShape);

/* How many bytes of the shape a save keeps: the header and one AND and one XOR mask. */
CSWORD SavedShapeLength(const CSBYTE *lpShape);

void SaveShape(const CSBYTE *lpShape, CSBYTE *lpSave, CSWORD wSize);
void RestoreShape(const CSBYTE *lpSave, CSBYTE *lpShape, CSWORD wSize);

/* Non-zero when the shape is the 32 x 32, one plane, one bit a pixel arrow the files fit. */
int IsMonoArrow32(const CSBYTE *lpShape);
