// Drawing an image's working screen copy into its window, as the live
// previews of the adjustment and filter dialogs show their result there.
#pragma once

struct Bildrec;

namespace pv::foundation {
// Draws the image's working screen copy (`Screengworld`) where the image is
// shown (`Screenrect`), without the strips of the scroll bars, through
// colour matching from the image's profile where the image has one and the
// display setting asks for it (as the image itself is drawn).
void Screenkopiezeichnen(Bildrec* bild);
}  // namespace pv::foundation
