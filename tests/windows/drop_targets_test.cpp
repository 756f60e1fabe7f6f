// Drops on the batch window (a folder or a file sets the source or the
// target folder, by the area under the pointer) and on the image-info
// palette (text goes into its field), scripted with the headless driver.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "batch/BatchFolderDrops.h"
#include "batch/BatchLists.h"
#include "records/BatchRecords.h"
#include "bridges/PrvTextFields.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextObjects.h"
#include "bridges/PrvGWorld.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "windows/DragHandlers.h"
#include "windows/InfoPaletteDrags.h"

namespace {

// One folder a drop set in the batch window: the record, whether it is the
// source folder (1) or the destination (0), and the folder as
// "volume,parent,name".
struct Call {
    const void* record = nullptr;
    SInt32 number = 0;
    std::string text;
};
using pv::ui::drag::ForeignFlavor;
using pv::ui::drag::ForeignItem;

void Put16(std::vector<UInt8>& out, UInt16 v) {
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

// A dialog of five user items; item 2 and item 5 are the folder areas.
DialogRef Batchdialog(const Rect& bounds) {
    const Rect items[5] = {{10, 10, 30, 200}, {40, 10, 200, 200}, {10, 220, 30, 400},
                           {210, 10, 230, 200}, {40, 220, 200, 400}};
    std::vector<UInt8> d;
    Put16(d, 4);
    for (const Rect& r : items) {
        for (int i = 0; i < 4; ++i) d.push_back(0);
        Put16(d, UInt16(r.top));
        Put16(d, UInt16(r.left));
        Put16(d, UInt16(r.bottom));
        Put16(d, UInt16(r.right));
        d.push_back(0);  // user item
        d.push_back(0);
    }
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    DialogRef dialog =
        NewDialog(nullptr, &bounds, Str255("Batch"), true, documentProc, kFirstWindowOfClass, false, 0, h);
    DisposeHandle(h);
    return dialog;
}

// The 80-byte 'hfs ' record of an item: type, creator, Finder flags, spec.
std::vector<UInt8> Hfsrecord(const std::string& path, bool folder) {
    FSSpec spec;
    EXPECT_EQ(pv::files::PathToSpec(path, spec), noErr) << path;
    std::vector<UInt8> d(80, 0);
    const OSType type = folder ? FourCC("fold") : FourCC("JPEG");
    const OSType creator = folder ? FourCC("MACS") : FourCC("PXVN");
    std::memcpy(d.data(), &type, 4);
    std::memcpy(d.data() + 4, &creator, 4);
    std::memcpy(d.data() + 10, &spec.vRefNum, 2);
    std::memcpy(d.data() + 12, &spec.parID, 4);
    d[16] = UInt8(spec.name.length());
    std::memcpy(d.data() + 17, spec.name.view().data(), spec.name.length());
    return d;
}

std::string Fileurl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string u = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            u.push_back(char(c));
        } else {
            u.push_back('%');
            u.push_back(hex[c >> 4]);
            u.push_back(hex[c & 15]);
        }
    }
    return u;
}

// The folder a drop handed to Mffoldersetzen, as "volume,parent id,name".
std::string Ordnertext(const std::string& path) {
    FSSpec spec;
    EXPECT_EQ(pv::files::PathToSpec(path, spec), noErr);
    return std::to_string(spec.vRefNum) + "," + std::to_string(spec.parID) + "," + spec.name.str();
}

class BatchFolderDrops : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        pv::alerts::AnswerAlertsWith(0);
        const Rect quelle{100, 40, 300, 300};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &quelle, &sender_), noErr);
        ShowWindow(sender_);
        mf_ = std::make_unique<Mfrec>();
        mf_->Dialog = Batchdialog(Rect{100, 400, 340, 820});
        ASSERT_NE(mf_->Dialog, nullptr);
        window_ = GetDialogWindow(mf_->Dialog);
        Folddragroutineninstallieren(mf_.get(), window_, mf_.get());
        folder_ = dir_.String() + "/Ordner mit einem recht langen Namen über 31 Zeichen ✓";
        other_ = dir_.String() + "/zweiter";
        std::filesystem::create_directories(folder_);
        std::filesystem::create_directories(other_);
        file_ = folder_ + "/bild.jpg";
        std::ofstream(file_) << "x";
    }
    void TearDown() override {
        if (mf_->Dialog) {
            Folderdragroutinenentfernen(mf_.get(), window_);
            EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(window_), 0);
            EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(window_), 0);
            DisposeDialog(mf_->Dialog);
        }
        pv::ui::driver::Reset();
    }
    // Global point of a local point of the batch window.
    Point Global(short h, short v) const {
        Rect r{};
        GetWindowBounds(window_, kWindowContentRgn, &r);
        return Point{SInt16(r.top + v), SInt16(r.left + h)};
    }
    // Drags items out of the sender window along the path; returns the
    // Mffoldersetzen calls it caused.
    std::vector<Call> Drag(const std::vector<std::vector<std::pair<FlavorType, std::vector<UInt8>>>>& items,
                           std::initializer_list<Point> path) {
        std::vector<Call> calls;
        pv::batch::SetFolderSetObserverForTesting([&](Mfrec* mf, const FSSpec& o, bool quelle) {
            calls.push_back(Call{mf, quelle ? 1 : 0,
                                 std::to_string(o.vRefNum) + "," + std::to_string(o.parID) + "," + o.name.str()});
        });
        DragRef drag = nullptr;
        EXPECT_EQ(NewDrag(&drag), noErr);
        DragItemRef ref = 0;
        for (const auto& item : items) {
            ++ref;
            for (const auto& [type, data] : item)
                EXPECT_EQ(AddDragItemFlavor(drag, ref, type, data.data(), Size(data.size()), 0), noErr);
        }
        const Point start{150, 100};
        pv::ui::driver::MouseDown(start);
        EventRecord e{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &e));
        for (const Point& p : path) pv::ui::driver::MoveMouse(p);
        pv::ui::driver::MouseUp(*(path.end() - 1));
        TrackDrag(drag, &e, nullptr);
        DisposeDrag(drag);
        pv::batch::SetFolderSetObserverForTesting(nullptr);
        return calls;
    }
    pvtest::TempDir dir_{"pv-batchdrop"};
    std::string folder_, other_, file_;
    WindowRef sender_ = nullptr, window_ = nullptr;
    std::unique_ptr<Mfrec> mf_;
};

TEST_F(BatchFolderDrops, TheAreaUnderThePointerChoosesSourceOrTarget) {
    const auto ordner = Hfsrecord(folder_, true);
    struct Case {
        const char* what;
        std::vector<std::pair<FlavorType, std::vector<UInt8>>> item;
        std::vector<Point> path;
        int quelle;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"folder on the source area", {{FourCC("hfs "), ordner}}, {Global(100, 100)}, 1, Ordnertext(folder_)},
        {"folder on the target area", {{FourCC("hfs "), ordner}}, {Global(300, 100)}, 0, Ordnertext(folder_)},
        {"file on the source area: its folder", {{FourCC("hfs "), Hfsrecord(file_, false)}}, {Global(100, 100)},
         1, Ordnertext(folder_)},
        {"source area, then the target area", {{FourCC("hfs "), ordner}}, {Global(100, 100), Global(300, 100)}, 0,
         Ordnertext(folder_)},
        {"source area, then off both areas", {{FourCC("hfs "), ordner}}, {Global(100, 100), Global(210, 215)}, 0,
         Ordnertext(folder_)},
        {"a file manager's folder URL", {{FourCC("furl"), {}}}, {Global(100, 100)}, 1, Ordnertext(folder_)},
    };
    for (Case c : cases) {
        if (c.item[0].first == FourCC("furl")) {
            const std::string u = Fileurl(folder_);
            c.item[0].second.assign(u.begin(), u.end());
        }
        std::vector<std::vector<std::pair<FlavorType, std::vector<UInt8>>>> items = {c.item};
        std::vector<Call> calls;
        if (c.path.size() == 1)
            calls = Drag(items, {c.path[0]});
        else
            calls = Drag(items, {c.path[0], c.path[1]});
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].record, mf_.get()) << c.what;
        EXPECT_EQ(calls[0].number, c.quelle) << c.what;
        EXPECT_EQ(calls[0].text, c.want) << c.what;
        EXPECT_FALSE(pv::ui::drag::HiliteShown(window_)) << c.what;
        EXPECT_EQ(mf_->Folderdragangenommen, 0) << c.what;
    }
}

TEST_F(BatchFolderDrops, OnlyTheFirstItemCountsAndTextChangesNothing) {
    // Three folders on the target area: the first one is taken.
    const auto calls = Drag({{{FourCC("hfs "), Hfsrecord(folder_, true)}},
                             {{FourCC("hfs "), Hfsrecord(other_, true)}},
                             {{FourCC("hfs "), Hfsrecord(other_, true)}}},
                            {Global(300, 100)});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, Ordnertext(folder_));
    EXPECT_EQ(calls[0].number, 0);
    // Text only: not highlighted, nothing set.
    const std::string text = "/tmp";
    EXPECT_TRUE(Drag({{{FourCC("TEXT"), std::vector<UInt8>(text.begin(), text.end())}}},
                     {Global(100, 100)})
                    .empty());
    EXPECT_EQ(mf_->Quellhiliteaktiv, 0);
    // A short or missing record, a foreign URL of no local file: nothing.
    EXPECT_TRUE(Drag({{{FourCC("hfs "), std::vector<UInt8>(40, 0)}}}, {Global(100, 100)}).empty());
    const std::string fremd = "http://example.org/a";
    EXPECT_TRUE(Drag({{{FourCC("furl"), std::vector<UInt8>(fremd.begin(), fremd.end())}}}, {Global(100, 100)})
                    .empty());
}

TEST_F(BatchFolderDrops, AFileFromAFileManagerSetsTheFolderThatHoldsIt) {
    // A drop from another program (no sender window here): the area under
    // the pointer decides.
    std::vector<std::pair<bool, std::string>> gesetzt;
    pv::batch::SetFolderSetObserverForTesting([&](Mfrec*, const FSSpec& o, bool quelle) {
        gesetzt.emplace_back(quelle,
                             std::to_string(o.vRefNum) + "," + std::to_string(o.parID) + "," + o.name.str());
    });
    const std::string u = Fileurl(file_);
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Global(100, 100),
                                                 {ForeignItem{ForeignFlavor{FourCC("furl"), {u.begin(), u.end()}}}}));
    pv::batch::SetFolderSetObserverForTesting(nullptr);
    ASSERT_EQ(gesetzt.size(), 1u);
    EXPECT_TRUE(gesetzt.front().first);
    EXPECT_EQ(gesetzt.front().second, Ordnertext(folder_));
}

// The image-info palette: a window with the palette's scrolling text field.
class InfoTextDrops : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        pv::ui::SetSleepDisabled(true);
        PrvInitTextension();
        const Rect quelle{100, 40, 300, 300}, palette{100, 400, 300, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &quelle, &sender_), noErr);
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &palette, &palette_), noErr);
        ShowWindow(sender_);
        ShowWindow(palette_);
        Initbildptr(bild_);
        ASSERT_NE(bild_, nullptr);
        bild_->Bildinfofenster = palette_;
    }
    void TearDown() override {
        Textdragroutinenentfernen(bild_);
        EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(palette_), 0);
        EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(palette_), 0);
        if (bild_->Bildinfotxnobjekt) TXNDeleteObject(bild_->Bildinfotxnobjekt);
        Disposebildptr(bild_);
        PrvTerminateTextension();
        pv::ui::driver::Reset();
    }
    void Feld(bool readOnly, const std::u16string& text) {
        const Rect r{10, 10, 190, 280};
        TXNFrameID frame = 0;
        PrvTXNNewScrollingObject(bild_->Bildinfotxnobjekt, frame, palette_, r, r, 12, 0, false);
        ASSERT_NE(bild_->Bildinfotxnobjekt, nullptr);
        ASSERT_EQ(TXNSetData(bild_->Bildinfotxnobjekt, kTXNUnicodeTextData, text.data(), text.size() * 2, 0,
                             kTXNEndOffset),
                  noErr);
        if (readOnly) {
            const TXNControlTag tag = kTXNIOPrivilegesTag;
            const TXNControlData on{1};
            TXNSetTXNObjectControls(bild_->Bildinfotxnobjekt, false, 1, &tag, &on);
        }
        Textdragroutineninstallieren(bild_, bild_);
    }
    std::u16string Text() const {
        Handle h = nullptr;
        TXNGetDataEncoded(bild_->Bildinfotxnobjekt, 0, kTXNEndOffset, &h, kTXNUnicodeTextData);
        if (!h) return u"<none>";
        std::u16string s(std::size_t(GetHandleSize(h) / 2), u'\0');
        std::memcpy(s.data(), *h, s.size() * 2);
        DisposeHandle(h);
        return s;
    }
    Point Global(short h, short v) const {
        Rect r{};
        GetWindowBounds(palette_, kWindowContentRgn, &r);
        return Point{SInt16(r.top + v), SInt16(r.left + h)};
    }
    // Drags one item from the sender window along the path; whether the
    // palette's highlight was on when the drop arrived.
    void Drag(const std::vector<std::pair<FlavorType, std::vector<UInt8>>>& item, std::initializer_list<Point> path) {
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        for (const auto& [type, data] : item)
            ASSERT_EQ(AddDragItemFlavor(drag, 1, type, data.data(), Size(data.size()), 0), noErr);
        pv::ui::driver::MouseDown(Point{150, 100});
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        for (const Point& p : path) pv::ui::driver::MoveMouse(p);
        pv::ui::driver::MouseUp(*(path.end() - 1));
        TrackDrag(drag, &e, nullptr);
        DisposeDrag(drag);
    }
    static std::vector<UInt8> Utxt(const std::u16string& s) {
        std::vector<UInt8> d(s.size() * 2);
        std::memcpy(d.data(), s.data(), d.size());
        return d;
    }
    WindowRef sender_ = nullptr, palette_ = nullptr;
    Bildrec* bild_ = nullptr;
};

TEST_F(InfoTextDrops, DroppedTextReplacesTheSelectionOfAnEditableField) {
    Feld(false, u"Titel: alt");
    TXNSetSelection(bild_->Bildinfotxnobjekt, 7, 10);
    // Unicode text is preferred over its Mac Roman form.
    const std::u16string neu = u"Grüße aus 東京 🌸";
    const std::string roman = "Gr??e";
    Drag({{FourCC("utxt"), Utxt(neu)}, {FourCC("TEXT"), std::vector<UInt8>(roman.begin(), roman.end())}},
         {Global(100, 100)});
    EXPECT_EQ(Text(), u"Titel: " + neu);
    // Mac Roman text alone is converted; it goes in at the caret.
    const std::string mac = "caf\x8E";  // "café"
    Drag({{FourCC("TEXT"), std::vector<UInt8>(mac.begin(), mac.end())}}, {Global(100, 100)});
    EXPECT_EQ(Text(), u"Titel: " + neu + u"café");
    // A long text arrives whole.
    std::u16string lang;
    for (int i = 0; i < 20000; ++i) lang += char16_t(u'a' + i % 26);
    TXNSelectAll(bild_->Bildinfotxnobjekt);
    Drag({{FourCC("utxt"), Utxt(lang)}}, {Global(100, 100)});
    EXPECT_EQ(Text(), lang);
    EXPECT_EQ(L_dragattributes & kDragHasLeftSenderWindow, UInt32(kDragHasLeftSenderWindow));
    EXPECT_FALSE(pv::ui::drag::HiliteShown(palette_));
    EXPECT_FALSE(bild_->Dragannehmbar);
}

TEST_F(InfoTextDrops, TextLetGoBesideTheSelectionGoesInThereAndKeepsIt) {
    // Two lines; the first word of the first line selected, the drop let go
    // at the start of the second line: the selected word stays.
    Feld(false, u"Titel alt\rzweite Zeile");
    TXNSetSelection(bild_->Bildinfotxnobjekt, 0, 5);
    const Rect v = pv::ui::detail::TextObjectFrame(bild_->Bildinfotxnobjekt);
    TXNOffset zweite = 0;
    // A point left of the second line's first letter.
    short y = v.top;
    for (; y < v.bottom; ++y)
        if (pv::ui::detail::TextObjectOffsetAt(bild_->Bildinfotxnobjekt, Global(short(v.left + 1), y), zweite) &&
            zweite >= 10)
            break;
    ASSERT_EQ(zweite, 10u);
    Drag({{FourCC("utxt"), Utxt(u"neu ")}}, {Global(short(v.left + 1), short(y + 2))});
    EXPECT_EQ(Text(), u"Titel alt\rneu zweite Zeile");
}

TEST_F(InfoTextDrops, OtherFlavoursAndReadOnlyFieldsTakeNothing) {
    Feld(true, u"fest");
    Drag({{FourCC("utxt"), Utxt(u"neu")}}, {Global(100, 100)});
    EXPECT_EQ(Text(), u"fest");
    TXNDeleteObject(bild_->Bildinfotxnobjekt);
    bild_->Bildinfotxnobjekt = nullptr;
    Textdragroutinenentfernen(bild_);
    Feld(false, u"frei");
    const std::string url = "file:///tmp/a.jpg";
    Drag({{FourCC("furl"), std::vector<UInt8>(url.begin(), url.end())}, {FourCC("PICT"), {0, 1, 2}}},
         {Global(100, 100)});
    EXPECT_EQ(Text(), u"frei");
    // Odd-length Unicode data is not text; the item's Mac Roman form is used.
    Drag({{FourCC("utxt"), {0x41, 0, 0x42}}, {FourCC("TEXT"), {'Z'}}}, {Global(100, 100)});
    EXPECT_EQ(Text(), u"freiZ");
}

// The highlight, message by message: on over the palette once the drag has
// left its sender, off over the rightmost 7 pixels and on leaving.
TEST_F(InfoTextDrops, TheHighlightSparesTheRightEdgeAndWaitsForTheSenderToBeLeft) {
    Feld(false, u"");
    Rect port{};
    GetWindowPortBounds(palette_, &port);
    // A text drag that comes from another program.
    pv::ui::drag::DeliverForeignDrop(Global(20, 20), {ForeignItem{ForeignFlavor{FourCC("utxt"), Utxt(u"x")}}});
    EXPECT_EQ(Text(), u"x");
    // A drag starting inside the palette itself shows no highlight while it
    // has not left the palette; dropped there, the text still goes in.
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const auto data = Utxt(u"y");
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("utxt"), data.data(), 2, 0), noErr);
    pv::ui::driver::MouseDown(Global(50, 50));
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    pv::ui::driver::MoveMouse(Global(60, 60));
    pv::ui::driver::MouseUp(Global(70, 60));
    TrackDrag(drag, &e, nullptr);
    DisposeDrag(drag);
    EXPECT_FALSE(bild_->Draghiliteaktiv);
    EXPECT_EQ(Text(), u"xy");
    // From the other window: over the area the highlight is on at the drop;
    // over the right edge it is off.
    for (const auto& [h, on] : {std::pair<short, bool>{SInt16(port.right - 20), true},
                                std::pair<short, bool>{SInt16(port.right - 3), false}}) {
        Drag({{FourCC("utxt"), Utxt(u"z")}}, {Global(100, 100), Global(h, 100)});
        EXPECT_EQ(bild_->Draghiliteaktiv, on) << h;
        EXPECT_FALSE(pv::ui::drag::HiliteShown(palette_)) << h;
    }
}

// Closing an image takes its info palette's drop handlers away with the
// palette, which goes before the record.
TEST(InfoTextDropsClose, ClosingTheImageRemovesThePaletteHandlers) {
    pv::ui::driver::Reset();
    pv::ui::SetScreenSize(1440, 900);
    pv::alerts::AnswerAlertsWith(0);
    const Parameterrec saved = *G_origingParameterPtr;
    G_origingParameterPtr->Editshowpicturetools = 0;
    G_origingParameterPtr->Displayusecolormatching = 0;
    G_origingParameterPtr->Undomode = 0;
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = b->Bildhoehe = 40;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Dateispec.name = Str63("info.png");
    ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, 40, 40, 32, nullptr), 0);
    ASSERT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    ASSERT_NE(b, nullptr);
    const Rect r{100, 600, 300, 800};
    WindowRef palette = nullptr;
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowStandardFloatingAttributes, &r, &palette), noErr);
    b->Bildinfofenster = palette;
    Textdragroutineninstallieren(b, b);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(palette), 1);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(palette), 1);
    bool refused = true;
    Fenster_loeschen(b, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(palette), 0);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(palette), 0);
    *G_origingParameterPtr = saved;
    pv::ui::driver::Reset();
}

}  // namespace
