// Scanning: the scanner service's sources behind the acquisition commands.
// The module keeps the states of a scanner session (identity set, manager
// open, source open, source enabled). Enabling a source shows our own
// settings dialog, modally; its Scan button makes the transfer ready, its
// Cancel button asks for the source to be closed. Every image arrives in
// strips of whole rows and becomes a new image window.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/acquire/Scanners.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "printing/Acquisition.h"
#include "printing/AcquisitionDialogs.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"

namespace {

// Items 5 to 7 must stay consecutive and in the order colour, grey, lineart: RunOptionsDialog
// loops from the first to the last and gives the same pair to the radio button helpers as a range.
constexpr SInt16 kOptionsDialog = 31700, kSourceDialog = 31701;
constexpr SInt16 kOptScan = 1, kOptColour = 5, kOptGrey = 6, kOptLineart = 7, kOptResolution = 9;
constexpr SInt16 kSrcFirst = 4, kSrcLast = 11;
constexpr SInt16 kTwrcCancel = 3;
constexpr SInt16 kNoSource = -1, kOutOfMemory = -108;

// One session for the whole module. source is set exactly while sourceOpen is true, so the two
// have to change together. managerOpen is a plain flag with no object behind it.
struct TwainState {
    bool identity = false;
    bool managerOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    bool askPalette = false;
    std::string sourceName;  // the chosen source (empty: none chosen)
    std::unique_ptr<pv::acquire::ScanSource> source;
    // The target given to TwainAcquire. It goes down to MakeImage by reference, so a new window
    // replaces this copy and the caller's own pointer stays as it was.
    Bildrec* result = nullptr;
    // The windows made since the last TwainAcquire, in order of arrival. CloseAll leaves the list
    // alone, so it can still be read after the source has closed.
    std::vector<Bildrec*> acquired;
};

TwainState& State() {
    static TwainState s;
    return s;
}

bool ManagerUsable() { return State().identity; }

// Opening succeeds as soon as the identity is set, so TwainInitIdentity has to come first;
// otherwise the answer is kNoSource.
SInt16 OpenManager() {
    TwainState& s = State();
    if (!ManagerUsable()) return kNoSource;
    s.managerOpen = true;
    return 0;
}

// Destroys the source but keeps identity, sourceName and askPalette, so a later TwainOpenAndEnable
// opens the same source again by its name.
void CloseAll() {
    TwainState& s = State();
    s.sourceEnabled = false;
    s.source.reset();
    s.sourceOpen = false;
    s.managerOpen = false;
}

// The sources' names for the chooser: the service's names, as Mac Roman.
Str255 Shown(const std::string& utf8) { return Str255(pv::text::Utf8ToMacRoman(utf8)); }

// The result points into the caller's vector and is valid only while that vector lives unchanged;
// nullptr means the source has no such option.
const pv::acquire::ScanOption* FindOption(const std::vector<pv::acquire::ScanOption>& options, const char* name) {
    for (const auto& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

// The mode choice of the source for one of our three radio buttons.
std::string ModeChoice(const pv::acquire::ScanOption* mode, SInt16 item) {
    // An empty answer means that the source cannot do this mode; the dialog then switches the
    // button off.
    if (!mode) return {};
    static const char* const kColour[] = {"Color", "Colour", "RGB", "24bit Color", "Color24"};
    static const char* const kGrey[] = {"Gray", "Grey", "Grayscale", "Gray8", "8bit Gray"};
    static const char* const kLineart[] = {"Lineart", "Binary", "Black & White", "Halftone", "Threshold"};
    // The order of our list decides, not the source's: with the choices "RGB" and "Color" the
    // colour button gets "Color". The comparison is exact, including upper and lower case.
    const auto pick = [&](const char* const* list, std::size_t n) -> std::string {
        for (std::size_t i = 0; i < n; ++i)
            for (const std::string& c : mode->choices)
                if (c == list[i]) return c;
        return {};
    };
    if (item == kOptColour) return pick(kColour, std::size(kColour));
    if (item == kOptGrey) return pick(kGrey, std::size(kGrey));
    return pick(kLineart, std::size(kLineart));
}

// The source's interface: its mode and resolution. true for Scan.
bool RunOptionsDialog(pv::acquire::ScanSource& source) {
    // Has to stay alive to the end of the function, because mode and resolution point into it.
    std::vector<pv::acquire::ScanOption> options = source.Options();
    const pv::acquire::ScanOption* mode = FindOption(options, "mode");
    const pv::acquire::ScanOption* resolution = FindOption(options, "resolution");
    std::string range;
    // A true numeric range is preferred: 75 and 600 give "75 to 600", with fractions cut off. A
    // source that lists fixed values shows its first and last one instead. With neither, the text
    // stays empty.
    if (resolution && resolution->maximum > resolution->minimum)
        range = std::to_string(long(resolution->minimum)) + " to " + std::to_string(long(resolution->maximum));
    else if (resolution && !resolution->choices.empty())
        range = resolution->choices.front() + " to " + resolution->choices.back();
    ParamText(Shown(source.Name()), Str255(range), Str255(), Str255());
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kOptionsDialog, position);
    // A dialog that cannot be made counts as Cancel, so TwainOpenAndEnable closes the source
    // again.
    if (!d) return false;
    SInt16 chosen = 0;
    // chosen stays 0 when the source's present mode matches none of our three buttons. No button
    // is then preselected.
    for (SInt16 item = kOptColour; item <= kOptLineart; ++item) {
        const std::string c = ModeChoice(mode, item);
        Controlflagsetzen(d, item, !c.empty());
        if (mode && !c.empty() && c == mode->value) chosen = item;
    }
    if (chosen) Radiobuttons(d, kOptColour, kOptLineart, chosen);
    if (resolution) ItemTextSetzen(d, kOptResolution, Str255(resolution->value));
    else HideDialogItem(d, kOptResolution);
    // Shown only now, after buttons and text field have their values, so the user does not see the
    // dialog being filled.
    ShowWindow(GetDialogWindow(d));
    const SInt16 item = Radiogruppewarten(d, kOptColour, kOptLineart, chosen);
    // The source's options are written on Scan alone; Cancel leaves them as they were. The field
    // has to be read before ModalLoeschen takes the dialog away.
    if (item == kOptScan) {
        if (chosen) source.SetOption("mode", ModeChoice(mode, chosen));
        if (resolution) {
            const SInt32 dpi = Integerholen(d, kOptResolution);
            // An empty, zero or negative entry is passed over and the source keeps its own
            // resolution.
            if (dpi > 0) source.SetOption("resolution", std::to_string(dpi));
        }
    }
    ModalLoeschen(d, position);
    return item == kOptScan;
}

void Log(const char* format, int value) { std::fprintf(stderr, format, value); }

// The rows of one image as the source sent them, clamped to its shape.
struct RawImage {
    pv::acquire::ScanImageInfo info;
    std::vector<UInt8> rows;  // info.bytesPerRow per row
    // One past the lowest row filled so far. It can differ from info.height, which is zero or less
    // when the source does not know the height in advance.
    int height = 0;           // rows that arrived
};

// Takes the strips of the started image. Each strip is trusted only as far
// as the buffer, the bytes written and the image's width and height go.
SInt16 ReadStrips(pv::acquire::ScanSource& source, RawImage& image) {
    const int rowBytes = image.info.bytesPerRow;
    const std::size_t length = pv::acquire::PreferredStripBytes(rowBytes);
    std::vector<UInt8> buffer;
    try {
        buffer.resize(length);
        // With a known height the room for all rows is taken at once, which spares moving the rows
        // while strips arrive. Without one, the vector grows strip by strip below.
        if (image.info.height > 0) image.rows.reserve(std::size_t(rowBytes) * std::size_t(image.info.height));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    for (;;) {
        pv::acquire::ScanStrip strip;
        const int r = source.ReadStrip(buffer.data(), buffer.size(), strip);
        // Cancel and errors end the reading here, but the rows that have already arrived stay in
        // the image and the caller decides what to do with them.
        if (r != pv::acquire::kScanOK && r != pv::acquire::kScanImageDone) return SInt16(r);
        const std::size_t written = std::min(strip.bytesWritten, buffer.size());
        // A strip may have a row length of its own; one that gives none uses the image's.
        const int stride = strip.bytesPerRow > 0 ? strip.bytesPerRow : rowBytes;
        std::size_t rows = std::size_t(std::max(strip.rows, 0));
        // Only whole rows count: 10000 bytes at a stride of 3000 make 3 rows, and the last 1000
        // bytes are dropped.
        if (stride > 0) rows = std::min(rows, written / std::size_t(stride));
        const int y0 = std::max(strip.yOffset, 0);
        // Rows below the announced height are cut off: in an image of 100 rows, a strip of 20 rows
        // starting at row 90 gives 10.
        if (image.info.height > 0) rows = std::min<std::size_t>(rows, std::size_t(std::max(image.info.height - y0, 0)));
        // The shorter of the two row lengths. Longer strip rows lose their tail, shorter ones
        // leave the rest of the image row as it is, which is zero in newly added rows.
        const std::size_t copy = std::min<std::size_t>(std::size_t(std::max(stride, 0)), std::size_t(rowBytes));
        if (rows > 0 && copy > 0) {
            const std::size_t need = (std::size_t(y0) + rows) * std::size_t(rowBytes);
            // Strips are placed by their offset, so one may start below the rows present; the gap
            // is filled with zeros.
            if (image.rows.size() < need) {
                try {
                    image.rows.resize(need, 0);
                } catch (const std::bad_alloc&) {
                    return kOutOfMemory;
                }
            }
            for (std::size_t r0 = 0; r0 < rows; ++r0)
                std::copy_n(buffer.data() + r0 * std::size_t(stride), copy,
                            image.rows.data() + (std::size_t(y0) + r0) * std::size_t(rowBytes));
            // The maximum, because a strip that lies higher up than an earlier one must not
            // shorten the image.
            image.height = std::max(image.height, y0 + int(rows));
        }
        // A strip without usable rows also ends the image; otherwise a source that keeps answering
        // OK with nothing would hold this loop forever.
        if (r == pv::acquire::kScanImageDone || rows == 0) break;
    }
    return 0;
}

// Makes the image's pixel buffer and its window. 0, or the status of the
// colour table or the buffer.
SInt16 MakeImage(const RawImage& image, bool invert, Bildrec*& result) {
    const pv::acquire::ScanImageInfo& info = image.info;
    const int width = info.width, height = image.height;
    // An image without rows or width makes no window and is not an error.
    if (width <= 0 || height <= 0) return 0;
    const int rowBytes = info.bytesPerRow;
    // A copy, because the inversion below changes the bytes and the caller's image is const. It
    // takes just the rows that arrived.
    std::vector<UInt8> data(image.rows.begin(), image.rows.begin() + std::ptrdiff_t(rowBytes) * height);
    SInt16 depth = 32;
    std::vector<RGBColor> palette;
    if (info.samplesPerPixel >= 3) {
        depth = 24;
    } else if (info.bitsPerPixel == 1) {
        depth = 1;
        palette = {RGBColor{65535, 65535, 65535}, RGBColor{0, 0, 0}};
        // The palette has white at 0 and black at 1. Normally the bits are turned, so a 1 from the
        // source becomes 0 and shows white; with invert the bits stay and the same 1 shows black.
        if (!invert)
            for (UInt8& b : data) b = UInt8(~b);
    } else {
        depth = 8;
        for (int i = 0; i < 256; ++i) {
            // This palette falls from white at 0 to black at 255, so the samples are turned as
            // well: 200 is stored as 55, whose entry is 200 * 257 = 51400, the same grey. With
            // invert 200 stays 200 and shows the grey 55.
            const UInt16 g = UInt16((255 - i) * 257);
            palette.push_back(RGBColor{g, g, g});
        }
        if (!invert)
            for (UInt8& b : data) b = UInt8(255 - b);
    }
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    const SInt32 status = PrvNewGWorldFromData(&gw, &ctab, width, height, depth, palette.empty() ? nullptr : palette.data(),
                                               data.data(), rowBytes);
    if (status != noErr) return SInt16(status);
    // Colour data goes in with 24 bits per pixel, but the window is registered with 32.
    CNeuesBild(gw, ctab, width, height, depth == 24 ? 32 : depth, SInt32(info.xResolution), SInt32(info.yResolution),
               result);
    if (result) State().acquired.push_back(result);
    return 0;
}

}  // namespace

// Has to run before any other acquisition step and again after TwainCloseSource. It also forgets
// the source chosen earlier.
void TwainInitIdentity() {
    TwainState& s = State();
    s.identity = true;
    s.sourceName.clear();
}

bool TwainRegistered() { return State().identity; }

SInt16 TwainAvailable() { return 1; }

// True only from the opening of the options dialog to the end of the transfer, not for a source
// that is merely open.
SInt16 TwainIsOpen() { return State().sourceEnabled ? 1 : 0; }

void TwainSetPalette8(bool askForPalette) { State().askPalette = askForPalette; }

SInt32 TwainSelectSource() {
    TwainState& s = State();
    if (!s.managerOpen && OpenManager() != 0) return kNoSource;
    const std::vector<std::string> sources = pv::acquire::Scanners().Sources();
    if (sources.empty()) return kNoSource;
    std::vector<Str255> names;
    // The chooser starts on the source used last if it is still listed, otherwise on the first
    // one.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        names.push_back(Shown(sources[i]));
        if (sources[i] == s.sourceName) chosen = i;
    }
    if (!Namenwaehlen(kSourceDialog, kSrcFirst, kSrcLast, names, chosen)) return kTwrcCancel;
    const std::string name = sources[chosen];
    // Another source than the open one: the old one is dropped here, so that TwainOpenAndEnable
    // opens the new name. Choosing the same name again keeps the open source.
    if (name != s.sourceName && s.sourceOpen) {
        s.source.reset();
        s.sourceOpen = false;
    }
    s.sourceName = name;
    return 0;
}

SInt16 TwainTransferImages(SInt32, SInt32 invertBlackWhite, Bildrec*& result) {
    TwainState& s = State();
    if (!s.source) return kNoSource;
    SInt16 last = 0;
    bool more = true;
    // One pass per image: Start, the strips, EndImage. The answer of EndImage tells whether a
    // further image follows, as from a document feeder.
    for (int image = 0; more; ++image) {
        RawImage raw;
        const int started = s.source->Start(raw.info);
        if (started != pv::acquire::kScanOK) {
            s.source->EndImage();
            // Cancel before the first image is no error. Once an image has come, a failing Start
            // just ends the run with the status of the last image.
            if (started == pv::acquire::kScanCancelled) return image == 0 ? 0 : last;
            return image == 0 ? SInt16(started) : last;
        }
        Log("[PV] Twain: SamplesPerPixel %d\n", raw.info.samplesPerPixel);
        Log("[PV] Twain: BitsPerPixel %d\n", raw.info.bitsPerPixel);
        Log("[PV] Twain: Width %d\n", raw.info.width);
        Log("[PV] Twain: Height %d\n", raw.info.height);
        if (raw.info.samplesPerPixel < 3 && s.askPalette) {
            // The scanner service sends no palette of its own.
            Log("[PV] Twain: DAT_PALETTE8 %d\n", 1);
        }
        const SInt16 read = ReadStrips(*s.source, raw);
        // Called before the status is looked at, so the image is ended at the source on every way
        // out of this loop.
        more = s.source->EndImage();
        if (read == kOutOfMemory) return kOutOfMemory;
        // A cancelled image with some rows is still made from those rows; without rows the run
        // ends here.
        if (read == pv::acquire::kScanCancelled && raw.height == 0) return last;
        last = MakeImage(raw, invertBlackWhite != 0, result);
    }
    return last;
}

SInt16 TwainOpenAndEnable(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec*& result) {
    TwainState& s = State();
    if (!s.managerOpen && OpenManager() != 0) return kNoSource;
    if (!s.sourceOpen) {
        int status = 0;
        s.source = pv::acquire::Scanners().Open(s.sourceName, status);
        if (!s.source) return status == pv::acquire::kScanNoSource ? kNoSource : SInt16(status);
        // The name is taken back from the source, since an empty sourceName leaves the choice to
        // the service; the chooser can then preselect the source that was really opened.
        s.sourceName = s.source->Name();
        s.sourceOpen = true;
    }
    s.sourceEnabled = true;
    const bool scan = RunOptionsDialog(*s.source);
    SInt16 status = 0;
    // The list may already hold windows, so the images of this run are counted by difference. A
    // single image leaves the source open for the next scan unless the caller asked to close it.
    const std::size_t before = s.acquired.size();
    if (scan) status = TwainTransferImages(closeAfterTransfer, invertBlackWhite, result);
    // Our dialog is modal: nothing remains for the event loop to hand over.
    // After several images the source is closed, as after "twain close".
    s.sourceEnabled = false;
    if (!scan || closeAfterTransfer != 0 || s.acquired.size() - before > 1) CloseAll();
    return status;
}

SInt16 TwainAcquire(SInt32 closeAfterTransfer, SInt32 invertBlackWhite, Bildrec* target, bool selectFirst) {
    TwainState& s = State();
    s.result = target;
    // Cleared before any check, so that after a failed or cancelled call TwainAcquiredImages does
    // not show the windows of an earlier one.
    s.acquired.clear();
    if (!ManagerUsable()) return kNoSource;
    if (selectFirst) {
        const SInt32 chosen = TwainSelectSource();
        // Cancel in the chooser returns 0 like success; the empty list of acquired images tells
        // the two apart.
        if (chosen == kTwrcCancel) return 0;
        if (chosen != 0) return SInt16(chosen);
    }
    return TwainOpenAndEnable(closeAfterTransfer, invertBlackWhite, s.result);
}

SInt16 TwainHandleEvent(EventRecord&, SInt32, SInt32) {
    // Only an enabled source takes events, and ours is enabled only while
    // its dialog runs.
    return 0;
}

SInt16 TwainCloseSource() {
    CloseAll();
    State().identity = false;
    return 0;
}

// The live list, not a copy: the next TwainAcquire empties it.
const std::vector<Bildrec*>& TwainAcquiredImages() { return State().acquired; }
