// Comments of GIF files: replacing the comments in front of the first image
// of a file (byte for byte, with the file's type, creator and sidecar kept),
// refusing files that are no GIF or are damaged, and collecting the leading
// comments from data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/core/CoreWriters.h"
#include "gif_test_files.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtest::gif::Datei;

const std::vector<pvtest::gif::Farbe> kFarben = {{1, 2, 3}, {4, 5, 6}};

Bytes Lesen(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Schreiben(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Handle Text(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

// The comment extension the writer makes of a short text (a line feed after
// each carriage return).
Bytes Kommentarblock(const std::string& text) {
    std::string mit;
    for (char c : text) {
        mit += c;
        if (c == '\r') mit += '\n';
    }
    Bytes b(mit.size() + 4);
    b[0] = 0x21;
    b[1] = 0xFE;
    b[2] = UInt8(mit.size());
    std::memcpy(b.data() + 3, mit.data(), mit.size());
    return b;
}

class GifComments : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        ordner = tempDir_.Path();
        G_messagenormal = false;
        G_messagestr.clear();
    }
    void TearDown() override {
        G_messagenormal = true;
    }
    FSSpec Spec(const fs::path& p) {
        FSSpec spec;
        pv::files::PathToSpec(p.string(), spec);
        return spec;
    }
    OSErr Einfuegen(const fs::path& p, const std::string& text, bool nil = false) {
        Handle h = nil ? nullptr : Text(text);
        const OSErr err = Kommentaringifeinfuegen(Spec(p), h);
        if (h) DisposeHandle(h);
        return err;
    }
    pvtest::TempDir tempDir_{"pv-gifcomment"};
    fs::path ordner;
};

// The leading comments go, the new one stands right before the first image;
// other extensions keep their place, later comments stay; the file has
// exactly the new length.
TEST_F(GifComments, ReplacesTheLeadingComments) {
    const Bytes kopf = Datei("GIF89a", 2, 2, kFarben).b;
    Datei vorn("GIF89a", 2, 2, kFarben);
    vorn.Kommentar({"old one, rather long", " in two parts"}).Steuerung(2, true, 1, 10).Kommentar({"old two"});
    Datei bild("", 0, 0, {});
    bild.b.clear();
    bild.Bild(0, 0, 2, 2, {0, 1, 1, 0}, 2).Kommentar({"after"});
    const Bytes rest = bild.Ende();
    Bytes datei = vorn.b;
    datei.insert(datei.end(), rest.begin(), rest.end());
    Bytes steuerung = Datei("", 0, 0, {}).Steuerung(2, true, 1, 10).b;
    steuerung.erase(steuerung.begin(), steuerung.begin() + 7);  // without the empty header

    struct Fall {
        const char* name;
        std::string text;
        bool nil;
        Bytes eingefuegt;
    };
    const std::vector<Fall> faelle = {
        {"new comment", "new\rtext", false, Kommentarblock("new\rtext")},
        {"empty handle", "", false, {}},
        {"no handle", "", true, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path p = ordner / "a.gif";
        Schreiben(p, datei);
        ASSERT_EQ(Einfuegen(p, f.text, f.nil), noErr);
        Bytes erwartet = kopf;
        erwartet.insert(erwartet.end(), steuerung.begin(), steuerung.end());
        erwartet.insert(erwartet.end(), f.eingefuegt.begin(), f.eingefuegt.end());
        erwartet.insert(erwartet.end(), rest.begin(), rest.end());
        EXPECT_EQ(Lesen(p), erwartet);
        EXPECT_FALSE(fs::exists(pv::files::SidecarPath(p.string())));
    }
    EXPECT_EQ(G_messagestr.str(), "");
}

// What the comment collector finds in the rewritten file: the new text,
// line feeds left out, and nothing of the comments after the first image.
TEST_F(GifComments, RewrittenCommentReadsBack) {
    const fs::path p = ordner / "b.gif";
    Datei d("GIF87a", 2, 2, kFarben);
    Schreiben(p, d.Kommentar({"x"}).Bild(0, 0, 2, 2, {0, 1, 1, 0}, 2).Kommentar({"y"}).Ende());
    const std::string lang = "line one\rline two " + std::string(600, 'z');
    ASSERT_EQ(Einfuegen(p, lang), noErr);
    const Bytes b = Lesen(p);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    ASSERT_TRUE(Isteseingif(bild, b.data(), SInt32(b.size())));
    ASSERT_NE(bild->Kommentarhdl, nullptr);
    EXPECT_EQ(std::string(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl))), lang);
    Fensterinhaltloeschen(bild);
}

// The safe rewrite keeps the file's type and creator and its sidecar.
TEST_F(GifComments, KeepsTypeCreatorAndSidecar) {
    const fs::path p = ordner / "c.gif";
    Schreiben(p, Datei("GIF89a", 2, 2, kFarben).Kommentar({"old"}).Bild(0, 0, 2, 2, {0, 1, 1, 0}, 2).Ende());
    FSSpec spec = Spec(p);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdType = FourCC("GIFx");
    info.fdCreator = FourCC("ABCD");
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    ASSERT_EQ(pv::files::WriteFinderComment(p.string(), "finder note"), noErr);
    ASSERT_TRUE(fs::exists(pv::files::SidecarPath(p.string())));

    ASSERT_EQ(Einfuegen(p, "new"), noErr);
    FInfo nachher;
    ASSERT_EQ(FSpGetFInfo(&spec, &nachher), noErr);
    EXPECT_EQ(nachher.fdType, FourCC("GIFx"));
    EXPECT_EQ(nachher.fdCreator, FourCC("ABCD"));
    std::string notiz;
    ASSERT_EQ(pv::files::ReadFinderComment(p.string(), notiz), noErr);
    EXPECT_EQ(notiz, "finder note");
    // No temporary files are left in the folder.
    int dateien = 0;
    for (const auto& e : fs::directory_iterator(ordner)) dateien += e.is_regular_file();
    EXPECT_EQ(dateien, 2);
}

// Files that are no GIF, whose leading blocks run past their end, that are
// missing or locked are left as they are.
TEST_F(GifComments, LeavesOtherFilesUnchanged) {
    const Bytes gut = Datei("GIF89a", 2, 2, kFarben).Kommentar({"old"}).Bild(0, 0, 2, 2, {0, 1, 1, 0}, 2).Ende();
    struct Fall {
        const char* name;
        Bytes datei;
        OSErr status;
    };
    Bytes png = gut;
    std::memcpy(png.data(), "\x89PNG\r\n", 6);
    const std::vector<Fall> faelle = {
        {"not a GIF", png, paramErr},
        {"comment cut", Bytes(gut.begin(), gut.begin() + 23), paramErr},
        {"table cut", Bytes(gut.begin(), gut.begin() + 15), paramErr},
        {"too short", Bytes(gut.begin(), gut.begin() + 8), paramErr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path p = ordner / "d.gif";
        Schreiben(p, f.datei);
        EXPECT_EQ(Einfuegen(p, "new"), f.status);
        EXPECT_EQ(Lesen(p), f.datei);
    }
    EXPECT_EQ(Einfuegen(ordner / "missing.gif", "new"), memFullErr);

    const fs::path p = ordner / "locked.gif";
    Schreiben(p, gut);
    FSSpec spec = Spec(p);
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    EXPECT_EQ(Einfuegen(p, "new"), fLckdErr);
    EXPECT_EQ(Lesen(p), gut);
    FSpRstFLock(&spec);
}

TEST_F(GifComments, CollectsLeadingComments) {
    Datei d("JIF99a", 2, 2, kFarben);
    d.Kommentar({"a\nb", "c"}).Schleife(0).Kommentar({"\nd"});
    const Bytes gut = d.Bild(0, 0, 2, 2, {0, 1, 1, 0}, 2).Kommentar({"later"}).Ende();
    struct Fall {
        const char* name;
        Bytes daten;
        bool gif;
        std::string kommentar;
    };
    Bytes gif88 = gut;
    gif88[0] = 'G';
    gif88[4] = '8';
    const std::vector<Fall> faelle = {
        {"whole file", gut, true, "abcd"},
        {"cut in the loop extension", Bytes(gut.begin(), gut.begin() + 44), true, "abc"},
        {"cut in the second comment's text", Bytes(gut.begin(), gut.begin() + 51), true, "abc"},
        {"cut behind its last byte", Bytes(gut.begin(), gut.begin() + 52), true, "abcd"},
        {"cut in the screen descriptor", Bytes(gut.begin(), gut.begin() + 9), true, ""},
        {"other signature", gif88, false, ""},
        {"five bytes", Bytes(gut.begin(), gut.begin() + 5), false, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        EXPECT_EQ(Isteseingif(bild, f.daten.data(), SInt32(f.daten.size())), f.gif);
        const std::string kommentar =
            bild->Kommentarhdl ? std::string(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl))) : "";
        EXPECT_EQ(kommentar, f.kommentar);
        Fensterinhaltloeschen(bild);
    }
}

}  // namespace
