// Growing and shrinking the selection (DLOG 413), and the link and file
// name of a slice (DLOG 420).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kAuswahlgroessedialogid = 413;
inline constexpr SInt16 kAuswahlgroessedialogposslot = 50;
inline constexpr SInt16 kSlicelinkdialogid = 420;
inline constexpr SInt16 kSlicelinkdialogposslot = 76;

// Asks for the horizontal and vertical amounts (settings "edit expand x"
// and "edit expand y", -100 to 100; negative shrinks) and grows or shrinks
// the selection by them; nothing without a selection.
void Expandcontractselection(Bildrec* bild);

// Edits the link and the file name of slice `index` (from 0). OK is
// offered only while the file name is empty or differs from every other
// slice's (letter case and diacritical marks aside).
void Editsliceurl(Bildrec* bild, SInt32 index);

namespace pv::effects {
// The selection grown by dx and dy pixels on each side (negative amounts
// shrink it), cut to the image. The old selection is ended first (floating
// pixels are put down); when nothing is left the image has no selection.
void Auswahlgroesseaendern(Bildrec* bild, SInt32 dx, SInt32 dy);
}  // namespace pv::effects
