/* A filter plug-in for the tests of the plug-in host. Built several times
 * with TEST_FILTER_KIND:
 *   0 inverts every colour byte, in bands of 16 rows, reporting progress;
 *   1 crashes in its first continue call;
 *   2 reports error -30 from start;
 *   3 asks for an output rectangle beyond the image;
 *   4 is cancelled by the user in its parameters call;
 *   5 was built for a newer parameter record than the host fills. */
#include <stddef.h>
#include <stdint.h>

#include "processing/filters/PixvaneFilterPlugin.h"

#ifndef TEST_FILTER_KIND
#define TEST_FILTER_KIND 0
#endif

#define BAND 16

const uint32_t PluginRecordVersion = TEST_FILTER_KIND == 5 ? PV_FILTER_RECORD_VERSION + 1 : PV_FILTER_RECORD_VERSION;

static void Band(PvFilterRecord* r, int32_t top) {
    int32_t bottom = top + BAND;
    if (bottom > r->filterRect.bottom) bottom = r->filterRect.bottom;
    if (top >= r->filterRect.bottom) top = bottom = 0;
    PvFilterRect band = {top, r->filterRect.left, bottom, r->filterRect.right};
    if (top == bottom) band.left = band.right = 0;
    r->inRect = band;
    r->outRect = band;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = (int16_t)(r->planes - 1);
}

void PluginMain(int16_t selector, PvFilterRecord* r, intptr_t* data, int16_t* result) {
    *result = 0;
    if (!r || r->recordSize < sizeof(PvFilterRecord) || r->version < 1) {
        *result = -50;
        return;
    }
    switch (selector) {
    case PvFilterSelectorParameters:
        if (TEST_FILTER_KIND == 4) *result = -128;
        break;
    case PvFilterSelectorStart:
        if (TEST_FILTER_KIND == 2) {
            *result = -30;
            return;
        }
        *data = 0;
        Band(r, 0);
        if (TEST_FILTER_KIND == 3) r->outRect.bottom = r->filterRect.bottom + 5;
        break;
    case PvFilterSelectorContinue: {
        if (TEST_FILTER_KIND == 1) {
            volatile int* nowhere = NULL;
            *nowhere = 1;
        }
        if (r->abortProc()) {
            *result = -128;
            return;
        }
        const int32_t rows = r->outRect.bottom - r->outRect.top;
        const int32_t bytes = (r->outRect.right - r->outRect.left) * r->planes;
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* in = (const uint8_t*)r->inData + (ptrdiff_t)y * r->inRowBytes;
            uint8_t* out = (uint8_t*)r->outData + (ptrdiff_t)y * r->outRowBytes;
            for (int32_t x = 0; x < bytes; ++x) out[x] = (uint8_t)(255 - in[x]);
        }
        *data += rows;
        r->progressProc((int32_t)*data, r->filterRect.bottom);
        Band(r, (int32_t)*data);
        break;
    }
    default:
        break;
    }
}
