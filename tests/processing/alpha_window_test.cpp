// The alpha window: an image's channel shown as a grey image window, with
// changes carried both ways (the 1-bit channel's threshold at 128), one
// window per image, a new size carried forward, nothing after the channel
// is gone, and the window closed with the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/WindowTitling.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/AlphaWindow.h"
#include "raw_pixels.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "support/open_documents.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

class AlphaWindow : public pvtest::Dokumenttest {
protected:
    static Bildrec* Dokument(SInt32 tiefe, SInt32 w, SInt32 h, UInt32 (*kanal)(SInt32, SInt32)) {
        Bildrec* b = pvtest::Dokumentdatensatz(tiefe, w, h, "owner.png");
        if (tiefe == 32) {
            EXPECT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, w, h));
        } else {
            EXPECT_EQ(PrvNewGWorld(&b->Alphagworld, w, h, 1, nullptr), 0);
        }
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Alphagworld, x, y, kanal(x, y));
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    static std::vector<Bildrec*> Ansichten(const Bildrec* besitzer) {
        std::vector<Bildrec*> v;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
            if (b->Zugehoerigesbild == besitzer) v.push_back(b);
        return v;
    }
};

// An 8-bit channel shows as it is; opening twice keeps one window; painting
// into the window goes back into the channel and marks the owner changed;
// a change of the channel comes forward.
TEST_F(AlphaWindow, EightBitChannelBothWays) {
    Bildrec* b = Dokument(32, 6, 4, [](SInt32 x, SInt32 y) { return UInt32(x * 40 + y); });
    Alphakanal(b, 1);
    Alphakanal(b, 1);
    ASSERT_EQ(Ansichten(b).size(), 1u);
    Bildrec* a = Ansichten(b)[0];
    ASSERT_NE(a->Bildfenster, nullptr);
    EXPECT_EQ(a->Bildtiefe, 8);
    EXPECT_EQ(a->Bildbreite, 6);
    EXPECT_EQ(a->Bildpalette[0].red, 0);
    EXPECT_EQ(a->Bildpalette[255].red, 0xFFFF);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x) ASSERT_EQ(Rohwert(a->Bildgworld, x, y), UInt32(x * 40 + y));

    Rohwertsetzen(a->Bildgworld, 2, 1, 7);
    b->Bildveraendert = false;
    Bildgeaendert(a, true, false, false, false);
    EXPECT_EQ(Rohwert(b->Alphagworld, 2, 1), 7u);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_FALSE(a->Bildveraendert);

    Rohwertsetzen(b->Alphagworld, 5, 3, 250);
    Bildgeaendert(b, true, false, false, false);
    EXPECT_EQ(Rohwert(a->Bildgworld, 5, 3), 250u);
}

// A 1-bit channel: opaque (set) pixels show black, transparent ones white;
// stored back unchanged it stays unchanged; grey 100 makes a pixel opaque,
// grey 200 transparent.
TEST_F(AlphaWindow, OneBitChannelThreshold) {
    Bildrec* b = Dokument(8, 9, 3, [](SInt32 x, SInt32 y) { return UInt32((x + y) % 3 == 0); });
    Alphakanal(b, 1);
    ASSERT_EQ(Ansichten(b).size(), 1u);
    Bildrec* a = Ansichten(b)[0];
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 9; ++x) ASSERT_EQ(Rohwert(a->Bildgworld, x, y), (x + y) % 3 == 0 ? 0u : 255u);
    Storebackchangesinalphachannel(a);
    for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 9; ++x) ASSERT_EQ(Rohwert(b->Alphagworld, x, y), UInt32((x + y) % 3 == 0));
    Rohwertsetzen(a->Bildgworld, 1, 0, 100);
    Rohwertsetzen(a->Bildgworld, 0, 0, 200);
    Storebackchangesinalphachannel(a);
    EXPECT_EQ(Rohwert(b->Alphagworld, 1, 0), 1u);
    EXPECT_EQ(Rohwert(b->Alphagworld, 0, 0), 0u);
    EXPECT_EQ(Rohwert(b->Alphagworld, 7, 1), 0u);
    EXPECT_EQ(Rohwert(b->Alphagworld, 8, 1), 1u);
}

// A channel of a new size gives the window a buffer of that size; after the
// channel is removed storing back does nothing; removing it closes the
// window; an image without channel opens none.
TEST_F(AlphaWindow, ResizeRemovalAndClosing) {
    Bildrec* b = Dokument(32, 5, 5, [](SInt32 x, SInt32) { return UInt32(x); });
    Alphakanal(b, 1);
    Bildrec* a = Ansichten(b).at(0);
    GWorldPtr neu = nullptr;
    ASSERT_EQ(PrvNewGWorld(&neu, 3, 8, 8, b->Alphafarbtabelle), 0);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 3; ++x) Rohwertsetzen(neu, x, y, 90);
    PrvDisposeGWorld(&b->Alphagworld);
    b->Alphagworld = neu;
    Storeforwardchangesinalphachannel(b);
    EXPECT_EQ(a->Bildbreite, 3);
    EXPECT_EQ(a->Bildhoehe, 8);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(a->Bildgworld, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(Rohwert(a->Bildgworld, 2, 7), 90u);

    GWorldPtr kanal = b->Alphagworld;
    b->Alphagworld = nullptr;
    Rohwertsetzen(a->Bildgworld, 0, 0, 1);
    Storebackchangesinalphachannel(a);  // no channel: nothing, no crash
    b->Alphagworld = kanal;
    EXPECT_EQ(Rohwert(b->Alphagworld, 0, 0), 90u);

    Alphakanalentfernen(b);
    EXPECT_TRUE(Ansichten(b).empty());
    EXPECT_EQ(b->Alphagworld, nullptr);
    Alphakanal(b, 1);
    EXPECT_TRUE(Ansichten(b).empty());
}

// The window of an unsaved image known by a name in another script: the
// channel's window is titled after that name, not after the stand-in its
// FSSpec name holds.
TEST_F(AlphaWindow, ViewOfAnImageInAnotherScriptIsTitledAfterItsName) {
    Bildrec* b = pvtest::Dokumentdatensatz(32, 6, 4, "____#1A.png");
    ASSERT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, 6, 4));
    const std::string ganz = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x98\x83.png";
    const std::u16string u = pv::text::Utf8ToUtf16(ganz);
    b->Unicodename = HFSUniStr255{};
    b->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), b->Unicodename.unicode);
    b->Unicodenamevorhanden = 1;
    ASSERT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    Alphakanal(b, 1);
    ASSERT_EQ(Ansichten(b).size(), 1u);
    CFStringRef t = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(Ansichten(b)[0]->Bildfenster, &t), noErr);
    char titel[1024] = {};
    CFStringGetCString(t, titel, sizeof titel, kCFStringEncodingUTF8);
    CFRelease(t);
    EXPECT_EQ(std::string(titel).substr(0, ganz.size()), ganz) << titel;
}

}  // namespace
