// Destinations and the records: what CUPS offers for a queue (papers with
// their imageable areas, resolutions), the "PDF file" destination, the
// rectangles of a page format and the validation of the records.

#include "platform/printing/PrintService.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <cups/cups.h>

#include "platform/printing/detail/PrintInternal.h"

namespace pv::print {

namespace {

// CUPS measures media in hundredths of a millimetre, 2540 to the inch: a width of 21000 becomes
// 595.276 points.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// The four zeros are the borders, so for these built-in sheets the imageable area is the whole
// paper.
Paper A4() { return Paper{"iso_a4_210x297mm", 595.276, 841.89, 0, 0, 0, 0}; }
Paper Letter() { return Paper{"na_letter_8.5x11in", 612, 792, 0, 0, 0, 0}; }

// The system's paper (libpaper's /etc/papersize): letter or A4.
Paper SystemPaper() {
    // A missing or empty file, or any other word in it, gives A4.
    std::ifstream f("/etc/papersize");
    std::string word;
    if (f && (f >> word) && (word == "letter" || word == "Letter")) return Letter();
    return A4();
}

// The borders are widths measured from each edge, not coordinates, and PaperRect and PageRect rely
// on that.
Paper PaperOfSize(const cups_size_t& s) {
    Paper p;
    p.name = s.media;
    p.width = s.width * kPointsPerHundredthMm;
    p.height = s.length * kPointsPerHundredthMm;
    p.left = s.left * kPointsPerHundredthMm;
    p.right = s.right * kPointsPerHundredthMm;
    p.top = s.top * kPointsPerHundredthMm;
    p.bottom = s.bottom * kPointsPerHundredthMm;
    return p;
}

// Keeps the list free of duplicates and of values that are not positive. The exact comparison
// works because the values added are whole numbers.
void AddResolution(std::vector<Resolution>& list, Resolution r) {
    if (r.h <= 0 || r.v <= 0) return;
    for (const Resolution& x : list)
        if (x.h == r.h && x.v == r.v) return;
    list.push_back(r);
}

// Resolutions of an IPP attribute in dots per inch.
void ReadResolutions(ipp_attribute_t* a, std::vector<Resolution>& list) {
    // The attribute is null when the queue does not report it; the list then stays as it was.
    if (!a) return;
    for (int i = 0; i < ippGetCount(a); ++i) {
        int yres = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int xres = ippGetResolution(a, i, &yres, &units);
        // Values per centimetre are converted and rounded, so 118 per cm (299.72) is listed as 300
        // dpi and matches a format asking for 300.
        const double f = units == IPP_RES_PER_CM ? 2.54 : 1.0;
        AddResolution(list, Resolution{std::round(xres * f), std::round(yres * f)});
    }
}

// Built without CUPS, so it is available as the fallback when a queue is unknown. It does not pass
// through FinishInfo, so the list has to contain 72 x 72, both possible system papers and the
// default resolution, and the maximum has to match it.
PrinterInfo FileDestination() {
    PrinterInfo info;
    info.name = kPdfFileDestination;
    info.isFile = true;
    info.papers = {A4(), Letter(),
                   Paper{"na_legal_8.5x14in", 612, 1008, 0, 0, 0, 0},
                   Paper{"iso_a3_297x420mm", 841.89, 1190.551, 0, 0, 0, 0},
                   Paper{"iso_a5_148x210mm", 419.528, 595.276, 0, 0, 0, 0}};
    info.defaultPaper = SystemPaper();
    info.resolutions = {{72, 72}, {150, 150}, {300, 300}, {600, 600}};
    info.defaultResolution = {300, 300};
    info.maxResolution = {600, 600};
    return info;
}

// Completes a queue's record and expects defaultPaper to be filled in. The order matters: 72 x 72
// is added first, so the list is not empty when its last entry is read.
void FinishInfo(PrinterInfo& info) {
    AddResolution(info.resolutions, Resolution{72, 72});
    // Sorted by dots per area, so 600 x 300 comes before 600 x 600.
    std::sort(info.resolutions.begin(), info.resolutions.end(),
              [](const Resolution& a, const Resolution& b) { return a.h * a.v < b.h * b.v; });
    // A queue that names no default gets its densest resolution: 600 out of 72, 300 and 600.
    if (info.defaultResolution.h <= 0 || info.defaultResolution.v <= 0) info.defaultResolution = info.resolutions.back();
    info.maxResolution = Resolution{72, 72};
    // Only square resolutions count: with 300 x 300 and 1200 x 600 on offer the maximum is 300 x
    // 300.
    for (const Resolution& r : info.resolutions)
        if (r.h == r.v && r.h > info.maxResolution.h) info.maxResolution = r;
    if (info.papers.empty()) info.papers.push_back(info.defaultPaper);
}

}  // namespace

std::vector<std::string> Destinations() {
    std::vector<std::string> names;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        // An instance is a saved set of options for a queue that has its own entry, so listing it
        // would repeat the queue's name.
        if (dests[i].instance) continue;
        std::string name = dests[i].name;
        if (dests[i].is_default)
            names.insert(names.begin(), name);
        else
            names.push_back(name);
    }
    cupsFreeDests(n, dests);
    // Added last whatever CUPS answers, so the list is never empty.
    names.push_back(kPdfFileDestination);
    return names;
}

std::string DefaultDestination() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::string name = kPdfFileDestination;
    // Without a default queue, or when the default is an instance, the name stays the PDF file
    // destination.
    for (int i = 0; i < n; ++i)
        if (dests[i].is_default && !dests[i].instance) name = dests[i].name;
    cupsFreeDests(n, dests);
    return name;
}

PrinterInfo QueryPrinter(const std::string& name) {
    if (name.empty() || name == kPdfFileDestination) return FileDestination();
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // dest points into dests, so the list is freed only once the queue has been read, on every way
    // out.
    cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, n, dests);
    if (!dest) {
        cupsFreeDests(n, dests);
        // The record carries the PDF file's name, not the one asked for; SetCurrentPrinter
        // recognises an unknown queue by that difference.
        return FileDestination();
    }
    PrinterInfo info;
    info.name = name;
    info.defaultPaper = SystemPaper();
    // Details can be missing, for instance when the printer cannot be reached. The record then
    // falls back to the system's paper and to 300 x 300 with 72 x 72.
    if (cups_dinfo_t* dinfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        // The queue's paper: the user's own choice for the queue (its
        // "media" option), else the queue's default; the system's paper
        // when the queue names none it offers. (CUPS's own default media
        // look-up answers Letter for a queue set to A4 whenever the queue
        // offers Letter too.)
        std::string media;
        if (const char* option = cupsGetOption("media", dest->num_options, dest->options)) media = option;
        if (media.empty())
            if (ipp_attribute_t* d = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "media"))
                if (const char* name = ippGetString(d, 0, nullptr)) media = name;
        // The look-up also supplies the queue's borders for the sheet, which the built-in papers
        // lack.
        if (!media.empty() && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, dinfo, media.c_str(), 0, &size))
            info.defaultPaper = PaperOfSize(size);
        else if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, dinfo, info.defaultPaper.name.c_str(), 0, &size))
            info.defaultPaper = PaperOfSize(size);
        const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, dinfo, 0);
        for (int i = 0; i < count; ++i)
            if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, dinfo, i, 0, &size)) info.papers.push_back(PaperOfSize(size));
        ReadResolutions(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, dinfo, "printer-resolution"), info.resolutions);
        std::vector<Resolution> def;
        ReadResolutions(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "printer-resolution"), def);
        if (!def.empty()) {
            info.defaultResolution = def.front();
            // The default joins the list even if the queue does not name it as supported, since
            // ValidatePageFormat accepts only listed resolutions.
            AddResolution(info.resolutions, def.front());
        } else {
            // Zero marks "no default" for FinishInfo. Left alone, the member would keep its 72 x
            // 72 and pass for a real choice.
            info.defaultResolution = Resolution{0, 0};
        }
        cupsFreeDestInfo(dinfo);
    } else {
        info.defaultResolution = Resolution{0, 0};
    }
    if (info.resolutions.empty()) AddResolution(info.resolutions, Resolution{300, 300});
    bool found = false;
    for (const Paper& p : info.papers) found = found || p.name == info.defaultPaper.name;
    // The default paper must be among the papers, because ValidatePageFormat falls back to it and
    // looks it up there on the next call.
    if (!found) info.papers.insert(info.papers.begin(), info.defaultPaper);
    FinishInfo(info);
    cupsFreeDests(n, dests);
    return info;
}

DeviceRect PaperRect(const PageFormat& format) {
    const Paper& p = format.paper;
    const bool land = format.orientation == kLandscape;
    // Landscape turns the sheet a quarter to the left: the portrait top
    // border becomes the left one.
    const double w = land ? p.height : p.width, h = land ? p.width : p.height;
    // Example: Letter at 72 dpi, landscape, with a top border of 36 and a right border of 18 gives
    // left -36, top -18, right 756 and bottom 594. The corner moves by the borders, while the size
    // stays that of the full sheet.
    const double left = land ? p.top : p.left, top = land ? p.right : p.top;
    const double fx = format.resolution.h / 72.0, fy = format.resolution.v / 72.0;
    return DeviceRect{-top * fy, -left * fx, (h - top) * fy, (w - left) * fx};
}

// Shares its origin and its landscape turn with PaperRect, so the two must be changed together.
// The format's scale enters neither of them.
DeviceRect PageRect(const PageFormat& format) {
    const Paper& p = format.paper;
    const bool land = format.orientation == kLandscape;
    const double w = land ? p.height : p.width, h = land ? p.width : p.height;
    const double l = land ? p.top : p.left, t = land ? p.right : p.top;
    const double r = land ? p.bottom : p.right, b = land ? p.left : p.bottom;
    const double fx = format.resolution.h / 72.0, fy = format.resolution.v / 72.0;
    // Borders wider than the sheet give an empty rectangle rather than one turned inside out.
    return DeviceRect{0, 0, std::max(0.0, h - t - b) * fy, std::max(0.0, w - l - r) * fx};
}

// Overwrites the whole record, including orientation, scale and the lock. A null session gets the
// defaults of the PDF file destination.
void DefaultPageFormat(Session* session, PageFormat& format) {
    const PrinterInfo& info = CurrentPrinter(session);
    format = PageFormat{};
    format.paper = info.defaultPaper;
    format.resolution = info.defaultResolution;
    format.formattedFor = info.name;
}

void DefaultPrintSettings(Session* session, PrintSettings& settings) {
    settings = PrintSettings{};
    settings.printer = CurrentPrinter(session).name;
}

bool ValidatePageFormat(Session* session, PageFormat& format) {
    const PrinterInfo& info = CurrentPrinter(session);
    bool changed = false;
    const Paper* same = nullptr;
    // A paper with the same name wins wherever it stands in the list; otherwise the first one
    // within a point in both directions is taken. A sheet of 595 x 842 under an unlisted name thus
    // finds A4 at 595.276 x 841.89.
    for (const Paper& p : info.papers)
        if (p.name == format.paper.name || (std::abs(p.width - format.paper.width) < 1 &&
                                            std::abs(p.height - format.paper.height) < 1 && !same))
            same = &p;
    const Paper want = same ? *same : info.defaultPaper;
    // Borders are compared as well, because two queues can offer the same sheet with different
    // unprintable edges.
    if (want.name != format.paper.name || want.width != format.paper.width || want.height != format.paper.height ||
        want.left != format.paper.left || want.top != format.paper.top || want.right != format.paper.right ||
        want.bottom != format.paper.bottom) {
        format.paper = want;
        changed = true;
    }
    bool offered = false;
    for (const Resolution& r : info.resolutions)
        offered = offered || (r.h == format.resolution.h && r.v == format.resolution.v);
    if (!offered) {
        format.resolution = info.defaultResolution;
        changed = true;
    }
    if (format.orientation != kPortrait && format.orientation != kLandscape) {
        format.orientation = kPortrait;
        changed = true;
    }
    // Written as a negation so that NaN is replaced too, along with zero and negative values.
    if (!(format.scale > 0)) {
        format.scale = 100;
        changed = true;
    }
    if (format.formattedFor != info.name) {
        format.formattedFor = info.name;
        changed = true;
    }
    return changed;
}

bool ValidatePrintSettings(Session* session, PrintSettings& settings) {
    bool changed = false;
    const std::string name = CurrentPrinter(session).name;
    if (settings.printer != name) {
        settings.printer = name;
        changed = true;
    }
    if (settings.copies < 1) {
        settings.copies = 1;
        changed = true;
    }
    // The lower limit is settled first because the upper one is measured against it. std::clamp
    // below needs limits that are in order.
    if (settings.minPage < 1) settings.minPage = 1, changed = true;
    if (settings.maxPage < settings.minPage) settings.maxPage = settings.minPage, changed = true;
    const UInt32 first = std::clamp(settings.firstPage, settings.minPage, settings.maxPage);
    // Clamped against the new first page, so the range never runs backwards: 5 to 3 becomes 5 to
    // 5, and 12 to 20 within 1 to 10 becomes 10 to 10.
    const UInt32 last = std::clamp(settings.lastPage, first, settings.maxPage);
    if (first != settings.firstPage || last != settings.lastPage) {
        settings.firstPage = first;
        settings.lastPage = last;
        changed = true;
    }
    // BeginDocument compares this text exactly, so any other spelling is replaced by PDF.
    if (settings.outputFormat != "application/pdf" && settings.outputFormat != "application/postscript") {
        settings.outputFormat = "application/pdf";
        changed = true;
    }
    return changed;
}

}  // namespace pv::print
