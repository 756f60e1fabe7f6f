// Pixel conversions between ICC profiles held in memory, through Little CMS,
// for the colour-space conversions of freshly opened CMYK and Lab images and
// the CMYK copy made for CMYK saving, and the two built-in profiles.
//
// Buffers are 32-bit pixel buffers: RGB pixels are alpha, red, green, blue
// bytes; CMYK pixels are cyan, magenta, yellow, black bytes in the same
// 32-bit cells (0 = no ink); Lab pixels are one unused byte followed by L, a
// and b (L 0..255 for 0..100, a and b offset by 128). Conversions run row by
// row and report progress through the progress record (nil accepted).
//
// Rendering-intent codes as the settings keep them: 3 saturation, 4 relative
// colorimetric, 5 absolute colorimetric, anything else perceptual.
//
// Error-report kinds: 0 to 3 show message 206 of string list 400 with the
// engine's error text, routed by the kind (ALRTOK); any other value stays
// silent. Results: 0, or -1 when the profiles or the transform could not be
// made (then no pixel was written) or a buffer is not 32-bit.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Prozentdialogrec;

// CMYK pixels of `cmyk` into RGB pixels of `rgb` (alpha bytes cleared).
SInt16 PrvConvertCMYKToRGB(GWorldPtr cmyk, GWorldPtr rgb, const void* cmykData, SInt32 cmykLength,
                           const void* rgbData, SInt32 rgbLength, Prozentdialogrec* progress, SInt32 intent,
                           SInt32 kind);
// RGB pixels of `rgb` into CMYK pixels of `cmyk`.
SInt16 PrvConvertRGBToCMYK(GWorldPtr rgb, GWorldPtr cmyk, const void* rgbData, SInt32 rgbLength,
                           const void* cmykData, SInt32 cmykLength, Prozentdialogrec* progress, SInt32 intent,
                           SInt32 kind);
// Lab pixels of `gworld` into RGB pixels in place (alpha bytes cleared). Without
// Lab profile data (nil or length 0) the built-in D50 Lab profile is used.
SInt16 PrvConvertLabToRGB(GWorldPtr gworld, const void* labData, SInt32 labLength, const void* rgbData,
                          SInt32 rgbLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind);
// RGB pixels of `gworld` in place from the source profile to the target
// profile, by the target's colour space: RGB directly; Lab shown through
// sRGB (what the Lab profile does to the image); any other space (CMYK) in
// two passes, into the target and from it to sRGB, so the image shows its
// rendering in that space (the progress runs twice).
SInt16 PrvConvertToProfile(GWorldPtr gworld, const void* sourceData, SInt32 sourceLength, const void* targetData,
                           SInt32 targetLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind);
// CMYK pixels of `cmyk` in place from one CMYK profile to another.
SInt16 PrvConvertCMYKProfile(GWorldPtr cmyk, const void* sourceData, SInt32 sourceLength, const void* targetData,
                             SInt32 targetLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind);
// The product name of profile data (at most 31 bytes, up to the first NUL);
// `name` stays as it was when the data are no profile or name nothing.
void PrvGetProfileDataName(const void* data, SInt32 length, Str31& name);
// Matches the pixels of `gworld` from the profile in the file `profile` to
// the display's profile (the screen shows sRGB: the built-in sRGB profile).
// Buffers of 8 bits or less are left alone (0). With `cmyk` the 32-bit
// buffer holds CMYK pixels and is replaced by a new RGB buffer (made with
// `table`); with `lab` it holds Lab pixels (one unused byte, L, a, b) and is
// converted in place; else RGB pixels of 16 (5-5-5) or 32 bits are matched
// in place. Silent; the file system's status when the profile cannot be
// read, -1 when the engine refuses it (the pixels are then unchanged).
SInt16 PrvMatchGWorldToDisplay(GWorldPtr& gworld, CTabHandle table, const FSSpec& profile, bool cmyk = false,
                               bool lab = false);
// 16-bit CMYK pixel data (width x height x 4 native values, ink amounts
// stored inverted: 65535 is no ink) into the 32-bit RGB buffer, matched from
// the profile file to the display. The data are inverted in place first.
// The file system's status, paramErr for a buffer that is not 32-bit, -1
// when the engine refuses the profile.
SInt16 PrvMatchCMYK64ToDisplay(GWorldPtr gworld, const FSSpec& profile, UInt16* data);
// Matches the source buffer into the target buffer (both 32-bit RGB, the
// same size) from the display to the installed profile with that
// description: RGB profiles directly, others shown through sRGB as their
// rendering. -1 when the profile is not installed or the engine refuses it.
SInt16 PrvMatchDisplayToProfile(GWorldPtr source, GWorldPtr target, const Str255& description);
// The colour-matching path with the profiles named by two files: CMYK pixels
// of `cmyk` into RGB pixels of `rgb`, perceptual, silent. The status of
// reading a profile file, paramErr when a buffer is not 32-bit, -1 when the
// engine refused the profiles, else 0.
SInt16 PrvMatchCMYKToRGB(GWorldPtr cmyk, GWorldPtr rgb, const FSSpec& cmykProfile, const FSSpec& rgbProfile);

// The generic CMYK profile used for CMYK pixels that come without a profile
// of their own and where the settings name none: the system's shared
// "default_cmyk.icc" of ghostscript's ICC folder under the first data folder
// (XDG_DATA_DIRS, else /usr/local/share and /usr/share) that has it. noErr
// and its FSSpec, else fnfErr (spec untouched).
OSErr PrvGenericCMYKProfile(FSSpec& spec);

// The built-in profile of that name ("sRGB.icc", "lab.icc", "adobeRGB.icc"
// or "cmyk.icc") in a new handle: the file of the application's Resources
// folder when it is there, else the standard sRGB, D50 CIELAB or Adobe RGB
// (1998)-compatible profile made by the engine, or the system's generic
// CMYK profile (PrvGenericCMYKProfile). The
// handle is nil until success; fnfErr for any other name without a file,
// memFullErr when memory is short.
OSErr PrvLoadBuiltinProfile(ConstStr31Param name, Handle& handle);

namespace pv::bridges {
// The engine's intent for a rendering-intent code of the settings.
UInt32 IccIntentForCode(SInt32 code);
// PrvMatchGWorldToDisplay with the profile's bytes in memory.
SInt16 MatchToDisplay(GWorldPtr& gworld, CTabHandle table, const void* data, SInt32 length, bool cmyk, bool lab);
}  // namespace pv::bridges
