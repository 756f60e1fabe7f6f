// A port that records what is drawn in it: every text (with the pen where it
// starts, the font, size, face and space extra in force) and every line,
// through the port's bottleneck procedures. The drawing itself still happens
// in a 32-bit offscreen world, so pixels can be checked too.
#pragma once

#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

namespace pvtest {

struct RecordedText {
    std::string text;
    Point pen;       // the baseline's start
    short font = 0;
    short size = 0;
    Style face = 0;
    Fixed spaceExtra = 0;
    short end = 0;   // the pen's horizontal position after the text
};
struct RecordedLine {
    Point from, to;
};

class RecordingPort {
public:
    RecordingPort(SInt32 width, SInt32 height) {
        PrvNewGWorld(&world_, width, height, 32, nullptr);
        GetGWorld(&savedPort_, &savedDevice_);
        if (!world_) return;
        SetGWorld(world_, nullptr);
        Rect all{};
        GetPortBounds(world_, &all);
        EraseRect(&all);
        procs_.textProc = &RecordingPort::Text;
        procs_.lineProc = &RecordingPort::Line;
        procs_.utf8TextProc = &RecordingPort::Utf8Text;
        PrvSetPortGrafProcs(world_, &procs_);
        Current() = this;
    }
    ~RecordingPort() {
        for (CGrafPtr p : watched_) PrvSetPortGrafProcs(p, nullptr);
        Current() = nullptr;
        SetGWorld(savedPort_, savedDevice_);
        if (world_) PrvDisposeGWorld(&world_);
    }
    RecordingPort(const RecordingPort&) = delete;
    RecordingPort& operator=(const RecordingPort&) = delete;

    GWorldPtr World() const { return world_; }
    // Records what is drawn in another port (a window's) as well, until the
    // recorder ends; the port must outlive the recorder.
    void Watch(CGrafPtr port) {
        PrvSetPortGrafProcs(port, &procs_);
        watched_.push_back(port);
    }
    std::vector<RecordedText> texts;
    std::vector<RecordedLine> lines;

    // The first recorded text equal to t (nullptr when none).
    const RecordedText* Find(const std::string& t) const {
        for (const RecordedText& r : texts)
            if (r.text == t) return &r;
        return nullptr;
    }

private:
    static RecordingPort*& Current() {
        static thread_local RecordingPort* current = nullptr;
        return current;
    }
    static void Text(short count, const void* buf, Point numer, Point denom) {
        CGrafPtr port = nullptr;
        GetPort(&port);
        RecordedText r;
        r.text.assign(static_cast<const char*>(buf), std::size_t(count > 0 ? count : 0));
        r.pen = port->pnLoc;
        r.font = port->txFont;
        r.size = port->txSize;
        r.face = port->txFace;
        r.spaceExtra = port->spExtra;
        StdText(count, buf, numer, denom);
        r.end = port->pnLoc.h;
        if (Current()) Current()->texts.push_back(r);
    }
    static void Utf8Text(const char* utf8, long count) {
        CGrafPtr port = nullptr;
        GetPort(&port);
        RecordedText r;
        r.text.assign(utf8, std::size_t(count > 0 ? count : 0));
        r.pen = port->pnLoc;
        r.font = port->txFont;
        r.size = port->txSize;
        r.face = port->txFace;
        r.spaceExtra = port->spExtra;
        StdUtf8Text(utf8, count);
        r.end = port->pnLoc.h;
        if (Current()) Current()->texts.push_back(r);
    }
    static void Line(Point to) {
        CGrafPtr port = nullptr;
        GetPort(&port);
        if (Current()) Current()->lines.push_back(RecordedLine{port->pnLoc, to});
        StdLine(to);
    }

    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    CQDProcs procs_{};
    std::vector<CGrafPtr> watched_;
};

}  // namespace pvtest
