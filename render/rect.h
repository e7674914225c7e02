// Rectangle arithmetic the blit, band and path entries share.
#pragma once
#include "platform/nt/windef.h"

// out = a n b when they overlap (TRUE), else out zeroed (FALSE); out may be a.
inline BOOL IntersectRect(RECTL* out, const RECTL* a, const RECTL* b)
{
    if (b->left < a->right && a->left < b->right && b->top < a->bottom && a->top < b->bottom) {
        RECTL r = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                   a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
        *out = r;
        return TRUE;
    }
    *out = RECTL{0, 0, 0, 0};
    return FALSE;
}
