// Replacing texts as the IPTC find and replace does, and key lines in image
// comments. The replacement in files is tested with the browser's file
// commands (file_commands_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/FileCommands.h"
#include "browser/IptcReplace.h"
#include "foundation/Alerts.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"

namespace {


TEST(IptcReplaceText, ReplacesEveryOccurrenceOnce) {
    struct Fall {
        const char *text, *suchen, *ersatz, *ergebnis;
        SInt32 anzahl;
    };
    for (const Fall& f : {Fall{"Berlin, Berlin", "Berlin", "Munich", "Munich, Munich", 2},
                          Fall{"x", "x", "ax", "ax", 1},  // the replacement holds the text: no endless loop
                          Fall{"xxx", "x", "xx", "xxxxxx", 3},
                          Fall{"aaaa", "aa", "a", "aa", 2},
                          Fall{"BERLIN berlin", "berlin", "Munich", "BERLIN Munich", 1},
                          Fall{"a-b-c", "-", "", "abc", 2},
                          Fall{"abc", "", "z", "abc", 0},
                          Fall{"", "a", "b", "", 0}}) {
        std::string t = f.text;
        EXPECT_EQ(pv::iptcreplace::Ersetzen(t, f.suchen, f.ersatz), f.anzahl) << f.text;
        EXPECT_EQ(t, f.ergebnis) << f.text;
    }
}

// ---- Key lines in comments

std::string Text(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string("<nil>"); }

TEST(CommentKeys, SettingAndGettingLines) {
    Bildrec bild{};
    Keywordsetzen(&bild, "TITLE", "abc");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: abc");
    Keywordsetzen(&bild, "DESCRIPTION", "first\nsecond");
    Keywordsetzen(&bild, "OWNER", "me");
    Keywordsetzen(&bild, "TITLE", "xyz");
    Keywordsetzenlong(&bild, "COUNT", -5);
    Keywordsetzen(&bild, "EMPTY", "");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: xyz\rOWNER: me\rCOUNT: -5\rDESCRIPTION: first\rsecond");
    EXPECT_EQ(Keywordholen(&bild, "DESCRIPTION"), "first\rsecond");
    EXPECT_EQ(Keywordholen(&bild, "OWNER"), "me");
    EXPECT_EQ(Keywordholen(&bild, "NONE"), "");
    EXPECT_EQ(Keywordsuchen(&bild, "OWNER"), 11);
    EXPECT_EQ(Keywordsuchen(&bild, "owner"), -1);
    Keywordsetzen(&bild, "DESCRIPTION", "new");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: xyz\rOWNER: me\rCOUNT: -5\rDESCRIPTION: new");
    EXPECT_EQ(Stringincommentsuchen(&bild, "COUNT"), 21);
    EXPECT_EQ(Stringincommentsuchen(&bild, "new"), 44);
    EXPECT_EQ(Stringincommentsuchen(&bild, "absent"), -1);
    DisposeHandle(bild.Kommentarhdl);
    bild.Kommentarhdl = nullptr;
    // A key inside a longer key is not that key; a key at the very end
    // without a value is not found; values are cut at 255 bytes.
    Keywordsetzen(&bild, "COOWNER", "other");
    Keywordsetzen(&bild, "LONG", std::string(300, 'v'));
    EXPECT_EQ(Keywordholen(&bild, "OWNER"), "");
    EXPECT_EQ(Keywordholen(&bild, "LONG"), std::string(255, 'v'));
    Kommentarohnecrergaenzen("\rEND:", 5, bild.Kommentarhdl);
    EXPECT_EQ(Keywordsuchen(&bild, "END"), -1);
    EXPECT_EQ(Keywordsuchen(nullptr, "END"), -1);
    DisposeHandle(bild.Kommentarhdl);
    bild.Kommentarhdl = nullptr;
}

}  // namespace
