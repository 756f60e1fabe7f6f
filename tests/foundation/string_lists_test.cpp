// The string-resource list: a file's 'STR#' resources offered by id in the
// dialog's popup, the chosen one's strings in the file list; files without
// lists or without resources answered by an alert.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_sandbox.h"
#include "foundation/CommentEditor.h"
#include "foundation/DialogPopups.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

Bytes Liste(const std::vector<std::string>& texte) {
    Bytes b = {UInt8(texte.size() >> 8), UInt8(texte.size())};
    for (const std::string& t : texte) {
        b.push_back(UInt8(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

struct Res {
    SInt16 id;
    const char* name;
    Bytes daten;
    const char* typ = nullptr;  // 'STR#' unless given
};

class StringLists : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        Dateilisteloeschen();
    }
    void TearDown() override {
        Listefensterloeschen();  // the chosen list opened the file-list window
        Dateilisteloeschen();
        G_listerec.Listenart = 0;
        *G_origingParameterPtr = prefs_;
    }
    FSSpec Datei(const std::string& name, const std::vector<Res>& resourcen) {
        const FSSpec d = FileSandbox::Spec(box_.Path("work/" + name));
        FSpCreateResFile(&d, FourCC("PXVN"), FourCC("rsrc"), 0);
        EXPECT_EQ(ResError(), noErr);
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
        EXPECT_NE(fork, kResFileNotOpened);
        UseResFile(fork);
        for (const Res& r : resourcen) {
            Handle h = NewHandle(Size(r.daten.size()));
            if (!r.daten.empty()) std::memcpy(*h, r.daten.data(), r.daten.size());
            AddResource(h, r.typ ? FourCC(*reinterpret_cast<const char(*)[5]>(r.typ)) : FourCC("STR#"), r.id,
                        Str255(r.name));
            EXPECT_EQ(ResError(), noErr);
        }
        UpdateResFile(fork);
        CloseResFile(fork);
        UseResFile(vorher);
        return d;
    }
    // Runs the command; the dialog's popup entries are noted and entry
    // `wahl` chosen before OK (0: Cancel). Answers standard error.
    std::string Zeigen(const FSSpec& datei, SInt16 wahl) {
        eintraege_.clear();
        pv::strlist::detail::ScopedDialogbeobachter beobachter([&](DialogRef d) {
            MenuRef menu = Popupmenuhandleholen(d, 3);
            ASSERT_NE(menu, nullptr);
            for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
                Str255 text;
                GetMenuItemText(menu, i, text);
                eintraege_.emplace_back(text.view());
            }
            ControlRef popup = nullptr;
            ASSERT_EQ(GetDialogItemAsControl(d, 3, &popup), noErr);
            if (wahl > 0) {
                ASSERT_EQ(pv::ui::driver::ChoosePopupItem(popup, wahl), noErr);
            }
            pv::ui::driver::AnswerNextModal(wahl > 0 ? 1 : 2);
        });
        testing::internal::CaptureStderr();
        Strresourceinlisteoeffnen(datei);
        return testing::internal::GetCapturedStderr();
    }
    std::string Dateiliste() {
        Handle h = Listealshdlholen();
        if (!h) return "<nil>";
        std::string s(*h, std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s.substr(s.find('\r') + 1);
    }

    FileSandbox box_;
    Parameterrec prefs_;
    std::vector<std::string> eintraege_;
};

TEST_F(StringLists, ChosenListGoesIntoTheFileList) {
    const FSSpec datei = Datei("Strings.rsrc", {{300, "", Liste({"third", "Caf\x8E"})},
                                                {128, "Errors", Liste({"one", "two"})},
                                                {200, "", Liste({})}});
    Zeigen(datei, 3);
    EXPECT_EQ(eintraege_, (std::vector<std::string>{"128 - Errors", "200", "300"}));
    EXPECT_EQ(G_listerec.Listenart, 1);
    EXPECT_EQ(Dateiliste(), "1\tthird\t\t\t\t\t\t\r2\tCaf\xC3\xA9\t\t\t\t\t\t\r");
    const std::string titel(G_listerec.Listentitel.view());
    EXPECT_EQ(titel.rfind("\"STR#\" resource 300 of ", 0), 0u) << titel;
    EXPECT_NE(titel.find("Strings.rsrc"), std::string::npos) << titel;

    Zeigen(datei, 2);  // an empty list
    EXPECT_EQ(Dateilisteanzahl(), 0);
    Zeigen(datei, 1);
    EXPECT_EQ(Dateilisteanzahl(), 2);

    // Cancel changes nothing.
    Zeigen(datei, 0);
    EXPECT_EQ(Dateilisteanzahl(), 2);
}

// The list's title names the file by its whole name, in any script, not by
// the stand-in name its FSSpec holds.
TEST_F(StringLists, TitleNamesTheFileWhole) {
    const std::string name = "\xE6\x96\x87\xE5\xAD\x97\xE5\x88\x97 strings.rsrc";
    const FSSpec datei = Datei(name, {{128, "", Liste({"one"})}});
    ASSERT_NE(datei.name.str(), name);
    Zeigen(datei, 1);
    const std::string titel(G_listerec.Listentitel.view());
    EXPECT_NE(titel.find(name), std::string::npos) << titel;
    EXPECT_EQ(titel.find('#', 7), std::string::npos) << titel;  // after "STR#"
    EXPECT_EQ(titel.rfind("\"STR#\" resource 128 of ", 0), 0u) << titel;
}

TEST_F(StringLists, FilesWithoutListsAreReported) {
    const FSSpec ohne = Datei("None.rsrc", {{128, "", {'t', 'e', 'x', 't'}, "TEXT"}});
    std::string fehler = Zeigen(ohne, 1);
    EXPECT_TRUE(eintraege_.empty());
    EXPECT_NE(fehler.find("holds no string lists"), std::string::npos) << fehler;

    FileSandbox::Write(box_.Path("work/plain.txt"), "text");
    fehler = Zeigen(FileSandbox::Spec(box_.Path("work/plain.txt")), 1);
    EXPECT_TRUE(eintraege_.empty());
    EXPECT_NE(fehler.find("plain.txt"), std::string::npos) << fehler;
    EXPECT_EQ(Dateilisteanzahl(), 0);
}

// The strings are read by the list's count, and never past its end.
TEST_F(StringLists, ListDataReadWithinItsBytes) {
    struct Fall {
        Bytes daten;
        std::vector<std::string> texte;
    };
    const Fall faelle[] = {
        {Liste({"a", "bc"}), {"a", "bc"}},
        {{0, 3, 1, 'a', 5, 'b'}, {"a"}},  // the second string runs past the end
        {{0, 1}, {}},
        {{0}, {}},
        {{}, {}},
        {{0, 1, 0}, {""}},
    };
    for (const Fall& f : faelle) {
        std::vector<std::string> texte;
        for (const Str255& s : pv::strlist::Stringliste(f.daten)) texte.emplace_back(s.view());
        EXPECT_EQ(texte, f.texte);
    }
}

}  // namespace
