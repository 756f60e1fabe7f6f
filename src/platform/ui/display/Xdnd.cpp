// The XDND target over Xlib: one service thread owns its X connection and the
// proxy window; the main thread only takes finished drops from the queue.
#include "platform/ui/display/Xdnd.h"
#include "platform/ui/display/X11Transfer.h"

// Our headers before Xlib's, whose macros (Bool, Status, None) would clash.
#include "platform/text/TextEncoding.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pv::ui::xdnd {
namespace {

// Start opens a second X connection, publishes a proxy window on the SDL window and gives both to
// a thread running XdndServiceLoop. OnMessage there carries one Session through a drag: enter
// picks a type, position answers the source, and drop fetches the data, turns it into items and
// queues a Drop for TakeDrop. The mutex guards the queue; host, wake and wakeMain need no lock
// because they are set before the thread starts, and Stop resets the first two only after joining
// it.
constexpr long kVersion = 5;

struct Atoms {
    Atom aware, proxy, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, property,
        incr, uriList, png, jpeg, bmp, utf8, textPlain, textPlainUtf8;
    // False makes the server create a name nobody has used yet, instead of answering None.
    void Load(Display* d) {
        aware = XInternAtom(d, "XdndAware", False);
        proxy = XInternAtom(d, "XdndProxy", False);
        enter = XInternAtom(d, "XdndEnter", False);
        position = XInternAtom(d, "XdndPosition", False);
        status = XInternAtom(d, "XdndStatus", False);
        leave = XInternAtom(d, "XdndLeave", False);
        drop = XInternAtom(d, "XdndDrop", False);
        finished = XInternAtom(d, "XdndFinished", False);
        selection = XInternAtom(d, "XdndSelection", False);
        typeList = XInternAtom(d, "XdndTypeList", False);
        actionCopy = XInternAtom(d, "XdndActionCopy", False);
        property = XInternAtom(d, "PV_XDND", False);
        incr = XInternAtom(d, "INCR", False);
        uriList = XInternAtom(d, "text/uri-list", False);
        png = XInternAtom(d, "image/png", False);
        jpeg = XInternAtom(d, "image/jpeg", False);
        bmp = XInternAtom(d, "image/bmp", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        textPlain = XInternAtom(d, "text/plain", False);
        textPlainUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
    }
};

struct Service {
    std::mutex mutex;
    std::thread thread;
    // A pipe: the service thread polls end 0, and Stop writes to end 1 to cut that wait short.
    int wake[2] = {-1, -1};
    std::atomic<bool> running{false};
    void (*wakeMain)() = nullptr;
    Window host = 0;
    std::deque<Drop> drops;
};

Service& S() {
    static Service s;
    return s;
}

// One drag in progress.
struct Session {
    Window source = 0;
    Window target = 0;  // the window the source aims at (ours)
    std::vector<Atom> types;
    Atom chosen = 0;  // the type we would take; 0 refuses
    // The last position seen, in root coordinates; XdndDrop carries no point, so the drop lands
    // here.
    int rootX = 0, rootY = 0;
};

// The type to take of those offered, by preference; 0 when none is ours to take.
Atom Choose(const Atoms& a, const std::vector<Atom>& offered) {
    // Our order decides, not the source's: an offer of text/plain, then image/png, yields
    // image/png.
    for (Atom t : {a.uriList, a.png, a.jpeg, a.bmp, a.utf8, a.textPlainUtf8, a.textPlain})
        if (std::find(offered.begin(), offered.end(), t) != offered.end()) return t;
    return 0;
}

void SendTo(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    // Format 32 items are passed to Xlib as longs, even where a long has 64 bits.
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// Converts XdndSelection to the type into our window (INCR included).
bool XdndFetch(Display* d, Window w, const Atoms& a, Atom target, Time time, std::vector<UInt8>& out) {
    Atom type = 0;
    return pv::ui::x11::Fetch(d, w, a.selection, target, a.property, a.incr, time, out, type);
}

// The items of the data of a type.
std::vector<pv::ui::drag::ForeignItem> Items(const Atoms& a, Atom type, const std::vector<UInt8>& data) {
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    std::vector<ForeignItem> items;
    if (type == a.uriList) {
        std::string text(data.begin(), data.end());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            // Without a final newline `end` is the text's size, so this steps past it and ends the
            // loop.
            start = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            items.push_back(ForeignItem{ForeignFlavor{FourCC("furl"), std::vector<UInt8>(line.begin(), line.end())}});
        }
        return items;
    }
    if (type == a.png) return {ForeignItem{ForeignFlavor{FourCC("PNGf"), data}}};
    if (type == a.jpeg) return {ForeignItem{ForeignFlavor{FourCC("JPEG"), data}}};
    if (type == a.bmp) return {ForeignItem{ForeignFlavor{FourCC("BMPf"), data}}};
    const std::string s(data.begin(), data.end());
    const std::u16string u16 = pv::text::Utf8ToUtf16(s);
    // Two bytes per UTF-16 unit, in the machine's byte order: "Aé" is 3 bytes of UTF-8, 2 units
    // and 4 bytes here.
    std::vector<UInt8> units(u16.size() * 2);
    if (!u16.empty()) std::memcpy(units.data(), u16.data(), units.size());
    const std::string roman = pv::text::Utf8ToMacRoman(s);
    // One item with two flavours of the same text, unlike the uri list, where each line is its own
    // item.
    return {ForeignItem{ForeignFlavor{FourCC("utxt"), std::move(units)},
                        ForeignFlavor{FourCC("TEXT"), std::vector<UInt8>(roman.begin(), roman.end())}}};
}

EventModifiers Modifiers(Display* d) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    pv::ui::HostModifiers m;
    m.ctrl = mask & ControlMask;
    m.shift = mask & ShiftMask;
    m.alt = mask & Mod1Mask;
    m.super = mask & Mod4Mask;
    return pv::ui::ModifiersFromHost(m);
}

void OnMessage(Display* d, const Atoms& a, Window proxy, const XClientMessageEvent& m, Session& s) {
    if (m.message_type == a.enter) {
        s = Session{};
        s.source = Window(m.data.l[0]);
        // The message reaches the proxy but names the window aimed at; the replies must name that
        // one too.
        s.target = m.window;
        // Bit 0 means more than three types, listed in a property of the source's window;
        // otherwise they stand in l[2] to l[4], with 0 for an unused place. The property is read
        // without deleting it, since it belongs to the source.
        if (m.data.l[1] & 1) {
            Atom type = 0;
            int format = 0;
            std::vector<UInt8> raw;
            if (pv::ui::x11::ReadPropertyKeep(d, s.source, a.typeList, type, format, raw) && type == XA_ATOM)
                for (size_t i = 0; i + sizeof(long) <= raw.size(); i += sizeof(long)) {
                    long v;
                    std::memcpy(&v, raw.data() + i, sizeof v);
                    s.types.push_back(Atom(v));
                }
        } else {
            for (int i = 2; i <= 4; ++i)
                if (m.data.l[i]) s.types.push_back(Atom(m.data.l[i]));
        }
        s.chosen = Choose(a, s.types);
    } else if (m.message_type == a.position) {
        if (Window(m.data.l[0]) != s.source) return;
        // x is in the high 16 bits, y in the low: 19661000 is 300 * 65536 + 200, so x = 300 and y
        // = 200.
        s.rootX = int((m.data.l[2] >> 16) & 0xFFFF);
        s.rootY = int(m.data.l[2] & 0xFFFF);
        const bool accept = s.chosen != 0;
        // Bit 0 accepts; bit 1 asks for further position messages, which keeps rootX and rootY
        // current. So 3 accepts and 2 refuses, with no action.
        SendTo(d, s.source, a.status, long(s.target), accept ? 3 : 2, 0, 0, accept ? long(a.actionCopy) : 0);
    } else if (m.message_type == a.leave) {
        s = Session{};
    } else if (m.message_type == a.drop) {
        if (Window(m.data.l[0]) != s.source) return;
        const Time time = Time(m.data.l[2]);
        std::vector<UInt8> data;
        // A refused drag never asks for data. The drop's own timestamp goes into the request, so
        // that the source can match it to this drop.
        bool ok = s.chosen && XdndFetch(d, proxy, a, s.chosen, time, data);
        Drop drop;
        if (ok) {
            drop.items = Items(a, s.chosen, data);
            drop.modifiers = Modifiers(d);
            Window child = 0;
            ok = !drop.items.empty() && XTranslateCoordinates(d, DefaultRootWindow(d), S().host, s.rootX, s.rootY,
                                                              &drop.x, &drop.y, &child);
        }
        // Sent after a failure too, as the source waits for it to end the drag. The data is
        // already ours, so the source need not wait for the main thread.
        SendTo(d, s.source, a.finished, long(s.target), ok ? 1 : 0, ok ? long(a.actionCopy) : 0, 0, 0);
        if (ok) {
            {
                // The lock ends before wakeMain is called, so a callback that calls TakeDrop
                // cannot deadlock.
                std::lock_guard lock(S().mutex);
                S().drops.push_back(std::move(drop));
            }
            if (S().wakeMain) S().wakeMain();
        }
        s = Session{};
    }
}

void XdndServiceLoop(Display* d, Window proxy, Atoms a) {
    Service& sv = S();
    Session session;
    while (sv.running.load()) {
        // Empty Xlib's queue before polling: events already read from the socket would not wake
        // poll.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage) OnMessage(d, a, proxy, e.xclient, session);
        }
        XFlush(d);
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {sv.wake[0], POLLIN, 0}};
        if (poll(fds, 2, 1000) > 0 && (fds[1].revents & POLLIN)) {
            char buf[64];
            // Stop writes a single byte, so the first read comes back short and no second one
            // blocks on the empty pipe.
            while (read(sv.wake[0], buf, sizeof buf) == ssize_t(sizeof buf)) {
            }
        }
    }
    // The SDL window must still exist here, so Stop has to run before it is destroyed. The
    // properties go first, so that no source is led to a dead proxy.
    XDeleteProperty(d, sv.host, a.proxy);
    XDeleteProperty(d, sv.host, a.aware);
    XDestroyWindow(d, proxy);
    XCloseDisplay(d);
}

}  // namespace

bool Start(void* sdlWindow, void (*wake)()) {
    Service& sv = S();
    if (sv.running.load()) return true;
    SDL_SysWMinfo info;
    // SDL fills in the window info only when the caller has set the version.
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    if (pipe(sv.wake) != 0) {
        XCloseDisplay(d);
        return false;
    }
    Atoms a{};
    a.Load(d);
    sv.host = info.info.x11.window;
    const Window proxy = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Fetch follows an INCR transfer by PropertyNotify events, which need this mask; client
    // messages come without one.
    XSelectInput(d, proxy, PropertyChangeMask);
    const long version = kVersion;
    // The proxy names itself as well: a source checks this to tell a live proxy from a leftover
    // property.
    for (Window w : {proxy, sv.host}) {
        XChangeProperty(d, w, a.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version),
                        1);
        const long p = long(proxy);
        XChangeProperty(d, w, a.proxy, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&p), 1);
    }
    XFlush(d);
    sv.wakeMain = wake;
    // Set before the thread starts, or the loop could read false and end at once. From then on the
    // connection belongs to the thread.
    sv.running.store(true);
    sv.thread = std::thread(XdndServiceLoop, d, proxy, a);
    return true;
}

void Stop() {
    Service& sv = S();
    // The exchange makes a second Stop, or one without a Start, do nothing.
    if (!sv.running.exchange(false)) return;
    const char c = 1;
    (void)!write(sv.wake[1], &c, 1);
    // Join before closing the pipe, which the thread polls until it ends.
    if (sv.thread.joinable()) sv.thread.join();
    close(sv.wake[0]);
    close(sv.wake[1]);
    sv.wake[0] = sv.wake[1] = -1;
    std::lock_guard lock(sv.mutex);
    // Drops not yet taken are discarded.
    sv.drops.clear();
    sv.host = 0;
}

bool TakeDrop(Drop& drop) {
    Service& sv = S();
    std::lock_guard lock(sv.mutex);
    // `drop` stays untouched when nothing waits; otherwise each call takes one, in order of
    // arrival.
    if (sv.drops.empty()) return false;
    drop = std::move(sv.drops.front());
    sv.drops.pop_front();
    return true;
}

}  // namespace pv::ui::xdnd
