/*
 * Wraps the pv::print service in small functions that check their pointers where needed and narrow
 * service statuses to 16 bits. A session is opened first, then a document and its pages run inside
 * it, and Druckerschliessen ends it. The page format and print settings are heap objects owned by
 * the caller's variables and outlive the sessions that use them. Errors at the end of a page are
 * parked in the session and collected later with PrintGetError. The resolution routines work on
 * the three G_ globals and can open a session of their own.
 */
#include "printing/PrintSession.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "platform/files/AppleDouble.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/TextEncoding.h"
#include "records/Globals.h"
#include "records/PrintObjects.h"
#include "windows/FileListWindow.h"

namespace {

// The low 16 bits of a status, sign-extended.
SInt16 Narrow(OSStatus status) { return SInt16(UInt16(UInt32(status) & 0xFFFF)); }

// Clamping comes before the cast because converting a double outside the range of short is
// undefined. -18.7 becomes -18 and 40000.0 becomes 32767.
short Truncate(double v) { return short(std::clamp(std::trunc(v), -32767.0, 32767.0)); }

Rect ToRect(const pv::print::DeviceRect& r) {
    return Rect{Truncate(r.top), Truncate(r.left), Truncate(r.bottom), Truncate(r.right)};
}

bool g_druckeninit = false;
// The file a file destination created empty for its job (its path), until
// the session closes: a job that wrote nothing (stopped, failed, no page)
// takes it away again.
std::string g_leeresziel;

}  // namespace

// The old values are deleted, so each variable must hold null or an object made with new, as
// PrintOpenSession does. Null is harmless, and a second call finds nothing left to delete.
void PrintInitGlobals(PMPageFormat* format, PMPrintSettings* settings) {
    if (format) {
        delete *format;
        *format = nullptr;
    }
    if (settings) {
        delete *settings;
        *settings = nullptr;
    }
}

void PrintDisposeGlobals(PMPageFormat* format, PMPrintSettings* settings) { PrintInitGlobals(format, settings); }

// The handle already in *session is overwritten without being released, so an earlier session has
// to be closed first.
SInt16 PrintOpenSession(PMPrintSession* session, PMPageFormat* format, PMPrintSettings* settings) {
    if (!session || !format || !settings) return Narrow(paramErr);
    PMPrintSession neu = nullptr;
    OSStatus status = pv::print::CreateSession(&neu);
    if (status != noErr) return Narrow(status);
    *session = neu;
    // The stored destination, when it is still there.
    if (*settings && !(*settings)->printer.empty()) {
        // A stored name that is no longer among the destinations matches nothing, and the session
        // stays on the one CreateSession gave it.
        for (const std::string& name : pv::print::Destinations())
            if (name == (*settings)->printer) pv::print::SetCurrentPrinter(neu, name);
    }
    // Defaults are asked for only after the printer is chosen, because they come from the
    // session's destination. A format that already exists is kept, which carries the user's page
    // setup from one session to the next.
    if (!*format) {
        auto* f = new (std::nothrow) pv::print::PageFormat;
        if (!f) return Narrow(memFullErr);
        pv::print::DefaultPageFormat(neu, *f);
        *format = f;
    }
    if (!*settings) {
        auto* s = new (std::nothrow) pv::print::PrintSettings;
        if (!s) return Narrow(memFullErr);
        pv::print::DefaultPrintSettings(neu, *s);
        *settings = s;
    }
    return 0;
}

SInt16 PrintRelease(PMPrintSession session) { return Narrow(pv::print::ReleaseSession(session)); }

void PrintValidate(PMPrintSession session, PMPageFormat format, PMPrintSettings settings) {
    if (!session) return;
    if (format) pv::print::ValidatePageFormat(session, *format);
    if (settings) pv::print::ValidatePrintSettings(session, *settings);
}

// Widening to the service's status type keeps the sign, so a value set here comes back unchanged
// through PrintGetError.
void PrintSetError(PMPrintSession session, SInt16 status) { pv::print::SetSessionError(session, status); }

SInt16 PrintGetError(PMPrintSession session) { return Narrow(pv::print::SessionError(session)); }

SInt16 PrintBeginDocument(PMPrintSession session, PMPageFormat format, PMPrintSettings settings) {
    if (!session || !format || !settings) return Narrow(paramErr);
    return Narrow(pv::print::BeginDocument(session, *settings, *format));
}

SInt16 PrintEndDocument(PMPrintSession session) { return Narrow(pv::print::EndDocument(session)); }

SInt16 PrintBeginPage(PMPrintSession session, PMPageFormat format) {
    if (!session || !format) return Narrow(paramErr);
    const OSStatus status = pv::print::BeginPage(session, *format);
    if (status != noErr) return Narrow(status);
    // The port is switched only once the page has begun; on failure the current port stays as it
    // was.
    SetGWorld(pv::print::PagePort(session), nullptr);
    return 0;
}

SInt16 PrintEndPage(PMPrintSession session) {
    const OSStatus status = pv::print::EndPage(session);
    // The first error wins: a status already in the session, such as a cancel from PrintSetError,
    // is not overwritten by a later page failure.
    if (status != noErr && pv::print::SessionError(session) == noErr) pv::print::SetSessionError(session, status);
    return 0;
}

CGrafPtr PrintGetPort(PMPrintSession session) { return pv::print::PagePort(session); }

SInt16 PrintSetPort(PMPrintSession session) {
    // Without a page port the current drawing port is left alone, and the answer is still 0.
    if (CGrafPtr port = pv::print::PagePort(session)) SetGWorld(port, nullptr);
    return 0;
}

void PrintGetPageRange(PMPrintSettings settings, UInt32* first, UInt32* last) {
    if (!settings) return;
    if (first) *first = settings->firstPage;
    if (last) *last = settings->lastPage;
}

void PrintSetPageRange(PMPrintSettings settings, UInt32 first, UInt32 last) {
    if (!settings) return;
    settings->minPage = settings->firstPage = first;
    settings->maxPage = settings->lastPage = last;
}

void PrintSetCopies(PMPrintSettings settings, UInt32 copies) {
    if (!settings) return;
    // 0 copies become 1 and 20000 become 9999. A negative number converted to UInt32 by a caller
    // is huge, so it also ends at 9999.
    settings->copies = SInt32(std::clamp<UInt32>(copies, 1, 9999));
    settings->copiesLocked = false;
}

SInt16 PrintSetJobName(PMPrintSettings settings, ConstStr255Param name) {
    if (!settings || !name) return Narrow(paramErr);
    // Names are kept as UTF-8, as the job and the file carry them.
    settings->jobName = pv::text::MacRomanToUtf8(
        std::string_view(reinterpret_cast<const char*>(name + 1), std::size_t(name[0])));
    return 0;
}

SInt16 PrintGetPageRect(PMPrintSession session, PMPageFormat format, Rect* rect) {
    if (!format || !rect) return Narrow(paramErr);
    // Validation works on the caller's own format, so asking for a rectangle can change it.
    // Without a session the format is measured as it stands.
    if (session) pv::print::ValidatePageFormat(session, *format);
    *rect = ToRect(pv::print::PageRect(*format));
    return 0;
}

SInt16 PrintGetPaperRect(PMPrintSession session, PMPageFormat format, Rect* rect) {
    if (!format || !rect) return Narrow(paramErr);
    if (session) pv::print::ValidatePageFormat(session, *format);
    *rect = ToRect(pv::print::PaperRect(*format));
    return 0;
}

void PrintGetResolution(PMPageFormat format, SInt32* h, SInt32* v) {
    if (!format) return;
    if (h) *h = SInt32(std::trunc(format->resolution.h));
    if (v) *v = SInt32(std::trunc(format->resolution.v));
}

SInt16 PrintGetOrientation(PMPageFormat format, SInt16* orientation) {
    if (!format || !orientation) return Narrow(paramErr);
    *orientation = format->orientation;
    return 0;
}

SInt16 PrintSetOrientation(PMPageFormat format, SInt16 orientation, bool lock) {
    if (!format || (orientation != kPrintPortrait && orientation != kPrintLandscape)) return Narrow(paramErr);
    format->orientation = orientation;
    format->orientationLocked = lock;
    return 0;
}

// Landscape returns early and keeps its lock. A null format ends here too, since
// PrintGetOrientation then answers paramErr.
void PrintUnlockOrientation(PMPageFormat format) {
    SInt16 o = 0;
    if (PrintGetOrientation(format, &o) != 0 || o == kPrintLandscape) return;
    PrintSetOrientation(format, o, false);
}

// Only the settings are changed; no file is created here and none is noted for removal at closing.
SInt16 PrintSetFilePath(PMPrintSession session, PMPrintSettings settings, const std::string& path, SInt16 kind) {
    if (!session || !settings || path.empty()) return Narrow(paramErr);
    settings->destinationType = pv::print::kDestinationFile;
    settings->filePath = path;
    settings->outputFormat = kind == 1 ? "application/postscript" : "application/pdf";
    return 0;
}

SInt16 PrintSetFileDestination(PMPrintSession session, PMPrintSettings settings, const FSSpec& file, SInt16 kind) {
    // The file is created first with its type; one that exists stays.
    const bool neu = FSpCreate(&file, pv::files::kUnknownFileCode, kind == 1 ? 'TEXT' : 'PDF ', 0) == noErr;
    std::string path;
    const OSErr err = pv::files::SpecToPath(file, path);
    if (err != noErr) return Narrow(err);
    // Only a file created by this call is remembered, so one that existed before is never removed
    // at closing, even if empty. Noting it before PrintSetFilePath means it is cleaned up even
    // when that call refuses its arguments.
    if (neu) g_leeresziel = path;
    return PrintSetFilePath(session, settings, path, kind);
}

bool Druckeroeffnen() { return PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings) == 0; }

void Druckerschliessen() {
    // The variable keeps its value; the next PrintOpenSession replaces it.
    PrintRelease(G_printsession);
    // A file made for a job that wrote nothing into it is no PDF: it goes.
    if (!g_leeresziel.empty()) {
        // The error_code overloads report failure without throwing. A file that is missing,
        // unreadable in size or not empty fails the test and is left alone.
        std::error_code fehler;
        const std::filesystem::path ziel(g_leeresziel);
        if (std::filesystem::is_regular_file(ziel, fehler) && std::filesystem::file_size(ziel, fehler) == 0 && !fehler)
            std::filesystem::remove(ziel, fehler);
        // Forgetting the path keeps a later close from removing a file that this job did not
        // create.
        g_leeresziel.clear();
    }
}

// With `sitzungoeffnen` false the caller must already have a session open, because
// Druckerschliessen leaves a non-null value in G_printsession.
void Standardaufloesungsetzen(bool sitzungoeffnen) {
    if (sitzungoeffnen && !Druckeroeffnen()) return;
    if (G_printsession && G_pageformat) {
        bool gefunden = false;
        // Both axes must match exactly: 72 x 72 counts, 144 x 72 does not.
        for (const pv::print::Resolution& r : pv::print::CurrentPrinter(G_printsession).resolutions)
            gefunden = gefunden || (r.h == 72.0 && r.v == 72.0);
        if (gefunden) G_pageformat->resolution = pv::print::Resolution{72, 72};
    }
    if (sitzungoeffnen) Druckerschliessen();
}

void Hoechsteaufloesungsetzen(SInt32& h, SInt32& v, bool sitzungoeffnen, OSType welche, bool begrenzen) {
    if (sitzungoeffnen && !Druckeroeffnen()) return;
    if (G_printsession && G_pageformat && (welche == 'dftr' || welche == 'maxs')) {
        const pv::print::PrinterInfo& info = pv::print::CurrentPrinter(G_printsession);
        pv::print::Resolution r = welche == 'dftr' ? info.defaultResolution : info.maxResolution;
        if (r.h > 0 && r.v > 0) {
            // One axis above 300 is enough to set both: 1200 x 1200 and 600 x 300 each become 300
            // x 300.
            if (begrenzen && (r.h > 300 || r.v > 300)) r = pv::print::Resolution{300, 300};
            G_pageformat->resolution = r;
            // These values are rounded, while PrintGetResolution truncates: 299.7 is handed back
            // as 300 here but read as 299 there.
            h = SInt32(std::lround(r.h));
            v = SInt32(std::lround(r.v));
        }
    }
    if (sitzungoeffnen) Druckerschliessen();
}

namespace {
SInt16 g_letzterdruckstatus = 0;
}  // namespace

SInt16 LetzterDruckstatus() { return g_letzterdruckstatus; }
void Druckstatuszuruecksetzen() { g_letzterdruckstatus = 0; }

std::string Druckfehlertext(SInt16 status) {
    if (status == 0) return {};
    if (status == kPrintCancelled) return "Printing was cancelled.";
    // The PDF file is always offered: a printer is any other destination.
    const std::vector<std::string> ziele = pv::print::Destinations();
    // all_of is true for an empty list as well, so no destinations at all also counts as having no
    // printer.
    const bool keindrucker = std::all_of(ziele.begin(), ziele.end(), [](const std::string& z) {
        return z == pv::print::kPdfFileDestination;
    });
    if (keindrucker)
        return "No printer could be reached (error " + std::to_string(status) +
               "): printing needs a CUPS server with a printer. On Debian: sudo apt-get install cups, then add the "
               "printer (lpadmin, or http://localhost:631). Without one, the print dialog can still write a PDF file.";
    return "Printing failed (error " + std::to_string(status) + ").";
}

// The status is stored before the early return, so LetzterDruckstatus also reports a cancel that
// raised no alert. Other non-zero values alert, 2 and -128 included, so a caller that wants those
// quiet must not pass them on.
void Druckfehlerauswerten(SInt16 status) {
    g_letzterdruckstatus = status;
    if (status == 0 || status == kPrintCancelled) return;
    Systemalrtausfuehren(status, Str255(), 0);
}

// Colour channels have 16 bits and `level` is compared with the upper 8: 0x80FF counts as 128, and
// white matches 255. A level outside 0 to 255 always differs.
bool Farbenungleich(const RGBColor& farbe, SInt16 level) {
    return (farbe.red >> 8) != level || (farbe.green >> 8) != level || (farbe.blue >> 8) != level;
}

void Drucken_init() {
    if (g_druckeninit) return;
    g_druckeninit = true;
}
