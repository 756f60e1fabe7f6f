// Test support for the window lookup and the update routing: real windows
// made through the window server, and the records of every window kind
// linked into their lists (or set into their single records). The lists and
// the single records are emptied when the helper is made and when it goes.
#pragma once

#include "foundation/RecordLink.h"
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/MacWindows.h"
#include "records/SlideshowRecords.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"

namespace pvtest {

class WindowKinds {
public:
    WindowKinds() { Clear(); }
    ~WindowKinds() {
        Clear();
        for (Bildrec*& b : images_) Disposebildptr(b);
    }
    WindowKinds(const WindowKinds&) = delete;
    WindowKinds& operator=(const WindowKinds&) = delete;

    // A window of the class, shown unless asked otherwise.
    static WindowRef Window(WindowClass cls = kDocumentWindowClass, Rect content = {80, 60, 240, 300},
                            bool show = true) {
        WindowRef w = nullptr;
        const WindowAttributes attrs =
            cls == kFloatingWindowClass ? kWindowStandardFloatingAttributes : kWindowStandardDocumentAttributes;
        EXPECT_EQ(CreateNewWindow(cls, attrs, &content, &w), noErr);
        if (w && show) ShowWindow(w);
        return w;
    }
    static WindowRef Palette() { return Window(kFloatingWindowClass, {60, 400, 160, 520}); }
    // Paints the window's whole port in a colour (to see what a redraw
    // changes).
    static void Paint(WindowRef w, RGBColor colour) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        Rect all{};
        GetWindowPortBounds(w, &all);
        RGBForeColor(&colour);
        PaintRect(&all);
        ForeColor(blackColor);
        SetPort(saved);
    }

    // Records appended at the end of their lists.
    Bildrec* Image(WindowRef w) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        EXPECT_NE(b, nullptr);
        b->Bildfenster = w;
        b->Inbildliste = true;
        Append(G_anfbildptr, b);
        images_.push_back(b);
        return b;
    }
    Browserrec* Browser(WindowRef w) { return Append(G_anfbrowserptr, &browsers_.emplace_back(), w); }
    Layoutrec* Layout(WindowRef w) {
        Layoutrec* l = &layouts_.emplace_back();
        l->Layoutfenster = w;
        Append(G_anflayoutptr, l);
        return l;
    }
    Storyboardrec* Storyboard(WindowRef w) {
        Storyboardrec* s = &storyboards_.emplace_back();
        s->Storyboardfenster = w;
        Append(G_anfstoryboardptr, s);
        return s;
    }
    Mfrec* Batch(WindowRef w) {
        Mfrec* m = &batches_.emplace_back();
        m->Dialog = w;
        Append(G_anfmfptr, m);
        return m;
    }

    static void Clear() { pv::ui::detail::ResetWindowRecords(); }

    // After the code under test closed image windows (which frees their
    // records): forgets the records that are no longer listed, so that the
    // fixture does not free them again.
    void ForgetClosedImages() {
        std::vector<Bildrec*> kept;
        for (Bildrec* b : images_) {
            for (Bildrec* p = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; p; p = p->Naechstes) {
                if (p == b) {
                    kept.push_back(b);
                    break;
                }
            }
        }
        images_ = kept;
    }

private:
    template <typename Rec>
    static void Append(Rec* head, Rec* rec) {
        Rec* last = head;
        while (Naechsterverweis(*last)) last = Naechsterverweis(*last);
        Naechsterverweis(*last) = rec;
    }
    Browserrec* Append(Browserrec* head, Browserrec* rec, WindowRef w) {
        rec->Browserfenster = w;
        Append(head, rec);
        return rec;
    }

    std::vector<Bildrec*> images_;
    std::deque<Browserrec> browsers_;
    std::deque<Layoutrec> layouts_;
    std::deque<Storyboardrec> storyboards_;
    std::deque<Mfrec> batches_;
};

}  // namespace pvtest
