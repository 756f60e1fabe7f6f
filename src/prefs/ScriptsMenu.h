// The Scripts and actions menu (157) and its support folders: the scripts of
// the Scripts folders (ScriptList.cpp) and the action files of the Actions
// folders (ActionFileList.cpp), local domain first, then the user's. Each
// list is read again only when one of its folders changed since it was last
// read (the folders' modification dates).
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

// The scripts: compiled scripts ('osas'), text scripts ('TEXT') and
// applications ('APPL' files, executable files and application packages) of
// the Scripts folders and their subfolders down to five levels, in reading
// order; invisible items are left out, an alias is listed under its own name
// with its target's file. Nil when none was found.
extern Filtereintrag** G_anfscripthdl;
// Reads the script list anew and rebuilds the menu.
void Scriptseinlesen();
// Walks one Scripts folder (the folder itself has depth 0).
void Skriptordnerlesen(SInt16 vRefNum, SInt32 dirID, SInt32 depth);
// Forgets the script list without reading the folders (a start that shows
// no menu): the next Refreshscripts reads them.
void Scriptsvergessen();
// Re-reads the script list when a Scripts support folder changed since it
// was last read, or when it was not read since the start.
void Refreshscripts();
// Re-reads the action list when an Actions support folder changed since it
// was last read.
void Refreshactions();
// Rebuilds the Scripts menu 157: its two fixed items, a separator, the two
// photo-library items, then a separator and the scripts when there are any
// (option key held: "Open " before every script that is no application),
// then a separator and the action files when there are any (the list is
// read when empty).
void Skriptmenuergaenzen(bool optionKeyHeld);

// Script `index` (0 is the first) of the script list: its file and stored
// file type. False when there is no such script.
bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type);
