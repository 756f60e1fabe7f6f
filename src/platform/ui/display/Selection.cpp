// The CLIPBOARD selection over Xlib. Two connections: the service thread owns
// one (our owner window, requests from other programs, INCR sends, XFixes
// notices of new owners); the callers' thread owns the other (the owner
// check and imports). Neither connection is ever used by the other thread.
#include "platform/ui/display/Selection.h"
#include "platform/ui/display/X11Transfer.h"

// Our headers before Xlib's, whose macros (Bool, Status, None) would clash.
#include "platform/text/TextEncoding.h"
#include "platform/ui/Scrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace pv::ui::selection {
namespace {

// Shares the local scrap with other X programs through CLIPBOARD and brings their contents back as
// scrap flavours. Start opens both connections and waits until the service thread has its window;
// Stop ends that thread before it frees what the two sides share. Claim hands its request to the
// service thread through a flag and a wake pipe, and from then on requests are answered from the
// scrap as it stands at that moment. ImportIfChanged runs on the caller's connection and asks the
// owner for data when the owner or the count of owner changes differs from the last import.
constexpr size_t kChunk = 64 * 1024;                     // INCR pieces, and the largest single send
using pv::ui::x11::kImportCap;
using pv::ui::x11::kStepMs;
using pv::ui::x11::WaitFor;

// Followed by eight hex digits of a flavour type, this names a target for scrap data that has no
// public target. DataOf takes the same form apart again, so the two must change together.
const char kPrivatePrefix[] = "application/x-pixvane-";

// Loaded once for each connection, so that neither thread has to touch the other's copy. The False
// arguments make the server create a name it does not know yet.
struct Atoms {
    Atom clipboard, targets, multiple, timestamp, incr, utf8, textPlain, textPlainUtf8, uriList, png, bmp, jpeg,
        property, atomPair, tiff;
    void Load(Display* d) {
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        targets = XInternAtom(d, "TARGETS", False);
        multiple = XInternAtom(d, "MULTIPLE", False);
        timestamp = XInternAtom(d, "TIMESTAMP", False);
        incr = XInternAtom(d, "INCR", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        textPlain = XInternAtom(d, "text/plain", False);
        textPlainUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
        uriList = XInternAtom(d, "text/uri-list", False);
        png = XInternAtom(d, "image/png", False);
        bmp = XInternAtom(d, "image/bmp", False);
        jpeg = XInternAtom(d, "image/jpeg", False);
        property = XInternAtom(d, "PV_SELECTION", False);
        atomPair = XInternAtom(d, "ATOM_PAIR", False);
        tiff = XInternAtom(d, "image/tiff", False);
    }
};

// One INCR send in progress: the requestor's window and property.
struct Outgoing {
    Window window = 0;
    Atom property = 0, type = 0;
    std::vector<UInt8> data;
    // Bytes already written; it reaches data.size() one step before the transfer ends, since an
    // empty piece still has to follow.
    size_t offset = 0;
};

// State shared by the two threads. The mutex and cv carry the claim handshake, and the atomics can
// be read without the lock. The fields under the callers' side belong to that thread alone.
struct Bridge {
    std::mutex mutex;
    std::condition_variable cv;
    std::thread thread;
    int wake[2] = {-1, -1};
    std::atomic<bool> running{false};
    std::atomic<bool> ours{false};          // our window owns CLIPBOARD
    std::atomic<unsigned> ownerChanges{0};  // XFixes notices seen
    // Set by the service thread before Start's wait ends. Zero after that wait means the service
    // connection could not be opened.
    Window window = 0;                      // the owner window (service connection)
    bool claimPending = false;
    // Tickets: a caller raises claimsAsked and waits until claimsDone has caught up with its
    // number.
    unsigned claimsDone = 0, claimsAsked = 0;

    // Callers' side.
    Display* caller = nullptr;
    Window callerWindow = 0;
    Atoms ca{};
    Window importedOwner = 0;
    // Together with a zero importedOwner this makes the first import after Start count as a
    // change.
    unsigned importedChanges = ~0u;
};

Bridge& B() {
    static Bridge b;
    return b;
}

std::string Hex(FourCharCode t) {
    // Eight digits and the terminating zero: type 0x54455854 becomes "54455854". The fixed width
    // is what DataOf checks for.
    char s[9];
    std::snprintf(s, sizeof s, "%08X", unsigned(t));
    return s;
}

// ---- serving (service thread)

std::vector<UInt8> Utf8Text() {
    std::vector<UInt8> raw;
    std::string text;
    if (pv::ui::detail::LocalScrapFlavor(kScrapFlavorTypeUnicode, raw)) {
        // Whole UTF-16 units only: 5 raw bytes give 2 units and the last byte is dropped. The copy
        // avoids reading the byte buffer through a pointer that may not be aligned for char16_t.
        std::u16string u(raw.size() / 2, u'\0');
        if (!u.empty()) std::memcpy(u.data(), raw.data(), u.size() * 2);
        text = pv::text::Utf16ToUtf8(u);
    } else if (pv::ui::detail::LocalScrapFlavor(kScrapFlavorTypeText, raw)) {
        text = pv::text::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    } else {
        return {};
    }
    return std::vector<UInt8>(text.begin(), text.end());
}

// The targets we offer, and the data of one; false for a target we lack.
std::vector<Atom> OfferedTargets(Display* d, const Atoms& a) {
    // These two are offered whatever the scrap holds.
    std::vector<Atom> out{a.targets, a.timestamp};
    bool text = false;
    for (ScrapFlavorType t : pv::ui::detail::LocalScrapFlavors()) {
        if (t == FourCC("PNGf")) out.push_back(a.png);
        if (t == FourCC("TIFF")) out.push_back(a.tiff);
        if (t == FourCC("furl")) out.push_back(a.uriList);
        if (t == kScrapFlavorTypeUnicode || t == kScrapFlavorTypeText) text = true;
        // Every flavour also goes out under its private name, so a program that knows the names
        // can fetch the exact type. A scrap with PNGf and one text flavour gives eight targets:
        // the two above, image/png, two private names and three text targets.
        out.push_back(XInternAtom(d, (kPrivatePrefix + Hex(t)).c_str(), False));
    }
    // Added once after the loop, so a scrap holding both text flavours does not list them twice.
    if (text) {
        out.push_back(a.utf8);
        out.push_back(a.textPlainUtf8);
        out.push_back(a.textPlain);
    }
    return out;
}

bool DataOf(Display* d, const Atoms& a, Atom target, std::vector<UInt8>& data) {
    if (target == a.png) return pv::ui::detail::LocalScrapFlavor(FourCC("PNGf"), data);
    if (target == a.tiff) return pv::ui::detail::LocalScrapFlavor(FourCC("TIFF"), data);
    if (target == a.uriList) return pv::ui::detail::LocalScrapFlavor(FourCC("furl"), data);
    if (target == a.utf8 || target == a.textPlain || target == a.textPlainUtf8) {
        data = Utf8Text();
        // No bytes can mean empty text or no text at all; the second look-up decides between an
        // empty answer and a refusal.
        return !data.empty() || pv::ui::detail::LocalScrapFlavor(kScrapFlavorTypeText, data);
    }
    char* name = XGetAtomName(d, target);
    if (!name) return false;
    std::string n(name);
    XFree(name);
    // The name must be the prefix and exactly eight more characters; sizeof counts the terminating
    // zero, hence the - 1.
    if (n.rfind(kPrivatePrefix, 0) != 0 || n.size() != sizeof kPrivatePrefix - 1 + 8) return false;
    const FourCharCode t = FourCharCode(std::strtoul(n.c_str() + sizeof kPrivatePrefix - 1, nullptr, 16));
    return pv::ui::detail::LocalScrapFlavor(t, data);
}

void Answer(Display* d, const XSelectionRequestEvent& r, Atom property) {
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.display = d;
    e.xselection.requestor = r.requestor;
    e.xselection.selection = r.selection;
    e.xselection.target = r.target;
    // None here tells the requestor that the conversion was refused.
    e.xselection.property = property;
    e.xselection.time = r.time;
    // With no event mask the event goes to the client that created the requestor window, whatever
    // that client has selected.
    XSendEvent(d, r.requestor, False, NoEventMask, &e);
}

// Writes one target's data to the requestor's property; false when we do not
// have it. Large data starts an INCR send.
bool Serve(Display* d, const Atoms& a, Window requestor, Atom target, Atom property,
           std::map<std::pair<Window, Atom>, Outgoing>& sends) {
    if (target == a.targets) {
        const std::vector<Atom> t = OfferedTargets(d, a);
        // Xlib takes format 32 data as an array of C longs, also where a long has 64 bits. Atom
        // has that size, so the vector can be passed as it is.
        XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.data()), int(t.size()));
        return true;
    }
    if (target == a.timestamp) {
        const long now = CurrentTime;
        XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&now), 1);
        return true;
    }
    std::vector<UInt8> data;
    if (!DataOf(d, a, target, data)) return false;
    if (data.size() <= kChunk) {
        XChangeProperty(d, requestor, property, target, 8, PropModeReplace, data.data(), int(data.size()));
        return true;
    }
    // Selected before the INCR property is written: the requestor starts the transfer by deleting
    // that property, and a deletion before the selection would go unnoticed.
    XSelectInput(d, requestor, PropertyChangeMask);
    const long total = long(data.size());
    XChangeProperty(d, requestor, property, a.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&total), 1);
    // No data is sent yet. OnPropertyDeleted writes the first piece when the INCR property is
    // deleted. The key is window and property, so one window can receive several transfers at
    // once, as MULTIPLE may ask.
    sends[{requestor, property}] = Outgoing{requestor, property, target, std::move(data), 0};
    return true;
}

void OnRequest(Display* d, const Atoms& a, const XSelectionRequestEvent& r,
               std::map<std::pair<Window, Atom>, Outgoing>& sends) {
    Atom property = r.property == None ? r.target : r.property;  // obsolete clients name no property
    bool ok = false;
    if (r.selection == a.clipboard && B().ours.load()) {
        if (r.target == a.multiple) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* v = nullptr;
            // Reads up to 1024 atoms, which is 512 target and property pairs. The property is not
            // deleted, because the same list is written back below.
            if (XGetWindowProperty(d, r.requestor, property, 0, 1024, False, a.atomPair, &type, &format, &count,
                                   &after, &v) == Success &&
                v && format == 32) {
                Atom* pairs = reinterpret_cast<Atom*>(v);
                // A pair that cannot be served gets None in place of its property, and the others
                // go on. An odd atom at the end is left alone.
                for (unsigned long i = 0; i + 1 < count; i += 2)
                    if (!Serve(d, a, r.requestor, pairs[i], pairs[i + 1], sends)) pairs[i + 1] = None;
                XChangeProperty(d, r.requestor, property, a.atomPair, 32, PropModeReplace, v, int(count));
                // The request as a whole succeeds even if single pairs failed; the requestor reads
                // that from the list.
                ok = true;
            }
            if (v) XFree(v);
        } else {
            ok = Serve(d, a, r.requestor, r.target, property, sends);
        }
    }
    // Refusals are answered too, otherwise the requestor would wait for a notice that never comes.
    Answer(d, r, ok ? property : None);
}

// Sends the next piece once the requestor has consumed the last one. For 150,000 bytes the
// deletions bring pieces of 65,536, 65,536, 18,928 and finally 0 bytes. Deletions on properties
// without a transfer are ignored.
void OnPropertyDeleted(Display* d, const XPropertyEvent& p, std::map<std::pair<Window, Atom>, Outgoing>& sends) {
    auto it = sends.find({p.window, p.atom});
    if (it == sends.end()) return;
    Outgoing& o = it->second;
    const size_t n = std::min(kChunk, o.data.size() - o.offset);
    XChangeProperty(d, o.window, o.property, o.type, 8, PropModeReplace, o.data.data() + o.offset, int(n));
    o.offset += n;
    if (n == 0) sends.erase(it);  // the empty piece ends the transfer
}

void ServiceLoop() {
    Bridge& b = B();
    Display* d = XOpenDisplay(nullptr);
    Atoms a{};
    {
        // Start holds this mutex until it waits, so the set-up below cannot signal before someone
        // listens.
        std::lock_guard lock(b.mutex);
        if (d) {
            a.Load(d);
            b.window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            int ev = 0, er = 0;
            if (XFixesQueryExtension(d, &ev, &er))
                XFixesSelectSelectionInput(d, DefaultRootWindow(d), a.clipboard, XFixesSetSelectionOwnerNotifyMask);
            XFlush(d);
        }
        // Done even when the display did not open, since Start would otherwise wait for ever; it
        // learns of the failure from the zero window.
        b.claimsDone = b.claimsAsked;
    }
    b.cv.notify_all();
    if (!d) return;
    int fixesEvent = 0, fixesError = 0;
    // Extension events are numbered from a base the server assigns, so fixesEvent is needed to
    // recognise the owner notices below.
    const bool fixes = XFixesQueryExtension(d, &fixesEvent, &fixesError);
    std::map<std::pair<Window, Atom>, Outgoing> sends;
    while (b.running.load()) {
        bool claim = false;
        {
            // The flag is taken under the lock and the lock dropped again, so that no caller is
            // held up by the X calls that follow.
            std::lock_guard lock(b.mutex);
            claim = b.claimPending;
            b.claimPending = false;
        }
        if (claim) {
            XSetSelectionOwner(d, a.clipboard, b.window, CurrentTime);
            // XSetSelectionOwner reports no result, so ownership is established by asking the
            // server who the owner is now.
            b.ours.store(XGetSelectionOwner(d, a.clipboard) == b.window);
            {
                std::lock_guard lock(b.mutex);
                // One pass settles all the tickets handed out so far, whether or not the claim
                // succeeded; callers learn that the attempt is over, and ours holds the outcome.
                b.claimsDone = b.claimsAsked;
            }
            b.cv.notify_all();
        }
        // Emptied before poll: Xlib may already hold events in its own queue, and poll sees just
        // the socket.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionRequest) {
                OnRequest(d, a, e.xselectionrequest, sends);
            } else if (e.type == SelectionClear) {
                // Another program has taken CLIPBOARD. The next Claim asks again, and
                // ImportIfChanged may import.
                if (e.xselectionclear.selection == a.clipboard) b.ours.store(false);
            } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
                OnPropertyDeleted(d, e.xproperty, sends);
            } else if (fixes && e.type == fixesEvent + XFixesSelectionNotify) {
                ++b.ownerChanges;
            }
        }
        XFlush(d);
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {b.wake[0], POLLIN, 0}};
        // Wakes for X traffic, for a byte from Wake, or after a second at the latest. The bytes
        // carry no meaning; the flags are read at the top of the loop.
        if (poll(fds, 2, 1000) > 0 && (fds[1].revents & POLLIN)) {
            char buf[64];
            while (read(b.wake[0], buf, sizeof buf) == ssize_t(sizeof buf)) {
            }
        }
    }
    // Given up only while it is ours, so that another program's selection is left in place.
    if (b.ours.load()) XSetSelectionOwner(d, a.clipboard, None, CurrentTime);
    XDestroyWindow(d, b.window);
    XCloseDisplay(d);
    b.ours.store(false);
}

void Wake() {
    const char c = 1;
    // A failed write is ignored on purpose: the one-second poll limit still brings the loop round.
    // Before the pipe exists there is nothing to wake.
    if (B().wake[1] >= 0) (void)!write(B().wake[1], &c, 1);
}

// ---- importing (callers' thread)

// Converts the CLIPBOARD to `target` and reads the answer (INCR included).
bool Fetch(Display* d, Window w, const Atoms& a, Atom target, std::vector<UInt8>& out, Atom& type) {
    return pv::ui::x11::Fetch(d, w, a.clipboard, target, a.property, a.incr, CurrentTime, out, type);
}

}  // namespace

// The public names must agree with what OfferedTargets offers and DataOf serves. JPEG and BMPf get
// private names here, although ImportIfChanged reads them from image/jpeg and image/bmp.
std::string TargetOfFlavor(FourCharCode type) {
    if (type == FourCC("PNGf")) return "image/png";
    if (type == FourCC("TIFF")) return "image/tiff";
    if (type == FourCC("furl")) return "text/uri-list";
    if (type == kScrapFlavorTypeUnicode || type == kScrapFlavorTypeText) return "UTF8_STRING";
    return kPrivatePrefix + Hex(type);
}

bool Start(const std::string& display) {
    Bridge& b = B();
    // A second call keeps the existing bridge and does not look at the display name.
    if (b.running.load()) return true;
    Display* c = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!c) return false;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);  // the service connection follows it
    if (pipe(b.wake) != 0) {
        XCloseDisplay(c);
        return false;
    }
    b.caller = c;
    b.ca.Load(c);
    b.callerWindow = XCreateSimpleWindow(c, DefaultRootWindow(c), 0, 0, 1, 1, 0, 0, 0);
    // INCR data arrives as successive new values of a property on this window, and the notices of
    // them come only if selected.
    XSelectInput(c, b.callerWindow, PropertyChangeMask);
    b.importedOwner = 0;
    b.importedChanges = ~0u;
    // Set before the thread starts, because ServiceLoop leaves its loop as soon as it reads false.
    b.running.store(true);
    {
        // Held while the thread is created; the wait releases it and lets the set-up run. The
        // ticket set to 1 makes the predicate false until ServiceLoop has finished that step.
        std::unique_lock lock(b.mutex);
        b.claimsAsked = 1;
        b.claimsDone = 0;
        b.thread = std::thread(ServiceLoop);
        b.cv.wait(lock, [&] { return b.claimsDone == b.claimsAsked; });
    }
    if (!b.window) {  // the service connection failed: no bridge
        Stop();
        return false;
    }
    return true;
}

void Stop() {
    Bridge& b = B();
    // The exchange lets one call do the work; a repeated Stop, or one without a Start, returns
    // here.
    if (!b.running.exchange(false)) return;
    Wake();
    // Must come before the pipe is closed and window is cleared, as the thread uses both until it
    // ends.
    if (b.thread.joinable()) b.thread.join();
    close(b.wake[0]);
    close(b.wake[1]);
    b.wake[0] = b.wake[1] = -1;
    XDestroyWindow(b.caller, b.callerWindow);
    XCloseDisplay(b.caller);
    b.caller = nullptr;
    b.window = 0;
}

bool Active() { return B().running.load(); }

void Claim() {
    Bridge& b = B();
    if (!b.running.load() || b.ours.load()) return;  // the owner window serves the scrap as it is
    std::unique_lock lock(b.mutex);
    b.claimPending = true;
    const unsigned ticket = ++b.claimsAsked;
    Wake();
    // The wait is bounded, so a stalled X server delays the caller by kStepMs at most. After a
    // time-out the request stays pending and the service thread still carries it out.
    b.cv.wait_for(lock, std::chrono::milliseconds(kStepMs), [&] { return b.claimsDone >= ticket; });
}

bool ImportIfChanged(std::vector<std::pair<FourCharCode, std::vector<UInt8>>>& flavours) {
    flavours.clear();
    Bridge& b = B();
    if (!b.running.load() || b.ours.load()) return false;
    Display* d = b.caller;
    const Atoms& a = b.ca;
    const Window owner = XGetSelectionOwner(d, a.clipboard);
    // The window is compared as well as ours, since the server may already name us as owner before
    // that flag is set.
    if (owner == None || owner == b.window) return false;
    // Read before the data is fetched: an owner change during the fetch raises the count, and the
    // next call imports again. The count also catches a program that copies anew from the same
    // window.
    const unsigned changes = b.ownerChanges.load();
    if (owner == b.importedOwner && changes == b.importedChanges) return false;
    // Recorded before the fetch, so an owner that does not answer is not asked again at every
    // call, only after the next change.
    b.importedOwner = owner;
    b.importedChanges = changes;

    std::vector<UInt8> raw;
    Atom type = 0;
    std::vector<Atom> offered;
    if (Fetch(d, b.callerWindow, a, a.targets, raw, type) && type == XA_ATOM) {
        // Format 32 items come as C longs: with 8-byte longs, 24 bytes are 3 targets. If TARGETS
        // fails the list stays empty, no data is asked for, and the result is true with no
        // flavours.
        offered.resize(raw.size() / sizeof(long));
        for (size_t i = 0; i < offered.size(); ++i) {
            long v;
            std::memcpy(&v, raw.data() + i * sizeof(long), sizeof v);
            offered[i] = Atom(v);
        }
    }
    auto has = [&](Atom t) { return std::find(offered.begin(), offered.end(), t) != offered.end(); };
    // Images: each public kind the owner offers.
    const std::pair<Atom, FourCharCode> images[] = {
        {a.png, FourCC("PNGf")}, {a.jpeg, FourCC("JPEG")}, {a.bmp, FourCC("BMPf")}, {a.tiff, FourCC("TIFF")}};
    // A kind that is missing, fails or comes back empty is skipped without stopping the others, so
    // one copy can yield several image flavours.
    for (const auto& [target, flavour] : images)
        if (has(target) && Fetch(d, b.callerWindow, a, target, raw, type) && !raw.empty())
            flavours.emplace_back(flavour, std::move(raw));
    if (has(a.uriList) && Fetch(d, b.callerWindow, a, a.uriList, raw, type) && !raw.empty())
        flavours.emplace_back(FourCC("furl"), std::move(raw));
    // Text: UTF-8 first; a plain STRING is Latin-1.
    bool text = false;
    for (Atom t : {a.utf8, a.textPlainUtf8, a.textPlain, Atom(XA_STRING)}) {
        // The first target that can be read wins and the rest are skipped. Unlike an image, empty
        // text is accepted and gives two empty flavours.
        if (text || !has(t) || !Fetch(d, b.callerWindow, a, t, raw, type)) continue;
        std::string s(raw.begin(), raw.end());
        if (t == XA_STRING) {
            std::string u;
            for (unsigned char c : s) {
                if (c < 0x80) {
                    u += char(c);
                } else {
                    // Latin-1 values equal their code points, so two UTF-8 bytes are enough: 0xE9
                    // becomes 0xC3 0xA9.
                    u += char(0xC0 | (c >> 6));
                    u += char(0x80 | (c & 0x3F));
                }
            }
            s = u;
        }
        const std::u16string u16 = pv::text::Utf8ToUtf16(s);
        // UTF-16 in the host's byte order, two bytes a unit, the layout Utf8Text reads back.
        std::vector<UInt8> units(u16.size() * 2);
        if (!u16.empty()) std::memcpy(units.data(), u16.data(), units.size());
        const std::string roman = pv::text::Utf8ToMacRoman(s);
        flavours.emplace_back(kScrapFlavorTypeUnicode, std::move(units));
        flavours.emplace_back(kScrapFlavorTypeText, std::vector<UInt8>(roman.begin(), roman.end()));
        text = true;
    }
    // True means the owner's contents were looked at anew, even if none of them could be used and
    // flavours is empty.
    return true;
}

}  // namespace pv::ui::selection
