// The printing service: destinations (the CUPS queues and "PDF file"), the
// page format and print settings records, and print sessions whose pages are
// QuickDraw ports.
//
// A page's port records everything drawn into it (a version 2 picture of
// the bit transfers, lines, rectangles and text); at the end of the page the
// recording is played onto a cairo surface: PDF (or PostScript for a file of
// kind PostScript), device dots scaled to points, each pixel map embedded at
// its own pixel size. A job for a CUPS queue is written as a temporary PDF
// and handed to CUPS when the document ends; a file destination writes the
// file itself.
//
// Geometry is in device dots of the page format's resolution with the origin
// at the imageable area's top-left corner, so the paper rectangle normally
// has its left and top at or below 0.
//
// Statuses are OSStatus values: noErr, paramErr for a call out of order or a
// bad argument, memFullErr, ioErr when the file or the queue refused the job,
// kPrintCancel (128) when a job was stopped.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

namespace pv::print {

constexpr OSStatus kPrintCancel = 128;
// The name of the destination that writes a PDF file instead of printing.
constexpr const char* kPdfFileDestination = "PDF file";

enum Orientation : SInt16 { kPortrait = 1, kLandscape = 2 };
enum DestinationType : SInt16 { kDestinationPrinter = 1, kDestinationFile = 2 };

// A sheet as a destination offers it, in points (1/72 inch), portrait, with
// the unprintable border on each side.
struct Paper {
    std::string name;  // the media name ("iso_a4_210x297mm", "na_letter_8.5x11in", ...)
    double width = 595.276, height = 841.89;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct Resolution {
    double h = 72, v = 72;
};

// What a destination offers.
struct PrinterInfo {
    std::string name;
    bool isFile = false;  // the "PDF file" destination
    std::vector<Paper> papers;
    Paper defaultPaper;
    std::vector<Resolution> resolutions;  // always includes 72 x 72
    Resolution defaultResolution;
    Resolution maxResolution;  // the largest square resolution
};

// The page format: paper, orientation, scaling and resolution.
struct PageFormat {
    static constexpr SInt32 kVersion = 1;
    Paper paper;
    SInt16 orientation = kPortrait;
    bool orientationLocked = false;
    double scale = 100.0;  // percent
    Resolution resolution;
    std::string formattedFor;  // the destination the paper was chosen for (empty: any)
};

// The print settings: destination, copies, page range and job name.
struct PrintSettings {
    static constexpr SInt32 kVersion = 1;
    std::string printer;  // empty: the default destination
    SInt32 copies = 1;
    bool copiesLocked = false;
    UInt32 minPage = 1, maxPage = 9999;     // the allowed range
    UInt32 firstPage = 1, lastPage = 9999;  // the pages chosen for the job
    std::string jobName;
    SInt16 destinationType = kDestinationPrinter;
    std::string filePath;  // file destinations: the file to write (UTF-8 path)
    std::string outputFormat = "application/pdf";  // or "application/postscript"
};

// The destinations: CUPS's queues (the default first), then "PDF file".
std::vector<std::string> Destinations();
// The default destination: CUPS's default queue, else "PDF file".
std::string DefaultDestination();
// What the named destination offers (unknown names: the "PDF file" one).
PrinterInfo QueryPrinter(const std::string& name);

// Rectangles of a page format in device dots (top, left, bottom, right as
// doubles): the whole sheet and the imageable area.
struct DeviceRect {
    double top = 0, left = 0, bottom = 0, right = 0;
};
DeviceRect PaperRect(const PageFormat& format);
DeviceRect PageRect(const PageFormat& format);

// ---- Sessions
struct Session;

OSStatus CreateSession(Session** session);
OSStatus ReleaseSession(Session* session);
// The session's destination (from the print settings of the last call that
// named them, else the default destination) and its offer.
const PrinterInfo& CurrentPrinter(Session* session);
OSStatus SetCurrentPrinter(Session* session, const std::string& name);
void DefaultPageFormat(Session* session, PageFormat& format);
void DefaultPrintSettings(Session* session, PrintSettings& settings);
// Fits the records to the session's destination: a paper it does not offer
// becomes its default paper, a resolution it does not offer its default
// resolution, copies at least 1, a page range inside the allowed one. True
// when anything changed.
bool ValidatePageFormat(Session* session, PageFormat& format);
bool ValidatePrintSettings(Session* session, PrintSettings& settings);
void SetSessionError(Session* session, OSStatus status);
OSStatus SessionError(Session* session);

// The job: BeginDocument opens the output, BeginPage hands out a port for the
// page (current until EndPage), EndPage draws the page into the output,
// EndDocument finishes it (and hands a queue's job to CUPS). Pages outside
// the settings' first to last page are drawn into their port but left out.
OSStatus BeginDocument(Session* session, const PrintSettings& settings, const PageFormat& format);
OSStatus BeginPage(Session* session, const PageFormat& format);
CGrafPtr PagePort(Session* session);
OSStatus EndPage(Session* session);
OSStatus EndDocument(Session* session);
// Pages written into the output by the session's last or current job.
SInt32 PagesWritten(Session* session);

}  // namespace pv::print

// The service's objects as the application holds them (nil: none yet).
using PMPrintSession = pv::print::Session*;
using PMPageFormat = pv::print::PageFormat*;
using PMPrintSettings = pv::print::PrintSettings*;
