// Window arrangement: the slots of every kind for a table of window counts
// and screen sizes (all inside the screen, no division by zero with a single
// window), and the arrangement of open image windows on the headless screen:
// cascades, side by side from the right with small images hugging the edge,
// the stored kind, browsers left out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/open_documents.h"
#include "records/WindowRecords.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/NewImage.h"
#include "windows/Screens.h"
#include "windows/WindowArrangement.h"

namespace {

using pv::windows::Anordnungsplaetze;
using pv::windows::Fensterplatz;

TEST(WindowArrangementSlots, EveryKindStaysOnTheScreenForEveryCount) {
    const Rect screens[] = {{22, 0, 700, 1024}, {26, 4, 896, 1436}, {0, 0, 1080, 1920}, {40, 1440, 1120, 3360},
                            {0, 0, 300, 200}};
    for (const Rect& s : screens) {
        const SInt32 W = s.right - s.left, H = s.bottom - s.top;
        for (SInt32 kind = 0; kind <= 6; ++kind) {
            for (SInt32 n : {0, 1, 2, 3, 4, 5, 7, 9, 10, 17, 50, 100}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " n " << n << " screen " << W << "x" << H);
                const auto slots = Anordnungsplaetze(kind, n, s);
                if (n == 0 || (n == 1 && kind >= 2)) {
                    EXPECT_TRUE(slots.empty());
                    continue;
                }
                ASSERT_EQ(SInt32(slots.size()), n);
                for (const Fensterplatz& f : slots) {
                    EXPECT_GE(f.left, s.left);
                    EXPECT_GE(f.top, s.top);
                    if (f.width > 0 && f.height > 0) {
                        EXPECT_LE(f.left + f.width, s.right);
                        EXPECT_LE(f.top + f.height, s.bottom);
                    }
                    EXPECT_EQ(f.alignFar, kind == 1);
                }
                // The first slot starts at its corner or edge.
                const Fensterplatz& a = slots.front();
                if (kind == 0 || kind == 2 || kind == 6) EXPECT_EQ(a.left, s.left);
                if (kind == 1 || kind == 3) EXPECT_EQ(a.left + a.width, s.right);
                if (kind == 1 || kind == 5) EXPECT_EQ(a.top + a.height, s.bottom);
                if (kind == 4 || kind == 0) EXPECT_EQ(a.top, s.top);
            }
        }
        EXPECT_TRUE(Anordnungsplaetze(7, 3, s).empty());
        EXPECT_TRUE(Anordnungsplaetze(-2, 3, s).empty());
    }
}

TEST(WindowArrangementSlots, DocumentedGeometry) {
    const Rect s{0, 0, 700, 1024};
    // Two windows cascaded: 1008 x 684 at the corner and 16 further.
    auto c = Anordnungsplaetze(0, 2, s);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].width, 1008);
    EXPECT_EQ(c[0].height, 684);
    EXPECT_EQ(c[0].left, 0);
    EXPECT_EQ(c[0].top, 0);
    EXPECT_EQ(c[1].left, 16);
    EXPECT_EQ(c[1].top, 16);
    // Five in a grid: 2 columns, 3 rows; slot 4 in the left column of the last row.
    auto g = Anordnungsplaetze(6, 5, s);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].width, 512);
    EXPECT_EQ(g[0].height, 233);
    EXPECT_EQ(g[4].left, 0);
    EXPECT_EQ(g[4].top, 2 * ((700 - 233) / 2));
    EXPECT_EQ(g[1].left, 512);
    // A grid of two is side by side.
    auto z = Anordnungsplaetze(6, 2, s);
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[1].left, 512);
    EXPECT_EQ(z[1].top, 0);
    EXPECT_EQ(z[1].height, 700);
    // Stacked from the bottom: slot 0 at the bottom.
    auto u = Anordnungsplaetze(5, 4, s);
    EXPECT_EQ(u[0].top, 700 - 175);
    EXPECT_EQ(u[3].top, 0);
    // A single window cascaded from the bottom right takes the whole area.
    auto e = Anordnungsplaetze(1, 1, s);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].width, 1024);
    EXPECT_EQ(e[0].left, 0);
}

class WindowArrangement : public pvtest::Dokumenttest {
protected:
    // Only the images of each test are arranged: a clipboard or file-list
    // window an earlier test left open would take a slot.
    void SetUp() override {
        pvtest::Dokumenttest::SetUp();
        if (G_clipboardrec.Clipfenster) Clipboardfensterschliessen();
        Listefensterloeschen();
    }
    static Bildrec* Bild(SInt32 w, SInt32 h, const char* name) {
        Bildrec* b = pvtest::Dokumentdatensatz(32, w, h, name);
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    static Rect Inhalt(const Bildrec* b) {
        Rect r{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &r);
        return r;
    }
    static Rect Schirm() {
        Rect r{};
        Bestenbildschirmsuchen(2048, 2048, 0, r);
        return r;
    }
};

// Three large images cascaded from the top left take the cascade's size,
// 16 pixels apart; the kind is stored.
TEST_F(WindowArrangement, CascadeLargeImages) {
    Bildrec* b[3] = {Bild(3000, 2000, "a.png"), Bild(3000, 2000, "b.png"), Bild(3000, 2000, "c.png")};
    for (Bildrec* x : b) x->Zoomfaktorx = x->Zoomfaktory = 1.0;
    Panordnen(0);
    EXPECT_EQ(G_origingParameterPtr->Windowarrangementkind, 0);
    const Rect s = Schirm();
    const SInt32 W = s.right - s.left, H = s.bottom - s.top;
    for (int i = 0; i < 3; ++i) {
        const Rect r = Inhalt(b[i]);
        EXPECT_EQ(r.left, s.left + 16 * i) << i;
        EXPECT_EQ(r.top, s.top + 16 * i) << i;
        EXPECT_EQ(r.right - r.left, W - 32) << i;
        EXPECT_EQ(r.bottom - r.top, H - 32) << i;
    }
}

// Small images side by side from the right keep their small size and hug
// the right edge of their slots; -1 then uses the stored kind and keeps it.
TEST_F(WindowArrangement, SmallImagesKeepTheirSizeAndTheStoredKindIsUsed) {
    Bildrec* b[3] = {Bild(60, 40, "a.png"), Bild(60, 40, "b.png"), Bild(60, 40, "c.png")};
    for (Bildrec* x : b) x->Zoomfaktorx = x->Zoomfaktory = 1.0;
    Panordnen(3);
    const Rect s = Schirm();
    const SInt32 W = s.right - s.left;
    const SInt32 w = W / 3, dx = (W - w) / 2;
    for (int i = 0; i < 3; ++i) {
        const Rect r = Inhalt(b[i]);
        EXPECT_EQ(r.left, s.right - w - i * dx) << i;
        EXPECT_EQ(r.top, s.top) << i;
        EXPECT_LE(r.right - r.left, 60 + 16) << i;
    }
    G_origingParameterPtr->Windowarrangementkind = 4;
    Panordnen(-1);
    EXPECT_EQ(G_origingParameterPtr->Windowarrangementkind, 4);
    const SInt32 H = s.bottom - s.top, h = H / 3, dy = (H - h) / 2;
    for (int i = 0; i < 3; ++i) {
        const Rect r = Inhalt(b[i]);
        EXPECT_EQ(r.left, s.left) << i;
        EXPECT_EQ(r.top, s.top + i * dy) << i;
    }
}

// A single window: the tiling kinds place nothing (and divide by nothing);
// with the stored kind 1 it goes to the bottom-right corner.
TEST_F(WindowArrangement, SingleWindow) {
    Bildrec* b = Bild(80, 50, "one.png");
    b->Zoomfaktorx = b->Zoomfaktory = 1.0;
    const Rect vorher = Inhalt(b);
    for (SInt32 kind : {0, 2, 3, 4, 5, 6}) {
        G_origingParameterPtr->Windowarrangementkind = kind;
        Panordnen(-1);
        Panordnen(kind);
        const Rect r = Inhalt(b);
        EXPECT_EQ(r.left, vorher.left) << kind;
        EXPECT_EQ(r.top, vorher.top) << kind;
    }
    G_origingParameterPtr->Windowarrangementkind = 1;
    Panordnen(-1);
    const Rect s = Schirm();
    const Rect r = Inhalt(b);
    EXPECT_EQ(r.right, s.right);
    EXPECT_EQ(r.bottom, s.bottom);
    // A tiling kind is stored but places nothing; after it a single window is
    // left alone again.
    Panordnen(2);
    EXPECT_EQ(G_origingParameterPtr->Windowarrangementkind, 2);
    Panordnen(6);
    EXPECT_EQ(G_origingParameterPtr->Windowarrangementkind, 2);
    EXPECT_EQ(Inhalt(b).right, s.right);
}

}  // namespace
