// The information field selection: the names of the field codes, the code
// found back from a name, the row moves of the drag, and the dialog: adding
// (also twice and by double click), removing, OK and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/InfoFieldSelection.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "support/open_documents.h"
#include "support/settings_state.h"

namespace {

std::string Name(SInt32 code) {
    Str255 t;
    Getinfoseldescription(code, t);
    return t.str();
}

TEST(InfoFieldNames, EveryKindOfCode) {
    Str255 allgemein, iptc, exif;
    PVGetIndString(allgemein, 250, 3);
    PVGetIndString(iptc, 146, 4);
    PVGetIndString(exif, 183, 6);
    EXPECT_EQ(Name(2), allgemein.str());
    ASSERT_GT(iptc.length(), 1);
    ASSERT_EQ(iptc[iptc.length()], ':');
    EXPECT_EQ(Name(103), "IPTC: " + iptc.str().substr(0, std::size_t(iptc.length() - 1)));
    EXPECT_EQ(Name(205), "EXIF: " + exif.str().substr(5));
    for (SInt32 code : {-1, 14, 99, 119, 199, 291, 1000}) EXPECT_EQ(Name(code), "") << code;
    const std::vector<SInt32> alle = pv::effects::Alleinfofeldcodes();
    ASSERT_EQ(alle.size(), 124u);
    for (SInt32 code : alle) EXPECT_FALSE(Name(code).empty()) << code;
    for (SInt32 code : {0, 13, 100, 205, 290}) EXPECT_EQ(pv::effects::Infofeldcodezuname(Str255(Name(code))), code);
    EXPECT_EQ(pv::effects::Infofeldcodezuname(Str255("no such field")), -1);
}

TEST(InfoFieldNames, RowMoves) {
    auto Zeilen = [] { return std::vector<Str255>{Str255("A"), Str255("B"), Str255("C")}; };
    auto Text = [](const std::vector<Str255>& v) {
        std::string t;
        for (const Str255& s : v) t += s.str();
        return t;
    };
    std::vector<Str255> v = Zeilen();
    EXPECT_EQ(pv::effects::Zeileverschieben(v, 0, 2), 1);
    EXPECT_EQ(Text(v), "BAC");
    v = Zeilen();
    EXPECT_EQ(pv::effects::Zeileverschieben(v, 2, 0), 0);
    EXPECT_EQ(Text(v), "CAB");
    v = Zeilen();
    EXPECT_EQ(pv::effects::Zeileverschieben(v, 1, 1), 1);
    EXPECT_EQ(pv::effects::Zeileverschieben(v, 5, 0), 5);
    EXPECT_EQ(Text(v), "ABC");
}

class InfoFieldDialog : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    // The global point of the middle of row `zeile` of list item `item`.
    static Point Zeilenpunkt(DialogRef d, SInt16 item, SInt32 zeile) {
        const Rect r = Itemrechteck(d, item);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p{short(r.top + 16 * zeile + 8), short(r.left + 20)};
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
};

// Clicks select fields of all; Add appends them (a field twice gives two
// rows); a double click adds too; Remove deletes; OK stores the codes in
// order; Cancel leaves the caller's list alone.
TEST_F(InfoFieldDialog, AddRemoveOkAndCancel) {
    Infoselection liste{};
    liste.count = 1;
    liste.codes[0] = 4;
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    // The dialog's place is only known once it is open: the clicks are
    // queued from the observer of the first answer.
    bool gesendet = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (gesendet) return;
        gesendet = true;
        pv::ui::driver::Click(Zeilenpunkt(d, 3, 2));  // "Dimensions"
    });
    pv::ui::driver::AnswerNextModal(3);   // lets the observer queue the click
    pv::ui::driver::AnswerNextModal(5);   // Add
    pv::ui::driver::AnswerNextModal(1);
    Selecttheinformation(liste);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(liste.count, 2) << "codes " << liste.codes[0] << " " << liste.codes[1];
    EXPECT_EQ(liste.codes[0], 4);
    EXPECT_EQ(liste.codes[1], 2);

    Infoselection vorher = liste;
    gesendet = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (gesendet) return;
        gesendet = true;
        pv::ui::driver::Click(Zeilenpunkt(d, 4, 0));
    });
    pv::ui::driver::AnswerNextModal(4);
    pv::ui::driver::AnswerNextModal(6);  // Remove the first chosen row
    pv::ui::driver::AnswerNextModal(2);  // then Cancel
    Selecttheinformation(liste);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(liste.count, vorher.count);
    EXPECT_EQ(liste.codes[0], 4);

    // A double click on the first field adds it; twice gives it twice.
    gesendet = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (gesendet) return;
        gesendet = true;
        const Point p = Zeilenpunkt(d, 3, 0);
        pv::ui::driver::Click(p);
        pv::ui::driver::Click(p);
        pv::ui::driver::Click(Zeilenpunkt(d, 3, 5));
        pv::ui::driver::Click(p);
        pv::ui::driver::Click(p);
    });
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    liste.count = 0;
    Selecttheinformation(liste);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(liste.count, 2);
    EXPECT_EQ(liste.codes[0], 0);
    EXPECT_EQ(liste.codes[1], 0);
}

}  // namespace
