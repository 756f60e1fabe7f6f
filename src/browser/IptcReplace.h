// IPTC find and replace (IptcReplace.cpp): a text, or up to ten pairs of
// texts, replaced in the IPTC data of the selected JPEG and TIFF files. The
// dialogs (4005, 4062) keep their texts in preference string slots 70 and
// 71 and 96 to 115; the browser's file commands 34 and 62 then change each
// file.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// The dialogs; on OK the file command runs on the selection.
void Browseriptcfindandreplace(Browserrec* browser);
void Browseriptcmultiplefindandreplace(Browserrec* browser);

// One file with the single pair (slots 70, 71) or the ten pairs: the texts
// 0 to 14, 18 and 19 and every item of the supplemental categories and the
// keywords. `ersetzungen` grows by the number of replacements. A file that
// changed is written back with its XMP brought up to date; files of other
// formats and files without IPTC data are passed over. noErr, or the
// writer's status (the file is then unchanged).
// The same in an IPTC record in memory (an open image's): with `mitdialog`
// the dialog of the single pair or of the ten pairs first. The number of
// replacements; -1 when the dialog was cancelled.
SInt32 Iptcersetzen(Handle iptc, bool mehrfach, bool mitdialog);

OSErr Findandreplaceiptc(const FSSpec& datei, SInt32& ersetzungen);
OSErr Multiplefindandreplaceiptc(const FSSpec& datei, SInt32& ersetzungen);

namespace pv::iptcreplace {
inline constexpr SInt16 kSuchslot = 70;
inline constexpr SInt16 kErsatzslot = 71;
inline constexpr SInt16 kPaarslot = 96;  // pair a: 96 + 2a and 97 + 2a
inline constexpr SInt32 kPaare = 10;

// Replaces every occurrence of `suchen` in `text`, byte for byte and case
// sensitive, from left to right; the scan goes on after each inserted
// replacement, so a replacement that holds the text is not replaced again.
// The number of replacements (0 for an empty find text).
SInt32 Ersetzen(std::string& text, std::string_view suchen, std::string_view ersatz);
}  // namespace pv::iptcreplace
