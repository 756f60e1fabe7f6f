// Print sessions and jobs: the page's QuickDraw port records what is drawn,
// and each finished page is played onto the cairo surface of the document.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cups/cups.h>

#include "platform/graphics/detail/CairoPixels.h"
#include "platform/memory/MacMemory.h"
#include "platform/printing/PrintService.h"
#include "platform/printing/detail/PrintInternal.h"
#include "platform/text/TextEncoding.h"

namespace pv::print {

namespace {

// QuickDraw channels run from 0 to 65535 and cairo's from 0 to 1, so 65535 becomes exactly 1.0 and
// full white stays white.
void SetSource(cairo_t* cr, const RGBColor& c) {
    cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
}

GrafPtr Current() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

// Plays a page's recording onto a cairo context whose user space is the
// page's device dots.
class CairoSink : public pv::qd::PictureSink {
public:
    // The context is borrowed: EndPage creates it, sets its scale and clip, and destroys it after
    // playback. Each drawing method saves and restores the context, so no line width, font or clip
    // carries over to the next operation.
    explicit CairoSink(cairo_t* cr) : cr_(cr) {}

    void Bits(const PixMap& pixMap, const Rect& src, const Rect& dst, short) override {
        const int w = src.right - src.left, h = src.bottom - src.top;
        if (w <= 0 || h <= 0 || dst.right <= dst.left || dst.bottom <= dst.top) return;
        // The part at its own pixel size, in 32 bits through the bit
        // transfer (which knows every depth and colour table).
        GWorldPtr world = nullptr;
        const Rect bounds{0, 0, short(h), short(w)};
        // An image whose world cannot be allocated is left out and playback goes on with the rest
        // of the page.
        if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return;
        PixMapHandle pm = GetGWorldPixMap(world);
        LockPixels(pm);
        CGrafPtr oldPort = nullptr;
        GDHandle oldDevice = nullptr;
        GetGWorld(&oldPort, &oldDevice);
        SetGWorld(world, nullptr);
        // CopyBits tints its result with the current port's foreground and background colours.
        // Black on white makes the copy keep the source's own colours.
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        CopyBits(reinterpret_cast<const BitMap*>(&pixMap), GetPortBitMapForCopyBits(world), &src, &bounds, srcCopy,
                 nullptr);
        SetGWorld(oldPort, oldDevice);
        // The two top bits of a pixel map's rowBytes are flags, so the mask leaves the real
        // distance between rows.
        cairo_surface_t* image = pv::graphics::cairopx::NewSurfaceFromPixels(
            reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)), std::size_t((*pm)->rowBytes & 0x3FFF), w, h,
            pv::graphics::cairopx::Alpha::skip);
        UnlockPixels(pm);
        DisposeGWorld(world);
        if (!image) return;
        cairo_save(cr_);
        cairo_rectangle(cr_, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
        cairo_clip(cr_);
        cairo_translate(cr_, dst.left, dst.top);
        // One image pixel becomes one unit, stretched to fill dst: a 100 x 50 source drawn into
        // 400 x 200 dots gets a factor of 4 both ways.
        cairo_scale(cr_, double(dst.right - dst.left) / w, double(dst.bottom - dst.top) / h);
        cairo_set_source_surface(cr_, image, 0, 0);
        // Padding repeats the border pixels, so scaling does not blend the image's edges with
        // transparency. A padded pattern has no end, which is why the clip to dst has to be set
        // before the paint.
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_surface_destroy(image);
    }

    void Line(Point from, Point to) override {
        GrafPtr port = Current();
        cairo_save(cr_);
        SetSource(cr_, port->rgbFgColor);
        // The QuickDraw pen hangs below and to the right of its point, while cairo centres a
        // stroke on the path; half a pen of offset makes up for it. With a pen of 4, a line from
        // (10,20) to (50,20) runs along y = 22 from 12 to 52, and the square caps extend the ink
        // to 10 through 54. A pen of 0 still draws one dot wide.
        const double pw = std::max<short>(1, port->pnSize.h);
        cairo_set_line_width(cr_, pw);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cr_, from.h + pw / 2, from.v + pw / 2);
        cairo_line_to(cr_, to.h + pw / 2, to.v + pw / 2);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    void Text(Point at, std::string_view text, bool utf8) override {
        // Font, face, size and colour come from the current port, where the player keeps them.
        // EndPage therefore makes the page's port current before it starts playback.
        GrafPtr port = Current();
        const std::string u = utf8 ? std::string(text) : pv::text::MacRomanToUtf8(text);
        if (u.empty()) return;
        Str255 name;
        GetFontName(port->txFont, name);
        std::string family(name.view());
        if (family.empty()) family = "DejaVu Sans";
        cairo_save(cr_);
        cairo_select_font_face(cr_, family.c_str(), (port->txFace & italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               (port->txFace & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // Size 0 is QuickDraw's request for the default size, drawn here as 12. The size is in
        // page dots like the coordinates, because the context is already scaled.
        cairo_set_font_size(cr_, port->txSize > 0 ? port->txSize : 12);
        SetSource(cr_, port->rgbFgColor);
        cairo_move_to(cr_, at.h, at.v);
        cairo_show_text(cr_, u.c_str());
        cairo_restore(cr_);
    }

    void Rectangle(int verb, const Rect& r) override {
        GrafPtr port = Current();
        cairo_save(cr_);
        if (verb == 0) {
            // The path is moved in by half a pen so that the frame stays inside r: edges at 10 and
            // 50 with a pen of 4 give a path from 12 to 48 and ink from 10 to 50.
            const double pw = std::max<short>(1, port->pnSize.h);
            SetSource(cr_, port->rgbFgColor);
            cairo_set_line_width(cr_, pw);
            cairo_rectangle(cr_, r.left + pw / 2, r.top + pw / 2, r.right - r.left - pw, r.bottom - r.top - pw);
            cairo_stroke(cr_);
        } else {
            // Verb 2 fills with the background colour; the other non-zero verbs fill with the
            // foreground colour.
            SetSource(cr_, verb == 2 ? port->rgbBkColor : port->rgbFgColor);
            cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
    }

private:
    cairo_t* cr_;
};

// Cairo calls this while pages are emitted and again when the surface is finished, so s->out has
// to stay open until then. A short write counts as a failure. The first one is kept in
// writeStatus, which EndPage and EndDocument turn into their result.
cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
    auto* s = static_cast<Session*>(closure);
    if (!s->out || std::fwrite(data, 1, length, s->out) != length) {
        if (s->writeStatus == noErr) s->writeStatus = ioErr;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The sheet in points, turned for landscape.
void SheetPoints(const PageFormat& f, double& w, double& h) {
    // Paper sizes are stored upright, so a landscape A4 sheet comes out as 841.89 by 595.276.
    const bool land = f.orientation == kLandscape;
    w = land ? f.paper.height : f.paper.width;
    h = land ? f.paper.width : f.paper.height;
}

// QuickDraw coordinates are 16 bits wide. Fractions are cut towards zero (2480.3 becomes 2480,
// -59.06 becomes -59), and larger values stop at 32767 instead of wrapping to the other sign.
Rect ShortRect(const DeviceRect& r) {
    auto t = [](double v) { return short(std::clamp(std::trunc(v), -32767.0, 32767.0)); };
    return Rect{t(r.top), t(r.left), t(r.bottom), t(r.right)};
}

// The mode a file the user creates gets (mkstemp makes it private).
void GiveUsualMode(const std::string& path) {
    // The umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file ends up as 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), 0666 & ~mask);
}

// Throws away an unfinished output. The surface goes first, since destroying it can still write
// through WriteOut into s->out. What is unlinked is the temporary file, so a file already standing
// at finalPath is not touched. With the pointers and paths cleared, a second call does nothing.
void DropOutput(Session* s) {
    if (s->surface) {
        cairo_surface_destroy(s->surface);
        s->surface = nullptr;
    }
    if (s->out) {
        std::fclose(s->out);
        s->out = nullptr;
    }
    if ((s->toQueue || !s->finalPath.empty()) && !s->outPath.empty()) unlink(s->outPath.c_str());
    s->outPath.clear();
    s->finalPath.clear();
}

// Ends the recording open on the page's port (the recorder closes the
// picture of the current port).
void StopRecording(Session* s) {
    // Another port may be current by now, so port and device are remembered and put back around
    // the switch.
    CGrafPtr p = nullptr;
    GDHandle d = nullptr;
    GetGWorld(&p, &d);
    SetGWorld(s->pagePort, nullptr);
    ClosePicture();
    SetGWorld(p, d);
}

// Abandons a page without drawing it into the output. The recording is closed while its port still
// exists, and the port is disposed of last. Without an open page there is nothing to release.
void DropPage(Session* s) {
    if (s->recording) {
        if (s->pagePort) StopRecording(s);
        KillPicture(s->recording);
        s->recording = nullptr;
    }
    if (s->pagePort) {
        CGrafPtr p = nullptr;
        GDHandle d = nullptr;
        GetGWorld(&p, &d);
        // The port about to be disposed of must not stay current, so the one from before BeginPage
        // returns. If some other port is current, it is left alone.
        if (p == s->pagePort) SetGWorld(s->savedPort, s->savedDevice);
        DisposeGWorld(s->pagePort);
        s->pagePort = nullptr;
    }
    s->inPage = false;
}

}  // namespace

// The session starts on the default destination and belongs to the caller, who gives it back
// through ReleaseSession. When allocation fails, *session is left null.
OSStatus CreateSession(Session** session) {
    if (!session) return paramErr;
    *session = new (std::nothrow) Session;
    if (!*session) return memFullErr;
    (*session)->printer = QueryPrinter(DefaultDestination());
    return noErr;
}

// Releasing in the middle of a document abandons it: the open page is dropped, the temporary file
// is removed, and nothing reaches the queue or the final path.
OSStatus ReleaseSession(Session* session) {
    if (!session) return paramErr;
    DropPage(session);
    DropOutput(session);
    delete session;
    return noErr;
}

// Without a session the answer is the PDF file destination, built once on first need. Otherwise
// the reference points into the session, so it changes with SetCurrentPrinter and ends with
// ReleaseSession.
const PrinterInfo& CurrentPrinter(Session* session) {
    static const PrinterInfo none = QueryPrinter(kPdfFileDestination);
    return session ? session->printer : none;
}

// Refused inside a document, because BeginDocument has already chosen between queue and file from
// this printer and EndDocument sends the job to its name.
OSStatus SetCurrentPrinter(Session* session, const std::string& name) {
    if (!session || session->inDocument) return paramErr;
    session->printer = QueryPrinter(name);
    // QueryPrinter answers an unknown name with the PDF file destination. The session then holds
    // that one even though paramErr is returned. An empty name selects it on purpose and succeeds.
    return session->printer.name == name || name.empty() ? noErr : paramErr;
}

// An error set here during a document makes EndDocument discard the job. BeginDocument clears it
// again.
void SetSessionError(Session* session, OSStatus status) {
    if (session) session->error = status;
}

OSStatus SessionError(Session* session) { return session ? session->error : paramErr; }

SInt32 PagesWritten(Session* session) { return session ? session->pagesWritten : 0; }

OSStatus BeginDocument(Session* s, const PrintSettings& settings, const PageFormat& format) {
    if (!s || s->inDocument) return paramErr;
    s->settings = settings;
    s->writeStatus = noErr;
    s->pageNumber = 0;
    s->pagesWritten = 0;
    // Either the settings or the destination itself can direct the job into a file. PostScript is
    // possible only there; a queue's job is written as PDF.
    s->toQueue = settings.destinationType != kDestinationFile && !s->printer.isFile;
    s->postscript = !s->toQueue && settings.outputFormat == "application/postscript";
    if (s->toQueue) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pvprintXXXXXX";
        // mkstemp replaces the X's in place, so templ holds the real path from here on.
        const int fd = mkstemp(templ.data());
        if (fd < 0) return ioErr;
        s->outPath = templ;
        s->out = fdopen(fd, "wb");
        if (!s->out) {
            close(fd);
            unlink(templ.c_str());
            return ioErr;
        }
    } else {
        if (settings.filePath.empty()) return paramErr;
        const std::string& ziel = settings.filePath;
        const std::size_t slash = ziel.rfind('/');
        // The temporary file sits in the target's own directory, so the later rename stays within
        // one file system. "/home/x/out.pdf" is written as "/home/x/.pvprint-" plus six
        // characters, and a bare "out.pdf" uses the current directory.
        const std::string ordner = slash == std::string::npos ? std::string(".") : ziel.substr(0, slash + 1);
        std::string templ = (slash == std::string::npos ? std::string() : ordner) + ".pvprint-XXXXXX";
        const int fd = mkstemp(templ.data());
        if (fd < 0) return errno == EACCES ? OSStatus(permErr) : OSStatus(ioErr);
        s->outPath = templ;
        s->finalPath = ziel;
        s->out = fdopen(fd, "wb");
        if (!s->out) {
            // The stream did not take over the descriptor, so it is closed by hand before the file
            // is removed.
            close(fd);
            unlink(templ.c_str());
            s->outPath.clear();
            s->finalPath.clear();
            return ioErr;
        }
    }
    double w = 0, h = 0;
    SheetPoints(format, w, h);
    // The surface keeps s as WriteOut's closure, so the session must outlive it. The size given
    // here is only a start, since EndPage sets it for each page it writes.
    s->surface = s->postscript ? cairo_ps_surface_create_for_stream(WriteOut, s, w, h)
                               : cairo_pdf_surface_create_for_stream(WriteOut, s, w, h);
    // Cairo returns an error surface rather than null, so the status is what tells a failure.
    if (cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) {
        DropOutput(s);
        return memFullErr;
    }
    if (!s->postscript) {
        cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_TITLE, settings.jobName.c_str());
        cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_CREATOR, "Pixvane");
    }
    // Set only once everything is open, so after a failed start BeginPage and EndDocument still
    // refuse the session.
    s->inDocument = true;
    s->error = noErr;
    return noErr;
}

OSStatus BeginPage(Session* s, const PageFormat& format) {
    if (!s || !s->inDocument || s->inPage) return paramErr;
    // EndPage divides by the resolution, and PaperRect needs it positive to give a rectangle that
    // is not empty.
    if (format.resolution.h <= 0 || format.resolution.v <= 0) return paramErr;
    s->pageFormat = format;
    // The port takes the paper's rectangle, so (0,0) is the imageable corner and the borders have
    // negative coordinates. A4 at 300 dpi without borders gives 2480 by 3507 dots; a left border
    // of 14.4 points would start it at -60.
    const Rect paper = ShortRect(PaperRect(format));
    if (paper.right <= paper.left || paper.bottom <= paper.top) return paramErr;
    GetGWorld(&s->savedPort, &s->savedDevice);
    if (NewGWorld(&s->pagePort, 32, &paper, nullptr, nullptr, 0) != noErr || !s->pagePort) {
        s->pagePort = nullptr;
        return memFullErr;
    }
    LockPixels(GetGWorldPixMap(s->pagePort));
    SetGWorld(s->pagePort, nullptr);
    // Done before the picture is opened, so the erase clears the port but does not become part of
    // the recording.
    EraseRect(&paper);
    OpenCPicParams params;
    params.srcRect = paper;
    s->recording = OpenCPicture(&params);
    if (!s->recording) {
        SetGWorld(s->savedPort, s->savedDevice);
        DisposeGWorld(s->pagePort);
        s->pagePort = nullptr;
        return memFullErr;
    }
    // Pages outside the chosen range count too, because EndPage compares this number with
    // firstPage and lastPage.
    ++s->pageNumber;
    s->inPage = true;
    return noErr;
}

CGrafPtr PagePort(Session* s) { return s && s->inPage ? s->pagePort : nullptr; }

// Closes the recording, plays it into the document if the page is wanted, then frees recording and
// port whatever the outcome. After a failure the page is therefore closed as well and must not be
// ended again.
OSStatus EndPage(Session* s) {
    if (!s || !s->inPage) return paramErr;
    StopRecording(s);
    CGrafPtr p = nullptr;
    GDHandle d = nullptr;
    GetGWorld(&p, &d);
    // Numbers start at 1: with a range of 2 to 3, page 1 is recorded and discarded, and pages 2
    // and 3 are written.
    const bool wanted = UInt32(s->pageNumber) >= s->settings.firstPage && UInt32(s->pageNumber) <= s->settings.lastPage;
    OSStatus status = noErr;
    const Size size = GetHandleSize(Handle(s->recording));
    if (size == 0) status = memFullErr;
    if (wanted && status == noErr) {
        const PageFormat& f = s->pageFormat;
        double w = 0, h = 0;
        SheetPoints(f, w, h);
        // Cairo wants the page size before anything is drawn on that page.
        if (s->postscript)
            cairo_ps_surface_set_size(s->surface, w, h);
        else
            cairo_pdf_surface_set_size(s->surface, w, h);
        cairo_t* cr = cairo_create(s->surface);
        const DeviceRect paper = PaperRect(f);
        // The translation follows the scale and so counts in dots. At 300 dpi a dot is 0.24
        // points; with the paper's left at -60, dot -60 lands on the sheet's edge and dot 0 lands
        // 14.4 points in.
        cairo_scale(cr, 72.0 / f.resolution.h, 72.0 / f.resolution.v);
        cairo_translate(cr, -paper.left, -paper.top);
        cairo_rectangle(cr, paper.left, paper.top, paper.right - paper.left, paper.bottom - paper.top);
        cairo_clip(cr);
        // The player keeps its text state and colours in the page's port.
        SetGWorld(s->pagePort, nullptr);
        CairoSink sink(cr);
        // This is the same rectangle BeginPage recorded with, so the picture plays back at its own
        // size.
        const Rect frame = ShortRect(paper);
        pv::qd::PlayPictureData(std::span<const UInt8>(reinterpret_cast<const UInt8*>(*Handle(s->recording)),
                                                       std::size_t(size)),
                                frame, sink);
        SetGWorld(p, d);
        cairo_show_page(cr);
        // A cairo context holds on to its first error, so one look after show_page covers the
        // whole playback.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) status = memFullErr;
        cairo_destroy(cr);
        if (status == noErr) ++s->pagesWritten;
    }
    KillPicture(s->recording);
    s->recording = nullptr;
    // If the page's port was still current, the caller gets back the port from before BeginPage; a
    // port of its own choosing stays current.
    if (p == s->pagePort) SetGWorld(s->savedPort, s->savedDevice);
    DisposeGWorld(s->pagePort);
    s->pagePort = nullptr;
    s->inPage = false;
    // writeStatus lasts for the whole document, so a write that failed on an earlier page is
    // reported here again.
    if (status == noErr && s->writeStatus != noErr) status = s->writeStatus;
    return status;
}

OSStatus EndDocument(Session* s) {
    if (!s || !s->inDocument) return paramErr;
    // A page still open is dropped, not written; only EndPage puts a page into the output.
    if (s->inPage) DropPage(s);
    s->inDocument = false;
    // Finishing writes the end of the document through WriteOut, so it must come before the
    // fclose, and both results must be known before the file is delivered.
    cairo_surface_finish(s->surface);
    const bool bad = cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s->surface);
    s->surface = nullptr;
    OSStatus status = bad ? OSStatus(ioErr) : s->writeStatus;
    // Buffered data may reach the disk only at fclose, so a full disk can show up here for the
    // first time.
    if (s->out && std::fclose(s->out) != 0 && status == noErr) status = ioErr;
    s->out = nullptr;
    if (s->toQueue) {
        // The job goes to CUPS unless it was stopped or failed, or no page
        // was written.
        if (status == noErr && s->error == noErr && s->pagesWritten > 0) {
            cups_option_t* options = nullptr;
            int n = 0;
            n = cupsAddOption("copies", std::to_string(std::max<SInt32>(1, s->settings.copies)).c_str(), n, &options);
            n = cupsAddOption("document-format", "application/pdf", n, &options);
            // The sheet the pages were laid out for, so that the queue
            // takes it rather than its own default.
            if (!s->pageFormat.paper.name.empty())
                n = cupsAddOption("media", s->pageFormat.paper.name.c_str(), n, &options);
            const std::string title = s->settings.jobName.empty() ? "Untitled" : s->settings.jobName;
            const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, s->printer.name.c_str(), s->outPath.c_str(),
                                           title.c_str(), n, options);
            cupsFreeOptions(n, options);
            // CUPS answers with a job number above 0, or 0 when it did not accept the job.
            if (job <= 0) status = ioErr;
        }
        unlink(s->outPath.c_str());
    } else if (!s->finalPath.empty()) {
        // The file takes its name once it is whole; a stopped or failed job,
        // or one without pages, leaves nothing.
        if (status == noErr && s->error == noErr && s->pagesWritten > 0) {
            // The mode is set before the rename, so the file never appears under its final name
            // with the private mode.
            GiveUsualMode(s->outPath);
            // The rename replaces an existing file of that name in one step; until then the old
            // contents stay in place.
            if (std::rename(s->outPath.c_str(), s->finalPath.c_str()) != 0) {
                status = errno == EACCES ? OSStatus(permErr) : OSStatus(ioErr);
                unlink(s->outPath.c_str());
            }
        } else {
            unlink(s->outPath.c_str());
        }
    }
    s->outPath.clear();
    s->finalPath.clear();
    // An error set earlier is kept. A job stopped through SetSessionError can thus return noErr
    // here although nothing was delivered, and SessionError holds the reason.
    if (status != noErr && s->error == noErr) s->error = status;
    return status;
}

}  // namespace pv::print
