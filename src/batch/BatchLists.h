// The batch window's source and target lists. Until they are built their
// routines are stand-ins (BatchEditStandIns.cpp, BatchFunctionStandIns.cpp):
// Select All records its call and tells the user that the command is not
// available; re-reading a side records its call and reads nothing.
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

// Selects every row of the source list.
void Mehrfachselectall(Mfrec* mf);
// Re-reads one side's folder into its list (source side when `quelle`).
void Seiteneulesen(Mfrec* mf, bool quelle);

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner);
