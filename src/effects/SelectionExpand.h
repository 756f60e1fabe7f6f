// Expanding and contracting the selection, and the link of a slice. Until
// they are built their routines are stand-ins (ContextEffectStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Expandcontractselection(Bildrec* bild);       // grows or shrinks the selection by a chosen width

void Editsliceurl(Bildrec* bild, SInt32 index);    // edits the link of the slice
