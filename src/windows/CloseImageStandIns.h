// Test-facing helpers of the stand-ins that closing an image calls (their
// routines are declared in the headers of their modules: windows/TextLayers.h,
// windows/LayoutEditing.h and others).
#pragma once

struct Bildrec;

namespace pv::standins {
// Test hook: makes Bildinlayout answer true for `bild` (false: forget it).
void SetImagePlacedInLayout(const Bildrec* bild, bool placed);
}  // namespace pv::standins
