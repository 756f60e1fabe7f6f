// The parameter dialogs of the batch functions. Until they are built their
// routines are stand-ins (MetadataDialogStandIns.cpp): each records its call
// in the stand-ins' call log and does the least that is sound; a command of
// its own says in an alert that it is not available.
#pragma once

struct Mfrec;

// Asks which metadata to remove; false when the user cancelled.
bool Removemetadataparameter(Mfrec* mf);
