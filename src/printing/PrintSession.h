// The print session: the one thin layer every print path of the application
// talks to the printing service through, and the session-level routines of
// the print unit (opening and closing a session, page setup, choosing the
// printer resolution, reporting a print status).
//
// A print job, as every print command runs it:
//
//     if (PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings) != 0) return;
//     // optional: PrintSetPageRange, PrintSetCopies, PrintSetJobName on
//     // G_printsettings, PrintValidate, then PrintJobDialog (2: the user
//     // dismissed it, end without a message) or Meinjobdialog
//     SInt16 status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
//     for (each page, while status == 0) {
//         status = PrintBeginPage(G_printsession, G_pageformat);  // the page's port is now current
//         if (status == 0) { draw with QuickDraw; status = PrintEndPage(G_printsession); }
//     }
//     if (document begun) PrintEndDocument(G_printsession);
//     if (status == 0) status = PrintGetError(G_printsession);
//     Druckfehlerauswerten(status);
//     Druckerschliessen();
//
// Geometry is in device dots of the page format's resolution with the origin
// at the imageable area's top-left corner (PrintGetPaperRect normally has a
// negative top and left). A file destination (PrintSetFileDestination)
// writes a PDF or PostScript file instead of printing.
//
// Statuses are signed 16-bit: 0 success; 2 a page setup or print dialog the
// user dismissed; 128 the service's cancel (also set with PrintSetError to
// end a job quietly); -128 the application's own print options dialog
// cancelled; others are the service's errors (ioErr, memFullErr, paramErr).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/printing/PrintService.h"
#include "platform/quickdraw/QuickDraw.h"

inline constexpr SInt16 kPrintDialogDismissed = 2;
inline constexpr SInt16 kPrintCancelled = 128;
inline constexpr SInt16 kPrintOptionsCancelled = -128;
inline constexpr SInt16 kPrintPortrait = 1;
inline constexpr SInt16 kPrintLandscape = 2;

// ---- The layer
// Both set the two variables to empty (releasing what they held): at
// start-up before the settings are read, and at quit after they were stored.
void PrintInitGlobals(PMPageFormat* format, PMPrintSettings* settings);
void PrintDisposeGlobals(PMPageFormat* format, PMPrintSettings* settings);
// Creates a new session on the stored destination (the default one when it
// is gone); an empty page format or print settings variable gets the
// destination's defaults, existing ones stay as they are.
SInt16 PrintOpenSession(PMPrintSession* session, PMPageFormat* format, PMPrintSettings* settings);
SInt16 PrintRelease(PMPrintSession session);
// Fits the page format and the print settings to the session's destination.
void PrintValidate(PMPrintSession session, PMPageFormat format, PMPrintSettings settings);
void PrintSetError(PMPrintSession session, SInt16 status);
SInt16 PrintGetError(PMPrintSession session);
SInt16 PrintBeginDocument(PMPrintSession session, PMPageFormat format, PMPrintSettings settings);
SInt16 PrintEndDocument(PMPrintSession session);
// Starts a page and makes its QuickDraw port current.
SInt16 PrintBeginPage(PMPrintSession session, PMPageFormat format);
// Always 0; a page that could not be written shows in PrintGetError.
SInt16 PrintEndPage(PMPrintSession session);
CGrafPtr PrintGetPort(PMPrintSession session);
SInt16 PrintSetPort(PMPrintSession session);
// The chosen first and last page (after PrintSetPageRange: the range set).
void PrintGetPageRange(PMPrintSettings settings, UInt32* first, UInt32* last);
// Sets the allowed range and the chosen pages to first to last.
void PrintSetPageRange(PMPrintSettings settings, UInt32 first, UInt32 last);
void PrintSetCopies(PMPrintSettings settings, UInt32 copies);
SInt16 PrintSetJobName(PMPrintSettings settings, ConstStr255Param name);
// The imageable area and the whole sheet, each side truncated toward zero;
// the page format is validated against the session first (when given).
SInt16 PrintGetPageRect(PMPrintSession session, PMPageFormat format, Rect* rect);
SInt16 PrintGetPaperRect(PMPrintSession session, PMPageFormat format, Rect* rect);
// The page format's resolution, each value truncated toward zero.
void PrintGetResolution(PMPageFormat format, SInt32* h, SInt32* v);
SInt16 PrintGetOrientation(PMPageFormat format, SInt16* orientation);
SInt16 PrintSetOrientation(PMPageFormat format, SInt16 orientation, bool lock);
// Sets a portrait orientation again with the lock flag off.
void PrintUnlockOrientation(PMPageFormat format);
// The job writes the file instead of printing: PostScript for kind 1, PDF
// otherwise. The file is created when it is not there.
SInt16 PrintSetFileDestination(PMPrintSession session, PMPrintSettings settings, const FSSpec& file, SInt16 kind);
// As PrintSetFileDestination with a path (any name Linux allows).
SInt16 PrintSetFilePath(PMPrintSession session, PMPrintSettings settings, const std::string& path, SInt16 kind);

// ---- The print unit
// PrintOpenSession on the three globals; true when it succeeded (the caller
// then calls Druckerschliessen).
bool Druckeroeffnen();
void Druckerschliessen();
// Sets the page format to 72 x 72 dots per inch when the destination offers
// exactly that; `sitzungoeffnen` opens (and closes) a session of its own.
void Standardaufloesungsetzen(bool sitzungoeffnen);
// Sets the page format to the destination's resolution of the kind "dftr"
// (its default) or "maxs" (its largest square one), at most 300 x 300 with
// `begrenzen`, and hands the values back rounded; unchanged on failure.
void Hoechsteaufloesungsetzen(SInt32& h, SInt32& v, bool sitzungoeffnen, OSType welche, bool begrenzen);
// Reports a print command's final status: nothing for 0 and 128, else the
// system-error alert with an empty file name.
void Druckfehlerauswerten(SInt16 status);
// The last status Druckfehlerauswerten was given (0 after
// Druckstatuszuruecksetzen): a script's print command answers it.
SInt16 LetzterDruckstatus();
void Druckstatuszuruecksetzen();
// A print status in words (UTF-8); without a reachable printer it says
// that printing needs a CUPS server and how to get one.
std::string Druckfehlertext(SInt16 status);
// True when the high byte of red, green or blue differs from `level`.
bool Farbenungleich(const RGBColor& farbe, SInt16 level);
void Drucken_init();
