/*
 * cursorshape.cpp - cursor file prefix into arrow shape; the saved copy of the shape.
 */
#include "cursorshape.h"

#include <string.h>

static CSWORD ShapeWord(const CSBYTE *lpShape, int nOffset)
{
    return (CSWORD)(lpShape[nOffset] | (lpShape[nOffset + 1] << 8));
}

void ConvertCursorFile(const CSBYTE *lpFile, CSBYTE *lpShape)
{
    int loop;

    /* Hot spot: the low byte of each file field, the high byte ignored. */
    lpShape[CS_HOTSPOTX] = lpFile[CUR_HOTSPOTX];
    lpShape[CS_HOTSPOTX + 1] = 0;
    lpShape[CS_HOTSPOTY] = lpFile[CUR_HOTSPOTY];
    lpShape[CS_HOTSPOTY + 1] = 0;

    /* The file's rows run bottom up, the shape's top down; bytes keep their order in a row. */
    for (loop = 0; loop < MASK_BYTES; loop++)
        lpShape[CS_ANDMASK + loop] = lpFile[CUR_ANDMASK + 124 - 8 * (loop / 4) + loop];
    for (loop = 0; loop < MASK_BYTES; loop++)
        lpShape[CS_XORMASK + loop] = lpFile[CUR_XORMASK + 124 - 8 * (loop / 4) + loop];
}

CSWORD SavedShapeLength(const CSBYTE *lpShape)
{
    CSWORD cx = ShapeWord(lpShape, CS_CX);
    CSWORD cy = ShapeWord(lpShape, CS_CY);

    return (CSWORD)((CSWORD)((CSWORD)(cx >> 3) * cy) * 2 + CS_HEADERSIZE);
}

void SaveShape(const CSBYTE *lpShape, CSBYTE *lpSave, CSWORD wSize)
{
    memcpy(lpSave, lpShape, wSize);
}

void RestoreShape(const CSBYTE *lpSave, CSBYTE *lpShape, CSWORD wSize)
{
    memcpy(lpShape, lpSave, wSize);
}

int IsMonoArrow32(const CSBYTE *lpShape)
{
    return ShapeWord(lpShape, CS_CX) == 32 && ShapeWord(lpShape, CS_CY) == 32 &&
           lpShape[CS_PLANES] == 1 && lpShape[CS_BITSPIXEL] == 1;
}
