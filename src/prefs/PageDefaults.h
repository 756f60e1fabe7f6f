// The defaults of the preferences pages. The preferences dialog sets the
// defaults of each of its pages, in the main record and, for some pages, in
// the long preference strings: plain values of fields (the page defaults of
// the key table) and the few that are worked out (fonts, colour and pen
// tables, the catalog margins in the unit of the number format), and in the
// slideshow settings record. A page shown through a page table
// (prefs/PrefsPages.h) takes its defaults from that table.
#pragma once

#include "platform/MacTypes.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"

// Sets the defaults of preferences page `page` in the settings (pages 1 to
// 68 exist; other numbers do nothing).
void Standardwerte(SInt16 page);

namespace pv::prefs {
// The same for any record.
void ApplyPageDefaults(Parameterrec& rec, SInt16 page);
// The slideshow settings that page `page` gives a default.
void ApplyPageSlideshowDefaults(Slideshowsettingsrec& show, SInt16 page);
// The long preference strings that page `page` gives a default.
void ApplyPageStringDefaults(Prefstrrec& strings, SInt16 page);
}  // namespace pv::prefs
