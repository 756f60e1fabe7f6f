// Finder comments of files (read and set as UTF-8, kept in the file's
// sidecar as Mac Roman), their C entry points, and the POSIX path of a
// file's parent folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "fileio/FinderComments.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/files/AppleDouble.h"

namespace {

using pvtest::FileSandbox;

class FinderComments : public ::testing::Test {
protected:
    void SetUp() override { FileSandbox::Mkdir(box_.Path("work")); }
    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }
    FSSpec Datei(const std::string& name, const std::string& kommentar = {}) {
        FileSandbox::Write(Pfad(name), "data");
        if (!kommentar.empty()) {
            EXPECT_EQ(pv::files::WriteFinderComment(Pfad(name), kommentar), noErr);
        }
        return FileSandbox::Spec(Pfad(name));
    }
    // DTCommentHolen into a buffer of `kapazitaet` bytes followed by guard
    // bytes that must stay untouched.
    std::string Holen(const FSSpec& spec, SInt32 kapazitaet, const Str255& name, SInt32& laenge) {
        std::vector<char> puffer(std::size_t(kapazitaet) + 8, '#');
        laenge = -1;
        EXPECT_EQ(DTCommentHolen(spec.vRefNum, spec.parID, name, puffer.data(), laenge, kapazitaet), 0);
        for (std::size_t i = std::size_t(kapazitaet); i < puffer.size(); ++i) EXPECT_EQ(puffer[i], '#') << i;
        if (kapazitaet <= 0) return {};
        EXPECT_EQ(puffer[std::size_t(laenge)], '\0');
        return std::string(puffer.data(), std::size_t(laenge));
    }
    static std::string Text(CFStringRef s) {
        if (!s) return "(nil)";
        char puffer[2048];
        const bool ok = CFStringGetCString(s, puffer, sizeof puffer, kCFStringEncodingUTF8);
        CFRelease(s);
        return ok ? puffer : "(unconvertible)";
    }

    FileSandbox box_;
};

TEST_F(FinderComments, ReadingGivesUtf8WithinTheBuffer) {
    // "Grüße" in Mac Roman: u-umlaut 0x9F, sharp s 0xA7; 7 bytes in UTF-8.
    const std::string macroman = "Gr\x9F\xA7" "e";
    struct Fall {
        const char* was;
        std::string kommentar;  // as stored (Mac Roman); empty: none
        SInt32 kapazitaet;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {"no comment", "", 64, ""},
        {"a comment", macroman, 64, "Gr\xC3\xBC\xC3\x9F" "e"},
        {"exactly fitting with its NUL", macroman, 8, "Gr\xC3\xBC\xC3\x9F" "e"},
        {"cut before a character that does not fit", macroman, 5, "Gr\xC3\xBC"},
        {"room for the NUL only", macroman, 1, ""},
        {"no buffer at all", macroman, 0, ""},
    };
    for (const Fall& f : faelle) {
        const FSSpec spec = Datei("photo.jpg", f.kommentar);
        if (f.kommentar.empty()) {
            ASSERT_EQ(pv::files::WriteFinderComment(Pfad("photo.jpg"), ""), noErr);
        }
        SInt32 laenge = -1;
        EXPECT_EQ(Holen(spec, f.kapazitaet, Str255(spec.name), laenge), f.erwartet) << f.was;
        EXPECT_EQ(laenge, SInt32(f.erwartet.size())) << f.was;
    }

    // A missing file has no comment; a name longer than 63 bytes is cut.
    const FSSpec weg = FileSandbox::Spec(Pfad("missing.jpg"));
    SInt32 laenge = -1;
    EXPECT_EQ(Holen(weg, 64, Str255(weg.name), laenge), "");
    EXPECT_EQ(laenge, 0);
    const std::string lang(63, 'n');
    const FSSpec langspec = Datei(lang, "long");
    EXPECT_EQ(Holen(langspec, 64, Str255(lang + "-and-more"), laenge), "long");
}

TEST_F(FinderComments, SettingStoresMacRomanAndLengthZeroChangesNothing) {
    const FSSpec spec = Datei("photo.jpg", "old");
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC";  // "Café €" (the euro sign is 0xDB in Mac Roman)
    EXPECT_EQ(DTCommentSichern(spec.vRefNum, spec.parID, Str255(spec.name), "ignored", 0), 0);
    std::string gespeichert;
    ASSERT_EQ(pv::files::ReadFinderComment(Pfad("photo.jpg"), gespeichert), noErr);
    EXPECT_EQ(gespeichert, "old");

    EXPECT_EQ(DTCommentSichern(spec.vRefNum, spec.parID, Str255(spec.name), utf8.data(), SInt32(utf8.size())), 0);
    ASSERT_EQ(pv::files::ReadFinderComment(Pfad("photo.jpg"), gespeichert), noErr);
    EXPECT_EQ(gespeichert, "Caf\x8E \xDB");
    SInt32 laenge = 0;
    EXPECT_EQ(Holen(spec, 64, Str255(spec.name), laenge), utf8);

    // Only the given bytes count.
    EXPECT_EQ(DTCommentSichern(spec.vRefNum, spec.parID, Str255(spec.name), "abcdef", 3), 0);
    EXPECT_EQ(Holen(spec, 64, Str255(spec.name), laenge), "abc");
}

TEST_F(FinderComments, TheCEntryPointsAgree) {
    const FSSpec spec = Datei("photo.jpg");
    const Str255 name(spec.name);
    EXPECT_EQ(PvDTCommentSichern(spec.vRefNum, spec.parID, name, "hello", 5), 0);
    char puffer[16];
    SInt32 laenge = -1;
    EXPECT_EQ(PvDTCommentHolen(spec.vRefNum, spec.parID, name, puffer, &laenge, sizeof puffer), 0);
    EXPECT_EQ(laenge, 5);
    EXPECT_STREQ(puffer, "hello");
}

TEST_F(FinderComments, ParentFolderPath) {
    EXPECT_EQ(Text(Getparentascf(Datei("photo.jpg"))), box_.Path("work"));
    EXPECT_EQ(Text(Getparentascf(FileSandbox::Spec(Pfad("not-there.jpg")))), box_.Path("work"));
    // An item in the root folder: the volume's mount path.
    EXPECT_EQ(Text(Getparentascf(FileSandbox::Spec("/tmp"))), "/");
    FSSpec unbekannt = FileSandbox::Spec(Pfad("photo.jpg"));
    unbekannt.parID = 0x7FFFFFF0;  // no such folder
    EXPECT_EQ(Getparentascf(unbekannt), nullptr);
}

}  // namespace
