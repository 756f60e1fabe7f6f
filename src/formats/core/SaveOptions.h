// The save options: one entry that shows the options dialog of a save
// format before it is written (or when the user asks for the options), and
// the generic two-choice dialog that several formats share.
//
// The choices live in the preference record (Parameterrec) or in the save
// settings (Speichereinstellungen, prefs/SettingsRecords.h); the writers read
// them from there. A dialog stores its choices only on OK.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The generic two-choice dialog: dialog 201, its texts in 'STR#' 5000 (for
// kind k: item 4k+1 the window title, 4k+2 the explanation in item 5, 4k+3
// and 4k+4 the titles of the radio buttons 3 and 4).
inline constexpr SInt16 kOptionenallgemeindialog = 201;
inline constexpr SInt16 kOptionenallgemeintexte = 5000;
// Remembered position of the generic dialog (slot of G_dialogposptr).
inline constexpr SInt16 kOptionenallgemeinposslot = 11;

// Kinds of the generic dialog used by the save options.
enum : SInt16 {
    kAllgemeiniff = 0,
    kAllgemeintga = 1,
    kAllgemeinwmf = 3,
    kAllgemeinxbm = 4,
    kAllgemeinimg = 5,
    kAllgemeinmbm = 7,
    kAllgemeincel = 8,
    kAllgemeinbld = 10,
    kAllgemeinyuv = 15,
    kAllgemeinwebclip = 16,
    kAllgemeinvpb = 17,
};

// Shows the options dialog of save-format code `code` (0..84) for the image
// (nil for the batch window and the browser). `flag` is the without-image
// flag (options for files in general), `nurauswahl` says that only the
// selection is saved. True for every code except when the dialog of codes
// 11, 67, 69, 72, 75, 77 and 79 was cancelled.
bool Optionendialog(Bildrec* bild, SInt16 code, bool flag, bool nurauswahl);

// The generic two-choice dialog of `art`: `wert` is 1 or 2 (clamped to that
// on entry), `position` the remembered dialog position (updated on OK and
// Cancel). True on OK, when `wert` holds the choice; on Cancel it is kept.
bool Optionenallgemein(SInt16 art, SInt32& wert, SInt32& position);
