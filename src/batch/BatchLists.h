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
// Makes the folder the batch's source folder (`quelle`) or target folder,
// updates that side's path popup and re-reads its list; an empty name does
// nothing. Until the lists are built the stand-in records the call (number:
// 1 source, 0 target; text: "volume,parent id,name") and says in an alert
// that the command is not available.
void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner, bool quelle);
