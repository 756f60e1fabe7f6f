// The Scripts and actions menu and its support folders. The action files are
// read (ActionFileList.cpp); the script routines are stand-ins until the
// script list is built (ScriptMenuStandIns.cpp, PluginLoopStandIns.cpp,
// ScriptListStandIns.cpp): each records its call in the stand-ins' call log
// and finds no script.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Filtereintrag;

// The item count of the Scripts menu 157 after the script items: a
// separator follows, then one item per action file.
extern SInt16 G_actionmenuoffset;

// The action files (type 'AKTI') of the local, then the user Actions support
// folder, in menu order; nil when none was found. Subfolders, aliases and
// invisible files are not listed.
extern Filtereintrag** G_anfactionhdl;
// Reads the action list anew (the menu is left alone).
void Actionseinlesen();
// The number of action files, and file and name of entry n (0 is the
// first); false when the list holds no entry n.
SInt32 Actionanzahl();
bool Actiondatei(SInt32 n, FSSpec& datei);
bool Actionname(SInt32 n, Str255& name);

// Reads the scripts folder; finds none.
void Scriptseinlesen();
// Re-reads the script list when a Scripts support folder changed. No script
// list is read yet: does nothing.
void Refreshscripts();
// Re-reads the action list when an Actions support folder changed since it
// was last read.
void Refreshactions();
// Rebuilds the Scripts menu 157 (option key held: the variant items of the
// scripts): its two fixed items, a separator, the two photo-library items,
// the scripts (none yet), then a separator and the action files when there
// are any (the list is read when empty).
void Skriptmenuergaenzen(bool optionKeyHeld);

// Script `index` (0 is the first) of the script list: its file and stored
// file type. False when there is no such script (the stand-in,
// ScriptListStandIns.cpp, finds none).
bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type);
