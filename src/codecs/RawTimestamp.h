// The capture time of a camera raw file, found by the raw decoder's
// identification of the file without decoding its pixels.
#pragma once

#include "platform/MacTypes.h"

// Stores year (with the century), month (1 to 12), day, hour, minute and
// second of the file's capture time, broken down as the decoder built its
// time stamp from the file's date fields; all six are 0 when the file cannot
// be opened or carries no date. Each call works on a decoder of its own, so
// calls may run side by side.
void RawGetTimestamp(const char* path, SInt32* year, SInt32* month, SInt32* day, SInt32* hour, SInt32* minute,
                     SInt32* second);
