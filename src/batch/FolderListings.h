// The folder listings of the batch window: the items of one folder read into
// a list of browser entries (records/BrowserRecords.h), filtered by the batch
// source format and the visibility setting, aliases standing for their
// targets, optionally in sorted order.
#pragma once

#include "platform/MacTypes.h"
#include "records/BrowserRecords.h"

// Adds every accepted item of the folder (volume, directory id) to the list
// `liste` (nil for an empty list). `formatwahl` 1 takes every file, another
// choice the files the open-format filter takes; folders are always taken.
// With `sortiert` each entry goes to its place by Verzeichniseintragvergleichen,
// else to the end. Catalog errors end the reading without a message.
void Verzeichnislesenausfuehren(Browserdateirec*& liste, SInt16 vrefnum, SInt32 ordnerid, SInt16 formatwahl,
                                bool sortiert);
// Negative, zero or positive as `a` sorts before, with or after `b`.
SInt16 Verzeichniseintragvergleichen(const Browserdateirec& a, const Browserdateirec& b);
// Frees a list made by Verzeichnislesenausfuehren (string objects included).
void Verzeichnislistefreigeben(Browserdateirec*& liste);
