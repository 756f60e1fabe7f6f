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

// The switch that hides the menu bar while a show is on screen: the
// full-screen setting.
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
// fileio/FolderLists.h): sort ascending, enter "Originals" and "Thumbs".
Ordnerleseschalter Slideshowordnerleseschalter();

// Reads a show's folder into the global file list as every show reads it:
// the settings' subfolder, sort, grouping, depth and relative-folder
// switches and the show's ignore list. False when the reading failed.
bool Slideshowordnereinlesen(FSSpec& ordner, SInt32& ordnerzaehler);

// The settings the show's loop and display read, taken from the settings
// record's fields with their ranges enforced.
struct Slideshowwerte {
    bool Vollbild = false;             // hide the menu bar: the show covers the screen
    bool Allebildschirme = false;      // cover the other screens too
    bool Zweitvorschau = false;        // second-screen preview
    SInt32 Uebergang = 1;              // transition kind 1..4
    SInt32 Uebergangsschritte = 30;
    bool Schwarzpause = false;
    SInt32 Pausenms = 1000;
    bool Gruppensprung = false;
    SInt32 Gruppenlaenge = 11;
    SInt32 Reihenfolge = 1;            // 2: random
    bool Automatisch = true;           // advance by time
    SInt32 Verzoegerung = 50;          // tenths of a second
    bool Wiederholen = false;
    bool Neulesenbeiwiederholung = false;
    bool Neulesennachjedem = false;
    bool Skaliertladen = true;         // decode reduced to the screen size
    bool Gleichnamigersound = false;
    bool Zeitanzeige = false;          // elapsed time in the top-right corner
    bool Infozeile = false;
    bool Hintergrundmusik = false;
    SInt32 Skalierungsart = 0;         // 0..6, see Slideinbufferzeichnen
    SInt32 Prozent = 100;              // of mode 3
    bool Kacheln = false;
    bool Hochqualitaet = true;
    bool Transparenzbehalten = false;
    SInt32 Ausrichtung = 0;            // 1 top-left, 3 bottom-right, else centred
    RGBColor Hintergrund{0, 0, 0};
    RGBColor Textfarbe{0xFFFF, 0xFFFF, 0xFFFF};
    SInt32 Schrift = 0;
    SInt32 Schriftgroesse = 12;
    bool Logo = false;
    SInt32 Logoecke = 0;               // 0 top left, 1 bottom left, 2 top right, 3 bottom right
    SInt32 Logodeckkraft = 80;         // per cent
    // On: the logo's white is transparent and its other pixels are blended
    // at the opacity; off: only its white is left out, the rest is opaque.
    bool Logooption = true;
    bool Anzeigeprotokoll = false;
};
Slideshowwerte Slideshowwerteholen();
// The information fields the slide text shows (the preferences' list).
struct Infoselection;
const Infoselection& Slideshowtextfelder();
