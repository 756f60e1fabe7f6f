// Stand-ins for handing the pixels under the selection to an operation and
// taking them back, which the working-data frame calls before the selection
// tools exist. The tools' own issue replaces them with the real routines of
// the same names.
#pragma once

#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// The pixels under the selection: the floating selection's buffers (isCopy
// false) or a new copy of the selected area (isCopy true). The stand-in
// records the call and hands nothing out (false), so callers work on the
// whole image.
bool Pvgetselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie);
// Takes the selection pixels back: a changed copy is written back through
// the selection mask and copies are freed. The stand-in records the call;
// since Pvgetselectiondata hands nothing out, there is nothing to take back.
void Pvreturnselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie, bool geaendert);
