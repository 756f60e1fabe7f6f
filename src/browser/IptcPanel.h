// The IPTC panel of the browser: a floating window that shows the IPTC data
// and the comment of the file under the pointer in its browser. It only
// displays; editing goes through IptcEditing.h.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;
struct Browserdateirec;
struct Iptcrec;

// Disposes the panel, remembering its place; nothing when it is closed.
void Browseriptcfensterloeschen(Browserrec* browser);
// Creates and shows the panel (497 x 643 beside the right screen edge, or
// at the remembered place when that is on a screen).
void Browseriptcfensteroeffnen(Browserrec* browser);
// Whether this version has the IPTC panel.
bool Browseriptcfensterverfuegbar();
// Reads the IPTC record and comment of the entry into the browser's panel
// fields (folders and applications leave them empty).
void Browseriptchdlholen(Browserrec* browser, const Browserdateirec* eintrag);
// Draws the panel's content: the full form at 497 wide, else the compact
// listing.
void Redrawiptc(Browserrec* browser);
// One labelled box of the full form (row 1 to 22).
void Iptcfeldzeichnen(Browserrec* browser, SInt32 zeile, SInt16 links, SInt16 oben, SInt16 breite, SInt16 hoehe,
                      const Iptcrec* satz, Handle kommentar);
// The pointer tracking of the event loop: the pointer at the global point
// over the window; when that is a browser with an open panel and the pointer
// is in its entry area, the panel follows the entry under it.
void Browseriptcmausverfolgen(WindowRef fenster, Point global);

namespace pv::iptcpanel::detail {
// The list items, each cut to 255 bytes, joined with "; ", at most 255 bytes.
std::string Listentext(Handle liste, SInt32 anzahl);
// YYYYMMDD with the system encoding's en dash after the year and the month.
std::string Datumtext(const std::string& datum);
}  // namespace pv::iptcpanel::detail
