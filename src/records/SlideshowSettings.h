// The slideshow settings record and the three effect descriptions. The
// record is stored among the preferences ("slideshow prefs") and in
// slideshow settings files as 232 bytes: its fields in the order below,
// every integer 32-bit and every colour component 16-bit, little-endian.
// The settings' accessors for other subsystems are in
// slideshow/SlideshowSettings.h.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

inline constexpr SInt32 kSlideshowsettingsSize = 232;

// Fields in stored order; the comment gives the byte offset in the stored
// form. Flags hold 0 or 1. A new record holds the defaults of the
// preference pages that edit it.
struct Slideshowsettingsrec {
    SInt32 Infozeile = 1;             //   0 show the info line (file name) over each slide
    SInt32 Vollerpfad = 1;            //   4 the info line shows the full path instead of the name
    SInt32 Hochqualitaet = 1;         //   8 high-quality scaling
    SInt32 Skalierungsart = 0;        //  12 scaling mode 0..6 (3: the percentage below)
    SInt32 Prozent = 150;             //  16 percentage of scaling mode 3
    SInt32 Kacheln = 0;               //  20 tile the slide
    SInt32 Transparenzbehalten = 0;   //  24 keep transparency
    SInt32 Unterordner = 1;           //  28 folder reading: include subfolders
    SInt32 Aufsteigend = 1;           //  32 folder reading: sort ascending
    SInt32 Sortierart = 0;            //  36 folder reading: sort kind 0..3
    SInt32 Ordnergruppieren = 1;      //  40 folder reading: group by folder
    SInt32 Verkleinertladen = 1;      //  44 load slides reduced to the screen
    SInt32 Relativerordner = 1;       //  48 folder reading: keep the relative folder
    SInt32 Maxtiefe = 10;             //  52 folder reading: deepest level
    SInt32 Toolfenster = 1;           //  56 tool window on (also opened at the start)
    SInt32 Zweitereihe = 0;           //  60 second button row of the tool window
    SInt32 Zoomanzeigen = 1;          //  64 the info line shows the zoom
    SInt32 Nummeranzeigen = 1;        //  68 the info line shows the slide number
    SInt32 Vollbild = 1;              //  72 full screen: the menu bar is hidden
    SInt32 Textloeschen = 0;          //  76 erase behind the info text
    SInt32 Allebildschirme = 1;       //  80 span all screens (only with full screen)
    SInt32 Fehlermelden = 0;          //  84 errors during a show reach alert 2001
    SInt32 Uebergangsart = 1;         //  88 transition kind 1..4
    SInt32 Schwarzpause = 0;          //  92 pause in black between slides
    SInt32 Schwarzpausendauer = 1000; //  96 its length in milliseconds, 1..5000
    SInt32 Gruppenueberspringen = 0;  // 100 no transition between names with a common beginning
    SInt32 Gruppennamenlaenge = 11;   // 104 length of that beginning, 1..20
    SInt32 Uebergangsschritte = 30;   // 108 steps of the transition effect, 3..500
    SInt32 Logodeckkraft = 80;        // 112 logo opacity in percent, 10..100
    SInt32 Logozeigen = 0;            // 116 show the logo
    SInt32 Logoecke = 0;              // 120 logo corner 0..3
    SInt32 Hintergrundmusik = 0;      // 124 background music
    SInt32 Automatisch = 0;           // 128 advance: 1 automatic, 0 manual
    SInt32 Wiederholungneulesen = 0;  // 132 read the folder again when repeating
    SInt32 Wiederholen = 0;           // 136 start again after the last slide
    SInt32 Anzeigedauer = 50;         // 140 time per slide in tenths of a second
    SInt32 Schriftart = 0;            // 144 font number of the slideshow text
    SInt32 Schriftgroesse = 12;       // 148 its size
    SInt32 Pfeilobenpause = 0;        // 152 the up arrow toggles pause
    SInt32 Loeschenmitbefehl = 0;     // 156 backspace needs the command key
    SInt32 Gleichnamigerton = 1;      // 160 play the sound file of the same name
    SInt32 Zeitanzeigen = 0;          // 164 show the elapsed time
    SInt32 Reihenfolge = 0;           // 168 order: 0 from a position, 1 from the chosen file, 2 random
    RGBColor Hintergrundfarbe{};      // 172 background colour
    RGBColor Textfarbe{0xFFFF, 0xFFFF, 0xFFFF};  // 178 text colour
    SInt32 Schatten = 1;              // 184 the info text has a shadow
    SInt32 Dateimitdrehen = 0;        // 188 turning a slide turns its file too
    SInt32 Suchlabel = 0;             // 192 label choice of the slideshow search (popup value)
    SInt32 Weiternachbewertung = 0;   // 196 advance after a rating or label
    SInt32 Nachjedemdianeulesen = 0;  // 200 read the folder again after each slide
    SInt32 Ausrichtung = 2;           // 204 alignment: 1 top left, 3 bottom right, else centred
    SInt32 Originalszulassen = 0;     // 208 folder walks enter folders named "Originals"
    SInt32 Thumbszulassen = 0;        // 212 folder walks enter folders named "Thumbs"
    SInt32 Logooption = 1;            // 216 logo option
    SInt32 Anzeigeprotokoll = 0;      // 220 display log
    SInt32 Zweitbildschirmvorschau = 0;  // 224 the next slide on the second screen
    SInt32 Pfeiletauschen = 0;        // 228 arrow keys swapped in random order
};

// The settings of the slide show; never nil (a record of defaults until the
// shell allocates its own at start).
extern Slideshowsettingsrec* G_slideshowsettingsptr;

// One 32-bit field of the record by its stored offset, with the values a
// slideshow settings file may hold there.
struct Slideshowsettingsfeld {
    SInt32 offset;
    SInt32 Slideshowsettingsrec::*feld;
    SInt32 minimum;
    SInt32 maximum;
};
// The 55 integer fields in stored order (the two colours at 172 and 178 are
// not among them).
const Slideshowsettingsfeld* Slideshowsettingsfelder(std::size_t& anzahl);
// The integer field at `offset`, nil when no integer field starts there.
const Slideshowsettingsfeld* Slideshowsettingsfeldbei(SInt32 offset);

// The stored form: the whole record into 232 bytes, and bytes back into
// the record. Reading takes the fields that lie wholly within `laenge`
// bytes and leaves the others as they are; nothing is checked (the
// preferences' own copy).
void Slideshowsettingsbytes(const Slideshowsettingsrec& rec, UInt8 (&bytes)[kSlideshowsettingsSize]);
void Slideshowsettingsausbytes(Slideshowsettingsrec& rec, const UInt8* bytes, std::size_t laenge);
// A slideshow settings file's bytes into `rec`, checked field by field: the
// file must hold whole fields (at most 232 bytes, ending on a field's end)
// and every field it holds a value within that field's range. On any fault
// `rec` is left unchanged and the answer is paramErr; otherwise noErr, and
// a shorter file has replaced only the fields it holds.
OSErr Slideshowsettingsdateilesen(Slideshowsettingsrec& rec, const UInt8* bytes, std::size_t laenge);

// A 32-bit field by its stored offset (prefs pages and dialogs address the
// record so); reading an offset without an integer field gives 0, writing
// there does nothing.
SInt32 Slideshowsettingswert(const Slideshowsettingsrec& rec, SInt32 offset);
void Slideshowsettingswertsetzen(Slideshowsettingsrec& rec, SInt32 offset, SInt32 wert);
inline SInt32 Slideshowsettingswert(SInt32 offset) { return Slideshowsettingswert(*G_slideshowsettingsptr, offset); }

// Fields that other subsystems read: the display kind of the images (0
// shrink to fit, 1 fit, 2 power-of-two factor, 3 the percentage) and the
// background colour.
inline SInt32 Slideshowanzeigeart() { return G_slideshowsettingsptr->Skalierungsart; }
inline SInt32 Slideshowprozent() { return G_slideshowsettingsptr->Prozent; }
inline RGBColor Slideshowhintergrundfarbe() { return G_slideshowsettingsptr->Hintergrundfarbe; }

// Opaque effect descriptions (nil when none): the slide show's transition,
// the movie export's effect and the single-image effect.
extern Handle Geffekthdl;
extern Handle Gmovieexporteffekthdl;
extern Handle Gsingleimageeffekthdl;
