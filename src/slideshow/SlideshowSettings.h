// The slide show's settings as the other subsystems read them. The record
// and the effect descriptions the settings store loads and saves are in
// records/SlideshowSettings.h.
#pragma once

#include "fileio/FolderLists.h"  // Ordnerleseschalter
#include "platform/MacTypes.h"
#include "records/SlideshowSettings.h"

// The group name length of the settings (the leading characters compared
// for group skips; batch code 41); 0 while the record has no such field
// (stand-in in batch/BatchFunctionStandIns.cpp).
SInt32 Slideshowgruppennamenlaenge();

// The switch that hides the menu bar while a show is on screen: the
// full-screen setting.
bool Slideshowmenuebalkenverstecken();

// The folder-reading switches of the settings (Ordnerleseschalter,
// fileio/FolderLists.h): sort ascending, enter "Originals" and "Thumbs".
Ordnerleseschalter Slideshowordnerleseschalter();
