// Rendering PostScript and EPS through Ghostscript, and the outside
// programs of the converted formats.
//
// Every route starts Debian's Ghostscript with an argument vector (never a
// shell), always with -dSAFER, in a private working folder of its own, under
// a wall-clock limit past which it is killed, and with the raster it makes
// kept under the pixel ceiling:
//   route 0: Ghostscript's pdfwrite makes a temporary PDF that the PDF
//            reader renders at the EPS rendering resolution;
//   route 1: the interpreter command text ("string 40") renders a
//            temporary TIFF that the TIFF reader reads;
//   route 2: (a helper application reached by an event on other systems)
//            runs as route 1 and says so in the diagnostic log.
//
// The interpreter command text is split into arguments by this rule:
//   - blanks and tabs separate words; nothing else does;
//   - a double quote (") or a single quote (') starts a quoted part that
//     runs to the same quote again; inside it blanks and the other quote are
//     ordinary characters and the quotes themselves are dropped;
//   - a backslash outside single quotes takes the next character as it is
//     (so \" and \  are a quote and a blank inside a word);
//   - nothing is expanded: $, `, *, ~, ; and | are ordinary characters.
//   The first word is the program: an absolute path, or a bare name looked
//   up in /usr/bin and /usr/local/bin. A text with an open quote, no word,
//   or a word that would switch Ghostscript's safety off (-dNOSAFER,
//   -dDELAYSAFER, -dSAFER=..., --permit-...; -d and -D alike, in any case)
//   is refused and nothing runs.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"
#include "records/LoadOptions.h"

struct Bildrec;
struct Prozentdialogrec;


namespace pv::eps {

// ---- Settings that have no preference key (kept for the run)

// The EPS rendering resolution in dots per inch (150 by default) and the
// rendering colour (1 black and white, anything else colour; 32 by
// default): the settings `Epsresolution` and `Epsdepth`, which the
// PostScript preference page edits, as a reading on this thread sees them.
SInt32 Renderaufloesung();
SInt32 Renderfarbe();
// The wall-clock limit of one Ghostscript run in seconds (120 by default).
double Renderzeitgrenze();
void Renderzeitgrenzesetzen(double sekunden);

// ---- What the routes read from the file

struct Begrenzung {
    SInt32 llx = 0, lly = 0, urx = 0, ury = 0;
    bool amende = false;  // taken from the trailer ("(atend)" in the header)
    // The first line names EPSF ("%!PS-Adobe-3.0 EPSF-3.0"): only then does
    // the interpreter crop to the box itself; a plain PostScript header
    // with a box gets a whole page of its default paper.
    bool epsfkopf = false;
};
// The four integers after "%%BoundingBox:" within the first 10,240 bytes of
// the PostScript (behind a DOS EPS header: of its PostScript section), read
// no further than the end of that line; when the line says "(atend)", the
// last such comment of the PostScript (the trailer's). All 0 without a box.
Begrenzung Begrenzunglesen(const char* daten, SInt32 laenge);
// The same from the file itself: its first 10,240 bytes and, for
// "(atend)", its last 65,536 bytes (of the PostScript section).
Begrenzung Begrenzungausdatei(const std::string& pfad);
// The PostScript section of a DOS EPS header (the whole data when there is
// none, false then).
bool Dosabschnitt(const char* daten, SInt32 laenge, SInt32& anfang, SInt32& ende);
// Whether the data runs showpage: the word outside comments, strings and
// procedure bodies (a file that only defines "/sp {showpage} def" and
// never calls it shows no page of its own).
bool Showpagesuchen(const char* daten, SInt32 laenge);
// The showpage flag of routes 1 and 2 from "open eps add showpage" and
// "open eps add showpage if required".
bool Showpageanhaengen(const char* daten, SInt32 laenge);

// ---- The interpreter's command

// Splits the command text by the rule above. False with the reason (an
// English sentence) when the text is refused.
bool Interpretertextteilen(const std::string& text, std::vector<std::string>& woerter, std::string& grund);

struct Interpreterauftrag {
    Begrenzung box;
    double aufloesung = 150;    // dots per inch (below 1 for a huge bounding box)
    bool schwarzweiss = false;  // EPS rendering colour 1
    bool nurbox = false;        // "open eps gs": render only the bounding box, moved to the origin
    bool showpage = false;
    std::string quelle, ziel;   // POSIX paths
};
// The arguments after the program (and after the command text's own
// arguments), in order: -dSAFER, -q, -dNOPAUSE, -dBATCH, the device, -r,
// -g (bounding box known) with -dEPSFitPage (unless the margins are cut
// afterwards), -sOutputFile=, the translation ("open eps gs"), -f and the
// source, -c showpage, -c quit.
std::vector<std::string> Interpreterargumente(const Interpreterauftrag& a);
// The resolution that keeps the rendered raster under the pixel ceiling and
// the largest side (the bounding box's width and height at `aufloesung`; a
// page of 612 x 792 points without one): `aufloesung` itself when the
// raster fits, else the largest that fits (it may be below 1).
double Geklemmteaufloesung(double aufloesung, const Begrenzung& box, bool nurbox);
// Crop of route 1 after reading (pixels cut at the left and the bottom):
// only without "open eps gs" and for a box that does not start at the
// origin.
bool Randzuschneiden(const Begrenzung& box, bool nurbox, double aufloesung, SInt32& links, SInt32& unten);

// A run of Ghostscript (the arguments after the program). `programm` empty:
// the installed interpreter. In a private working folder, under the time
// limit. noErr, fnfErr (no interpreter), ioErr (it failed; `ausgabe` holds
// its messages) or -1 when it was stopped at the limit.
OSErr Ghostscriptausfuehren(const std::vector<std::string>& programm, const std::vector<std::string>& argumente,
                            std::string& ausgabe);

// The format code 'EPSF' and the format name "EPS".
void Epsformatsetzen(Bildrec* bild);

// A file whole in memory as the readers take it (followed by 8,192 zero
// bytes); false, with nothing kept, when it is missing or empty.
bool Lesepufferholen(const FSSpec& datei, Ptr& daten, SInt32& laenge);

}  // namespace pv::eps

// Route 0: the file through Ghostscript's pdfwrite into a temporary PDF,
// read by the PDF reader at the EPS rendering resolution (72 dpi for the
// browser and the slide show). A document of several pages keeps its own
// file: another page is rendered again from it (the page request).
Boolean Epsfueberpstopdflesen(Bildrec* bild, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                              bool& abgebrochen, Seitenanforderung* seite = nullptr);
// Route 1: the interpreter command text renders a temporary TIFF.
Boolean Epsfueberinterpreterlesen(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec datei, SInt32 modus,
                                  Prozentdialogrec* prozent, bool& abgebrochen);
// Route 2: as route 1, with a line in the diagnostic log.
Boolean Epsfueberhelferlesen(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec datei, SInt32 modus,
                             Prozentdialogrec* prozent, bool& abgebrochen);

// Shows an outside program's output after a failed conversion: to a running
// script as the result "tool error" (error -1), to a kept message, to the
// convert event's reply, or, interactively (owner 0), in the tool output
// dialog (its position remembered); other
// owners see nothing. Line feeds become line breaks.
void Toolfehlerzeigen(const std::string& text, SInt32 modus);
// Draws the output text into user item `item` of the tool output dialog
// (the text hangs on the dialog window's reference constant).
void Toolfehlertextzeichnen(DialogRef dialog, DialogItemIndex item);
