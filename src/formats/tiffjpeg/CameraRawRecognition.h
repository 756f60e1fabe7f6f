// Camera raw files: the one test by which the application decides that a
// file is a camera raw file (its upper-case extension), and the few raw
// files recognised by their content (QuickTake signatures, Kodak DCS and
// early Canon EOS files disguised as TIFF).
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// True when the upper-case extension (without the dot) names a camera raw
// file. The comparison is exact: callers upper-case the extension first.
bool Extensionindicatesadcrawfile(const Str255& endung);

namespace pv::cameraraw {

// QuickTake files ("qktk" or "qktn" at the start) are raw files whatever
// their name says.
bool Quicktakesignatur(const UInt8* daten, std::size_t laenge);

// The extension the raw reader goes by: `endung` (upper case), except for a
// file named ".TIF" of more than 102,400 bytes whose start names a Kodak DCS
// camera ("DCS") or a Canon EOS-1D ("CRW"; the last match wins).
Str255 Rawendung(const Str255& endung, const UInt8* daten, std::size_t laenge);

// Whether the raw reader takes the file: a raw extension (after Rawendung)
// or a QuickTake signature.
bool Rawdateierkannt(const Str255& endung, const UInt8* daten, std::size_t laenge);

}  // namespace pv::cameraraw
