// The colour-profile question (DLOG 149): asked once when an image without
// a profile comes to the front; the user assigns a profile from the popup
// (shown live) or keeps none, and may stop further questions.
#pragma once

struct Bildrec;

void Askforprofile(Bildrec* bild);
