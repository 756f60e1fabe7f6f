// Notes: short messages with a do-not-show-again box (string list 401, "#"
// replaced by a text), routed by where they come from: during a conversion
// event or with notifications off the event's reply takes them; batch notes
// may go to the error file, slideshow notes follow the slideshow's switch,
// browser notes are only ever logged; the rest are shown unless silent mode
// is on. A note switched off (G_notearr, kept with the settings) is not
// shown again. Where no one could answer the dialog (headless, the command
// line) a note is a diagnostic line ("[PV] Note: ...") instead.
#pragma once

#include <string>

#include "platform/MacTypes.h"

// The saved positions of the note dialog and the close question.
inline constexpr SInt16 kNotedialogposslot = 221;
inline constexpr SInt16 kClosedialogposslot = 222;

// Shows note `nr` (1..64) of the notes' list with its first "#" replaced by
// `text`, routed by `kind` (1 batch, 2 slideshow, 4 browser, else ordinary
// use).
void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind);

namespace pv::browser {
// The note with its first "#" replaced by the text, cut at 255 bytes.
std::string Notetext(const std::string& note, const std::string& text);
}  // namespace pv::browser
