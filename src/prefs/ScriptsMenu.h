// The Scripts and actions menu and its support folders. Until they are built
// their routines are stand-ins (ScriptMenuStandIns.cpp,
// PluginLoopStandIns.cpp): each records its call in the stand-ins' call log
// and finds no script or action.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The item count of the Scripts menu 157 after the script items: the action
// items follow it.
extern SInt16 G_actionmenuoffset;

// Reads the scripts folder; finds none.
void Scriptseinlesen();
// Re-reads the script list when a Scripts support folder changed. No script
// list is read yet: does nothing.
void Refreshscripts();
// Re-reads the action list when an Actions support folder changed. No action
// list is read yet: does nothing.
void Refreshactions();
// Rebuilds the Scripts menu 157 (option key held: the variant items). No
// scripts or actions are listed yet: the menu keeps the items it has, and
// G_actionmenuoffset becomes its item count, so that no item counts as an
// action.
void Skriptmenuergaenzen(bool optionKeyHeld);

// Script `index` (0 is the first) of the script list: its file and stored
// file type. False when there is no such script (the stand-in,
// ScriptListStandIns.cpp, finds none).
bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type);
