// The slide show's settings as the other subsystems read them. The record
// and the effect descriptions the settings store loads and saves are in
// records/SlideshowSettings.h.
#pragma once

#include "fileio/FolderLists.h"  // Ordnerleseschalter
#include "platform/MacTypes.h"
#include "records/SlideshowSettings.h"

// The group name length of the settings (the leading characters compared
// for group skips; batch code 41).
SInt32 Slideshowgruppennamenlaenge();

// The switch that hides the menu bar while a show is on screen.
bool Slideshowmenuebalkenverstecken();

// The settings that drive a running show's commands, keys and tool window
// (SlideshowSettingsFields.cpp reads them from the record).
bool Slideshowinfozeile();              // show the info line
bool Slideshownummerzeigen();           // the slide number in the info line
bool Slideshowtoolfensteran();          // the tool window is on
void Slideshowtoolfenstersetzen(bool an);
bool Slideshowzweitereihe();            // the second button row (the folder slots)
bool Slideshowgruppenspringen();        // 'n' skips groups of similar names
bool Slideshowschleife();               // start again after the last slide
bool Slideshowpfeilhochpause();         // the up arrow toggles pause
bool Slideshowrueckschrittmitbefehl();  // backspace needs the command key
SInt32 Slideshowreihenfolge();          // 0, 1, 2 (2: random order)
bool Slideshowdateimitdrehen();         // turning a slide turns its file too
bool Slideshownachbewertungweiter();    // advance after a rating or label
bool Slideshowpfeiltausch();            // arrows and unshuffled steps swap in random order
void Slideshowpfeiltauschsetzen(bool an);

// The folder-reading switches of the settings (Ordnerleseschalter,
// fileio/FolderLists.h). Until the settings record has its fields they hold
// the defaults, which tests may change (SlideshowListStandIns.cpp).
Ordnerleseschalter Slideshowordnerleseschalter();
