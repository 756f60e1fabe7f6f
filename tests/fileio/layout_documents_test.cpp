// Layout documents: a layout of placed images at 1, 8 and 32 bits is written,
// read back into a new layout window with the same frames, pixels, palettes
// and names (a second copy of one image gets "2" behind its name); the file
// is little-endian with the colour table only at the indexed depths; a file
// written big-endian reads the same; an empty layout round-trips; a damaged
// or foreign file opens nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/LayoutDocuments.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/WindowTitling.h"
#include "platform/corefoundation/CFString.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/LayoutWindow.h"
#include "records/WindowRecords.h"

namespace {

using pvtest::FileSandbox;

Layoutbildrec* Block(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }

std::vector<Layoutbildrec*> Placed(Layoutrec* l) {
    std::vector<Layoutbildrec*> v;
    for (Handle h = l && l->Bilderkopf ? Block(l->Bilderkopf)->Naechstes : nullptr; h; h = Block(h)->Naechstes)
        v.push_back(Block(h));
    return v;
}

// An image of w x h at `depth` whose byte i of every row is (i * 7 + y * 13)
// (runs and literals for PackBits), palette entry i grey i * 3.
Bildrec* MakeImage(const char* name, SInt32 w, SInt32 h, SInt16 depth) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Dateispec.name = Str63(name);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = depth;
    for (int i = 0; i < 256; ++i) b->Bildpalette[i] = RGBColor{UInt16(i * 3 * 257 % 65536), UInt16(i * 257), 0};
    EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, w, h, depth, b->Bildpalette, &b->Bildfarbtabelle), 0);
    PrvLockGWorld(b->Bildgworld);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 rb = PrvGetRowBytes(b->Bildgworld);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 i = 0; i < rb; ++i) base[y * rb + i] = UInt8(i < rb / 2 ? 0x55 : i * 7 + y * 13);
    PrvUnlockGWorld(b->Bildgworld);
    return b;
}

std::vector<UInt8> Pixels(Bildrec* b) {
    PrvLockGWorld(b->Bildgworld);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 rb = PrvGetRowBytes(b->Bildgworld);
    std::vector<UInt8> v;
    const SInt32 bytesUsed = (b->Bildbreite * SInt32(PrvGetPixelDepth(b->Bildgworld)) + 7) / 8;
    for (SInt32 y = 0; y < b->Bildhoehe; ++y) v.insert(v.end(), base + y * rb, base + y * rb + bytesUsed);
    PrvUnlockGWorld(b->Bildgworld);
    return v;
}

class LayoutDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Layoutframe = 1;
        G_origingParameterPtr->Layouttextvisible = 0;
        G_origingParameterPtr->Layouttextformatting = Textrec{3, 12, 1, 0, 100, 200, 300};
    }
    void TearDown() override {
        while (G_anflayoutptr->Naechstes) Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    Layoutrec* NewLayout(const std::string& path) {
        Layoutrec* l = nullptr;
        EXPECT_TRUE(Neueslayoutfenster(FileSandbox::Spec(path), l, false));
        return l;
    }
    static Layoutrec* Last() {
        Layoutrec* l = G_anflayoutptr->Naechstes;
        while (l && l->Naechstes) l = l->Naechstes;
        return l;
    }
    Layoutrec* Reopen(const std::string& path) {
        Layoutrec* before = Last();
        Layoutladen(FileSandbox::Spec(path));
        Layoutrec* after = Last();
        return after == before ? nullptr : after;
    }

    FileSandbox box_;
    Parameterrec saved_{};
};

TEST_F(LayoutDocuments, PlacedImagesRoundTrip) {
    const std::string path = box_.Path("work/page.layout");
    Layoutrec* layout = NewLayout(path);
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* name;
        SInt32 w, h;
        SInt16 depth;
        Rect frame;
    } images[] = {{"bw", 37, 5, 1, {10, 20, 15, 57}}, {"eight", 300, 4, 8, {0, 0, 40, 300}},
                  {"deep", 9, 3, 32, {-5, 100, 30, 190}}};
    for (const auto& i : images) ASSERT_TRUE(Layoutbildanhaengen(layout, MakeImage(i.name, i.w, i.h, i.depth), i.frame));
    // The same image placed twice.
    ASSERT_TRUE(Layoutbildanhaengen(layout, MakeImage("bw", 37, 5, 1), Rect{1, 2, 3, 4}));
    layout->Geaendert = true;
    Layoutspeichern(layout, layout->Layoutspec, false, false);
    EXPECT_FALSE(layout->Geaendert);
    EXPECT_TRUE(layout->Dateivorhanden);

    const std::string bytes = FileSandbox::Read(path);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x02\x01\x00\x00\x00", 6));  // 512, frame on, text off
    EXPECT_EQ(bytes.substr(18, 2), std::string("\x04\x00", 2));               // four placed images
    // The first block: frame, name, row length, depth 1, 37 x 5, two palette
    // entries (12 bytes), the end offset.
    const std::size_t b = 20;
    EXPECT_EQ(UInt8(bytes[b + 8]), 2u);
    EXPECT_EQ(bytes.substr(b + 9, 2), "bw");
    EXPECT_EQ(bytes.substr(b + 266, 2), std::string("\x01\x00", 2));
    const std::size_t endAt = b + 272 + 12;
    const UInt32 end = UInt8(bytes[endAt]) | UInt8(bytes[endAt + 1]) << 8 | UInt8(bytes[endAt + 2]) << 16 |
                       UInt32(UInt8(bytes[endAt + 3])) << 24;
    EXPECT_GT(end, endAt + 4);
    EXPECT_EQ(bytes.substr(end + 266, 2), std::string("\x08\x00", 2)) << "the next block follows the rows";

    // Opened anew: a layout with the same placed images in the same order.
    G_origingParameterPtr->Layoutframe = 0;
    G_origingParameterPtr->Layouttextformatting = Textrec{};
    Layoutrec* back = Reopen(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Layoutframe, 1);
    EXPECT_EQ(G_origingParameterPtr->Layouttextformatting.size, 12);
    EXPECT_EQ(G_origingParameterPtr->Layouttextformatting.widthO, 300);
    const auto original = Placed(layout), reread = Placed(back);
    ASSERT_EQ(reread.size(), 4u);
    const char* names[] = {"bw2", "eight2", "deep2", "bw3"};  // the originals still hold the plain names
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Bildrec* a = original[i]->Bild;
        Bildrec* r = reread[i]->Bild;
        EXPECT_EQ(std::memcmp(&original[i]->Rahmen, &reread[i]->Rahmen, sizeof(Rect)), 0);
        EXPECT_EQ(r->Dateispec.name.str(), names[i]);
        EXPECT_EQ(r->Bildbreite, a->Bildbreite);
        EXPECT_EQ(r->Bildhoehe, a->Bildhoehe);
        EXPECT_EQ(PrvGetPixelDepth(r->Bildgworld), PrvGetPixelDepth(a->Bildgworld));
        EXPECT_EQ(Pixels(r), Pixels(a));
        if (a->Bildtiefe <= 8) {
            EXPECT_EQ(r->Bildpalette[1].red, a->Bildpalette[1].red);
            EXPECT_EQ(r->Bildpalette[1].green, a->Bildpalette[1].green);
        }
    }
    // Without the first layout the names are the stored ones, the second
    // copy of "bw" numbered.
    Layoutloeschen(layout->Layoutfenster);
    Layoutloeschen(back->Layoutfenster);
    Layoutrec* alone = Reopen(path);
    ASSERT_NE(alone, nullptr);
    std::vector<std::string> got;
    for (auto* p : Placed(alone)) got.push_back(p->Bild->Dateispec.name.str());
    EXPECT_EQ(got, (std::vector<std::string>{"bw", "eight", "deep", "bw2"}));
}

TEST_F(LayoutDocuments, EmptyBigEndianAndDamagedFiles) {
    const std::string empty = box_.Path("work/empty.layout");
    Layoutrec* layout = NewLayout(empty);
    Layoutspeichern(layout, layout->Layoutspec, false, false);
    EXPECT_EQ(FileSandbox::Read(empty).size(), 20u);
    Layoutrec* back = Reopen(empty);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Placed(back).empty());

    // Big-endian: one 1-bit image of 8 x 2, rows FF and 0F packed as literals.
    std::string be("\x02\x00\x00\x01\x00\x00", 6);
    be += std::string(12, '\0');
    be += std::string("\x00\x01", 2);
    be += std::string("\x00\x01\x00\x02\x00\x03\x00\x0A", 8);  // frame 1, 2, 3, 10
    std::string name(256, '\0');
    name[0] = 1;
    name[1] = 'x';
    be += name;
    be += std::string("\x00\x02\x00\x01\x00\x08\x00\x02", 8);  // row length 2, depth 1, 8 x 2
    be += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00", 12);
    const std::size_t endOffset = be.size() + 4 + 6;
    for (int shift = 24; shift >= 0; shift -= 8) be += char((endOffset >> shift) & 0xFF);
    be += std::string("\x01\xFF\x00\x01\x0F\x00", 6);
    FileSandbox::Write(box_.Path("work/be.layout"), be);
    Layoutrec* bigEndian = Reopen(box_.Path("work/be.layout"));
    ASSERT_NE(bigEndian, nullptr);
    const auto placed = Placed(bigEndian);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->Rahmen.right, 10);
    EXPECT_EQ(placed[0]->Bild->Bildbreite, 8);
    EXPECT_EQ(Pixels(placed[0]->Bild), (std::vector<UInt8>{0xFF, 0x0F}));
    EXPECT_EQ(G_origingParameterPtr->Layoutframe, 1);

    // A foreign file and a cut-off file: nothing opens, or only what was whole.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t layouts;  // new layouts
    } cases[] = {{"foreign.layout", "GIF89a and more", 0}, {"short.layout", be.substr(0, 1), 0},
                 {"cut.layout", be.substr(0, be.size() - 20), 1}};
    for (const auto& c : cases) {
        FileSandbox::Write(box_.Path(std::string("work/") + c.name), c.bytes);
        testing::internal::CaptureStderr();
        Layoutrec* l = Reopen(box_.Path(std::string("work/") + c.name));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(l != nullptr, c.layouts == 1) << c.name;
        if (l) EXPECT_TRUE(Placed(l).empty()) << c.name;
    }
}

// Save As under a name without a short form: the document is written under a
// free short name and renamed; a file of the user's that has the usual short
// name stays as it was.
TEST_F(LayoutDocuments, SaveAsUnderAUnicodeNameLeavesOtherFilesAlone) {
    Layoutrec* layout = NewLayout(box_.Path("work/first.layout"));
    const std::string mine = box_.Path("work/tmp unicode");
    FileSandbox::Write(mine, "the user's own file");
    const std::string target = box_.Path("work/\xE5\x86\x99\xE7\x9C\x9F page.layout");
    pv::ui::driver::AnswerNextFileDialog(target.c_str());
    Layoutspeichern(layout, layout->Layoutspec, true, false);
    EXPECT_EQ(FileSandbox::Read(target).size(), 20u);
    EXPECT_EQ(FileSandbox::Read(mine), "the user's own file");
    // The window shows the whole name, after the save and when the document
    // is opened again, not the stand-in its FSSpec carries.
    auto Titel = [](WindowRef w) {
        CFStringRef t = nullptr;
        char utf8[512] = {};
        if (CopyWindowTitleAsCFString(w, &t) == noErr && t) {
            CFStringGetCString(t, utf8, sizeof utf8, kCFStringEncodingUTF8);
            CFRelease(t);
        }
        return std::string(utf8);
    };
    const std::string name = "\xE5\x86\x99\xE7\x9C\x9F page.layout";
    EXPECT_EQ(Titel(layout->Layoutfenster), name);
    Layoutloeschen(layout->Layoutfenster);
    Layoutrec* wieder = Reopen(target);
    ASSERT_NE(wieder, nullptr);
    EXPECT_EQ(Titel(wieder->Layoutfenster), name);
}

}  // namespace
