// Drags out of and into a browser window.
//
// A drag of the selected entries carries, per file, an 'hfs ' record and a
// 'furl' (file URL) on its own item, so that other programs take the files,
// and on item 1 the program's own 'brsw' block: the whole entries, 1,516
// bytes each, which only the program's own windows read (the drag service
// never takes it from another process).
//
// A drop of 'brsw' entries onto a row of the folder tree list, a folder entry
// of the thumbnail area (its top-left corner), a favourite, or the thumbnail
// area's background (the folder the browser shows), is only recorded by the
// receive handler; the idle pass hands it to `Browsercopy`, which copies or
// moves the files there with `Dragcopy`. Option copies (with command it
// makes aliases); without option files on the same volume move, others are
// copied ("browser do drag and drop" moves always). Files never go into the
// folder they come from. Files of other programs ('hfs ' or 'furl' only)
// join the drop list, and folders dropped on the favourites' background
// become favourites. Text ('utxt', 'TEXT', the keyword palette's 'keyW')
// dropped on a file entry becomes IPTC keywords of that file, or of every
// selected file when it is selected.
//
// While files are dragged over the window, its folder entries carry a drop
// mark (colour icon 800) and the drop area an insertion line; a target
// cell is framed, a target row or favourite drawn highlighted. Frames and
// the line are drawn in XOR and go when the pointer moves on or leaves.
#pragma once

#include <cstddef>
#include <vector>

#include "browser/DroppedEntries.h"
#include "records/BrowserRecords.h"
#include "platform/MacTypes.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Events.h"

struct Browserrec;

// Size of one entry of the 'brsw' block.
inline constexpr std::size_t kBrowsereintraggroesse = 1516;

// The browser's handlers on its window, with the record as reference; the
// browser window calls the install when it is made and the removal before it
// is disposed. A failed receive install removes the tracking handler again.
void Browserdragroutineninstallieren(Browserrec* browser);
void Browserdragroutinenentfernen(Browserrec* browser);

// Drags the selected entries (called while the button stays down on a
// selected entry) and returns when the drag has ended.
void Browserdragstarten(Browserrec* browser, const EventRecord& event);

// Drags the selected items of the drop list: an 'hfs ' and a 'furl' per
// item, and on item 1 the marker 'drsw' (the number of items plus 1).
void Browserdropdragstarten(Browserrec* browser, const EventRecord& event);
OSErr Dropdragregionerzeugen(Browserrec* browser, RgnHandle& region, DragItemRef item, DragRef drag);

// All data is attached when a browser drag is made: a late request gets
// badDragFlavorErr.
OSErr Browsersenddataproc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);

// Steps of the drag start: the flavours (item reference becomes 1) and the
// outline of the visible dragged cells (global), its box set on that item.
OSErr Browserdragdatenhinzufuegen(Browserrec* browser, DragRef drag, DragItemRef& item);
OSErr Browserdragregionerzeugen(Browserrec* browser, RgnHandle& region, DragItemRef item, DragRef drag);

// The handlers; both answer 0 and show no message.
OSErr Browsertrackingroutine(DragTrackingMessage message, WindowRef window, void* browser, DragRef drag);
OSErr Browserreceiveroutine(WindowRef window, void* browser, DragRef drag);

// Adds the keywords of `liste` (a pointer block: a native 32-bit count, then
// that many 256-byte length-prefixed strings, at most 40) to the IPTC data of
// the keyword target entry, or of every selected entry when the target is
// selected; with "browser keyword change label" each file written also gets
// the label 8 - "browser keyword label". The first file that fails stops the
// rest. The keyword palette calls it too, after making the browser's first
// selected entry the target (`Keywordzielindex`).
void Browsersetkeyword(Browserrec* browser, Ptr liste);

// Takes the browser's waiting drops and carries them out (the idle pass
// calls it for every browser).
void Browsercopy(Browserrec* browser);

namespace pv::windows::browserdrag {
// Cursor shapes of a drop on a browser.
inline constexpr SInt16 kKeinablegen = 158, kVerschieben = 0, kKopieren = 155, kAlias = 174;
// The colour icon marking folder entries as places to drop files on.
inline constexpr SInt16 kOrdnermarke = 800;
// Keywords taken from one text drop.
inline constexpr SInt32 kKeywordsmax = 40;

// The 'brsw' block of the selected entries (Finder information and fork
// lengths read from the files) and the entries read back from one; a block
// whose size is not a whole number of entries gives none.
// The window's entries in list order, as the drags read them.
std::vector<Browsereintraginfo> Eintraege(const Browserrec* browser);
std::vector<UInt8> Eintragblock(const Browserrec* browser);
std::vector<Abgelegtereintrag> Eintraegeausblock(const std::vector<UInt8>& block);

// The copy/move rule: the cursor and the mode of a drop of files of volume
// `quellvolume` into a folder of volume `zielvolume` with the modifiers.
SInt16 Kopiermodus(EventModifiers tasten, SInt16 quellvolume, SInt16 zielvolume);
}  // namespace pv::windows::browserdrag
