// Dragging from and into an image window (its handlers are registered by
// DragHandlers.h).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Starts a drag of the window's selection (with the command key first trimmed
// to the image's content) and returns when it has ended. The drag carries
// 'PICT', 'rgn ' for a shaped selection and 'RECT' (the selection's size).
void Pictdragstarten(WindowRef window, const EventRecord& event);


namespace pv::windows::drag {
// A region in the classic flattened form ('rgn ' flavours): the size word,
// the bounding box, then per changing row its number and the columns where
// the inside flips, each list ended by 0x7FFF, the whole ended by 0x7FFF.
std::vector<UInt8> Regionflach(RgnHandle region);
// Reads that form back; nil when the data is not a well-formed region.
RgnHandle Regionausdaten(const UInt8* daten, std::size_t laenge);
}  // namespace pv::windows::drag

// The film palette: dragging the current frame (called by the palette's click
// handling while the button is still down over a frame), and its handlers,
// registered when the palette is shown and removed when it is hidden or
// closed (DragHandlers.h). A frame dropped back into its own palette moves
// to the insertion mark; a picture from elsewhere becomes a new frame after
// the current one (through the clipboard).
void Filmdropdragstarten(Bildrec* bild, const EventRecord& event);
