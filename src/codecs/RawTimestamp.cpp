// The raw decoder reads the date fields of a file while it identifies it
// and keeps them as one time stamp (seconds since 1970), made from the
// broken-down local time of the file's date text; breaking it down as local
// time again gives back the fields the file states.
#include "codecs/RawTimestamp.h"

#include <ctime>
#include <memory>
#include <new>

#include <libraw/libraw.h>

void RawGetTimestamp(const char* path, SInt32* year, SInt32* month, SInt32* day, SInt32* hour, SInt32* minute,
                     SInt32* second) {
    SInt32* felder[6] = {year, month, day, hour, minute, second};
    for (SInt32* f : felder)
        if (f) *f = 0;
    if (!path || !*path) return;
    std::unique_ptr<LibRaw> decoder(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!decoder || decoder->open_file(path) != LIBRAW_SUCCESS) return;
    const std::time_t zeit = decoder->imgdata.other.timestamp;
    decoder->recycle();
    if (zeit == 0) return;
    std::tm tm{};
    if (!localtime_r(&zeit, &tm)) return;
    const SInt32 werte[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    for (int i = 0; i < 6; ++i)
        if (felder[i]) *felder[i] = werte[i];
}
