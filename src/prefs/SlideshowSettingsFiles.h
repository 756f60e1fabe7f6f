// Slideshow settings files: the 232 bytes of the slideshow settings record
// in its stored form (records/SlideshowSettings.h), data fork only, type
// 'slid', creator '<<<<'.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

inline constexpr OSType kSlideshowsettingsdateityp = FourCC("slid");
inline constexpr OSType kSlideshowsettingsdateicreator = FourCC("<<<<");

// Writes the current settings into the file, replacing it only once all is
// written. Failures are shown to the user; noErr, or the failure's status.
OSErr Slideshowsave(const FSSpec& datei);
// Reads a settings file into the current settings. The file is checked
// field by field: a file that is longer than the record, ends inside a
// field or holds a value out of its field's range is refused with paramErr;
// a shorter file replaces only the fields it holds. On any failure (also
// the file's opening status) the settings stay as they were. No alert.
OSErr SlideshowOpen(const FSSpec& datei);
