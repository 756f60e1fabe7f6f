// Reading what another X client hands us: waiting for an event of a
// connection, reading a window property whole, and converting a selection
// into a property of our window (INCR transfers included). The clipboard
// (Selection.cpp) and drops from other programs (Xdnd.cpp) share them.
#pragma once

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::ui::x11 {

inline constexpr std::size_t kImportCap = std::size_t(256) * 1024 * 1024;  // the most one incoming flavour may hold
inline constexpr int kStepMs = 2000;                                       // the longest wait for another program

// Waits (at most kStepMs) for an event of the connection that `match`
// accepts; events it passes over are dropped.
template <class F>
bool WaitFor(Display* d, XEvent& e, F match) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepMs);
    for (;;) {
        while (XPending(d)) {
            XNextEvent(d, &e);
            if (match(e)) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, int(left));
    }
}

// Reads the whole property, leaving it in place; false when it cannot be
// read or holds more than kImportCap bytes. Items of format 32 come as longs,
// as Xlib hands them.
inline bool ReadPropertyKeep(Display* d, Window w, Atom property, Atom& type, int& format, std::vector<UInt8>& out) {
    out.clear();
    long offset = 0;  // in 32-bit units
    for (;;) {
        unsigned long count = 0, after = 0;
        unsigned char* v = nullptr;
        if (XGetWindowProperty(d, w, property, offset, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                               &after, &v) != Success)
            return false;
        const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
        if (v && unit) {
            if (out.size() + count * unit > kImportCap) {
                XFree(v);
                return false;
            }
            out.insert(out.end(), v, v + count * unit);
        }
        if (v) XFree(v);
        if (after == 0 || count == 0) break;
        offset += format == 32 ? long(count) : long(count * unit / 4);
    }
    return true;
}

// Reads the whole property and deletes it.
inline bool ReadProperty(Display* d, Window w, Atom property, Atom& type, int& format, std::vector<UInt8>& out) {
    if (!ReadPropertyKeep(d, w, property, type, format, out)) return false;
    XDeleteProperty(d, w, property);
    return true;
}

// Converts `selection` to `target` into `property` of window `w` and reads
// the answer, following an INCR transfer (type `incr`) to its end.
inline bool Fetch(Display* d, Window w, Atom selection, Atom target, Atom property, Atom incr, Time time,
                  std::vector<UInt8>& out, Atom& type) {
    XDeleteProperty(d, w, property);
    XConvertSelection(d, selection, target, property, w, time);
    XFlush(d);
    XEvent e;
    if (!WaitFor(d, e, [&](const XEvent& x) { return x.type == SelectionNotify && x.xselection.requestor == w; }))
        return false;
    if (e.xselection.property == None) return false;
    int format = 0;
    if (!ReadProperty(d, w, property, type, format, out)) return false;
    if (type != incr) return true;
    out.clear();
    for (;;) {
        if (!WaitFor(d, e, [&](const XEvent& x) {
                return x.type == PropertyNotify && x.xproperty.window == w && x.xproperty.atom == property &&
                       x.xproperty.state == PropertyNewValue;
            }))
            return false;
        std::vector<UInt8> piece;
        if (!ReadProperty(d, w, property, type, format, piece)) return false;
        if (piece.empty()) return true;
        if (out.size() + piece.size() > kImportCap) return false;
        out.insert(out.end(), piece.begin(), piece.end());
    }
}

}  // namespace pv::ui::x11
