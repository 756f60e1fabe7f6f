// Target names of batch steps and the decision on existing targets. A
// target travels as three variables: an FSSpec (the name at most
// 31 characters), a Unicode flag and a Unicode name; with the flag set the
// Unicode name is the name the file gets and the FSSpec names a temporary
// file (a free hidden name of this program's own, ".pv-save-<process id>-
// <random>.<extension>") that the writer renames to it.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;

// The overwrite question (dialog 155) and its items.
inline constexpr SInt16 kUeberschreibendialog = 155;

// Rewrites `name` for the `nummer`-th file of a run (1 for the first) by the
// batch target-name settings; a negative number applies only the
// normalisation of the last number in the name.
void Zielnamebestimmen(Str255& name, SInt16 nummer);

// Decides what happens when the target exists: true writes the target as
// now described (possibly under a changed name), false does not write it.
// Sets `stop` when the user asks to stop the whole run.
bool Ueberschreiben(FSSpec& ziel, SInt32& unicodeflag, HFSUniStr255& unicodename, Boolean& stop, Mfrec* mf);

// Changes the target's name to the first free variant (photo.jpg,
// photo_2.jpg, photo_3.jpg, ...).
void Unbenutztendateinamenbestimmen(FSSpec& ziel, SInt32& unicodeflag, HFSUniStr255& unicodename);
