// The colour-profile question: asks the user how to treat an image without a
// colour profile or with a foreign one (keep, assign, convert). The effects
// subsystem's issue builds the dialog; until then the stand-in
// (ProfileQuestionStandIns.cpp) only records that it was asked
// (foundation/StandInCallLog.h: routine "Askforprofile" with the image
// record) and leaves the image as it is.
#pragma once

struct Bildrec;

void Askforprofile(Bildrec* bild);
