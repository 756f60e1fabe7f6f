// IPTC fields by number: giving each field as text (dates with dashes, lists
// joined, numbers as digits, a buffer too small) and setting them (dates,
// list splitting and its limit, labels, the replace question).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

using pv::iptc::Text;

struct Rec {
    Handle h = nullptr;
    Rec() { Initiptchdl(h); }
    ~Rec() { Exitiptchdl(h); }
    Iptcrec& r() { return *Iptcrecholen(h); }
    void Set(SInt32 feld, const std::string& s, bool ueberschreiben = true, SInt32 modus = 1) {
        PasSetIPTCVal(h, feld, s.data(), SInt32(s.size()), ueberschreiben, modus);
    }
    // The field as given out, "<false>" when there is none.
    std::string Get(SInt32 feld, std::size_t groesse = 40000) {
        std::vector<char> puffer(groesse ? groesse : 1, 'x');
        const bool da = PasGetIPTCVal(h, feld, puffer.data(), groesse);
        if (groesse) EXPECT_EQ(da, puffer[0] != 0) << feld;
        return da ? std::string(puffer.data()) : "<false>";
    }
};

std::vector<std::string> Liste(Handle l, SInt32 n) {
    std::vector<std::string> v;
    for (SInt32 i = 0; i < n; ++i) v.push_back(pv::iptc::Listitem(l, n, i));
    return v;
}

TEST(IptcFields, EveryTextFieldByItsNumber) {
    const std::vector<std::pair<SInt32, Ptr Iptcrec::*>> texte = {
        {0, &Iptcrec::Caption},   {1, &Iptcrec::Captionwriter}, {2, &Iptcrec::Headline},
        {3, &Iptcrec::Specialinstructions}, {4, &Iptcrec::Byline}, {5, &Iptcrec::Bylinetitle},
        {6, &Iptcrec::Credit},    {7, &Iptcrec::Source},        {8, &Iptcrec::Objectname},
        {10, &Iptcrec::City},     {11, &Iptcrec::State},        {12, &Iptcrec::Country},
        {13, &Iptcrec::Reference}, {14, &Iptcrec::Category},    {18, &Iptcrec::Copyright},
        {19, &Iptcrec::Url},      {22, &Iptcrec::Event},        {24, &Iptcrec::Status},
        {25, &Iptcrec::Location},
    };
    Rec a;
    for (const auto& [nummer, feld] : texte) {
        const std::string wert = "value " + std::to_string(nummer);
        a.Set(nummer, wert);
        EXPECT_EQ(Text(a.r().*feld), wert) << nummer;
        EXPECT_EQ(a.Get(nummer), wert) << nummer;
    }
    EXPECT_EQ(a.Get(-1), "<false>");
    EXPECT_EQ(a.Get(26), "<false>");
    Handle nil = nullptr;
    char puffer[8] = "x";
    EXPECT_FALSE(PasGetIPTCVal(nil, 0, puffer, sizeof puffer));
    EXPECT_EQ(puffer[0], 0);
}

TEST(IptcFields, DatesGoOutWithDashesAndComeBackAsDigits) {
    Rec a;
    pv::iptc::Textsetzen(a.r().Datecreated, "20081231");
    EXPECT_EQ(a.Get(9), "2008-12-31");
    for (const std::string& eingabe : {std::string("2008-12-31"), std::string("2008-12-31T10:20:30+01:00")}) {
        a.Set(9, eingabe);
        EXPECT_EQ(Text(a.r().Datecreated), "20081231") << eingabe;
    }
    a.Set(9, "200812");
    EXPECT_EQ(Text(a.r().Datecreated), "200812");
    EXPECT_EQ(a.Get(9), "200812");
    a.Set(9, "20081231 and more");
    EXPECT_EQ(Text(a.r().Datecreated), "20081231");
}

TEST(IptcFields, ListsAreJoinedAndSplit) {
    Rec a;
    EXPECT_EQ(a.Get(17), "<false>");
    a.Set(17, "New York, Paris;;  Rome ");
    EXPECT_EQ(Liste(a.r().Keywords, a.r().Keywordanzahl), (std::vector<std::string>{"New York", "Paris", "Rome"}));
    EXPECT_EQ(a.Get(17), "New York;Paris;Rome");
    a.Set(15, "sea;sky");
    EXPECT_EQ(a.Get(15), "sea;sky");
    a.Set(23, "Ann");
    EXPECT_EQ(a.Get(23), "Ann");
    // Replacing a list drops the old items; long items are cut to 255 bytes.
    a.Set(17, std::string(300, 'k'));
    EXPECT_EQ(Liste(a.r().Keywords, a.r().Keywordanzahl), std::vector<std::string>{std::string(255, 'k')});

    std::string viele;
    for (int i = 0; i < 2001; ++i) viele += "k" + std::to_string(i) + ";";
    a.Set(17, viele);
    ASSERT_EQ(a.r().Keywordanzahl, 2000);
    EXPECT_EQ(pv::iptc::Listitem(a.r().Keywords, 2000, 1999), "k1999");

    // A buffer too small for the whole list gets the items that fit.
    a.Set(17, "alpha;beta;gamma");
    EXPECT_EQ(a.Get(17, 12), "alpha;beta");
    EXPECT_EQ(a.Get(17, 5), "<false>");
    EXPECT_EQ(a.Get(17, 0), "<false>");
}

TEST(IptcFields, NumbersAndLabel) {
    Rec a;
    EXPECT_EQ(a.Get(16), "<false>") << "urgency -1";
    a.Set(16, "5");
    EXPECT_EQ(a.r().Urgency, 5);
    EXPECT_EQ(a.Get(16), "5");
    for (SInt32 wert : {0, 6, -1}) {
        a.r().Rating = wert;
        EXPECT_EQ(a.Get(20), "<false>") << wert;
    }
    a.Set(20, "4");
    EXPECT_EQ(a.r().Rating, 4);
    EXPECT_EQ(a.Get(20), "4");
    EXPECT_EQ(a.Get(21), "<false>");
    a.Set(21, "Purple");
    EXPECT_EQ(a.Get(21), "Purple");
    a.Set(21, std::string(32, 'L'));
    EXPECT_EQ(a.Get(21), "Purple") << "a label of 32 bytes leaves the old one";
    a.Set(0, "");
    EXPECT_EQ(a.r().Caption, nullptr);
}

TEST(IptcFields, TextBufferAndReplaceQuestion) {
    Rec a;
    a.Set(0, "first");
    // Without overwriting, the question decides; in the batch (kind 1) a
    // differing text is never asked about and the field keeps its text.
    a.Set(0, "second", false, 1);
    EXPECT_EQ(Text(a.r().Caption), "first");
    a.Set(0, "second", true, 1);
    EXPECT_EQ(Text(a.r().Caption), "second");
    // An empty field is filled without a question.
    a.Set(2, "head", false, 1);
    EXPECT_EQ(Text(a.r().Headline), "head");
    // A text that does not fit the buffer is not given out.
    EXPECT_EQ(a.Get(0, 6), "<false>");
    EXPECT_EQ(a.Get(0, 7), "second");
    a.Set(0, std::string(40000, 'c'));
    EXPECT_EQ(a.Get(0, 50000), "<false>") << "texts of 40,000 bytes or more";
    // A nil record is made by the first set.
    Handle nil = nullptr;
    PasSetIPTCVal(nil, 4, "Ann", 3, false, 0);
    ASSERT_NE(nil, nullptr);
    EXPECT_EQ(Text(Iptcrecholen(nil)->Byline), "Ann");
    EXPECT_EQ(Iptcrecholen(nil)->Urgency, -1);
    Exitiptchdl(nil);
}

// A keyword list as a drop hands it over: a 32-bit count and 256-byte
// length-prefixed entries (`anzahl` may claim more than the block holds).
struct Schlagwortliste {
    Ptr p = nullptr;
    Schlagwortliste(const std::vector<std::string>& woerter, SInt32 anzahl = -1) {
        p = NewPtrClear(Size(4 + 256 * woerter.size()));
        const SInt32 n = anzahl < 0 ? SInt32(woerter.size()) : anzahl;
        std::memcpy(p, &n, 4);
        for (std::size_t i = 0; i < woerter.size(); ++i) {
            p[4 + 256 * i] = char(woerter[i].size());
            std::memcpy(p + 5 + 256 * i, woerter[i].data(), woerter[i].size());
        }
    }
    ~Schlagwortliste() { DisposePtr(p); }
};

TEST(IptcFields, DroppedKeywordsJoinTheRecord) {
    struct Fall {
        const char* was;
        std::vector<std::string> woerter;
        SInt32 anzahl;
        bool geaendert;
        std::vector<std::string> keywords;
        std::string copyright;
    } faelle[] = {
        {"present in another case", {"beach"}, -1, false, {"Beach"}, ""},
        {"present without its accent", {"Caf\xC3\xA9", "cafe"}, -1, true, {"Beach", "Caf\xC3\xA9"}, ""},
        {"copyright by word", {"Copyright 2008 by the author"}, -1, true, {"Beach"}, "\xC2\xA9 2008 by the author"},
        {"copyright sign in Mac Roman", {"\xA9 Ann", "sea"}, -1, true, {"Beach", "sea"}, "\xC2\xA9 Ann"},
        {"a bare sign is a keyword", {"\xC2\xA9"}, -1, true, {"Beach", "\xC2\xA9"}, ""},
        {"count beyond the block", {"sea", "sky"}, 1000, true, {"Beach", "sea", "sky"}, ""},
        {"no entries", {}, 0, false, {"Beach"}, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Rec a;
        pv::iptc::Listeanhaengen(a.r().Keywords, a.r().Keywordanzahl, "Beach");
        Schlagwortliste liste(f.woerter, f.anzahl);
        EXPECT_EQ(pv::metadata::detail::Schlagwortehinzufuegen(a.h, liste.p), f.geaendert);
        EXPECT_EQ(Liste(a.r().Keywords, a.r().Keywordanzahl), f.keywords);
        EXPECT_EQ(Text(a.r().Copyright), f.copyright);
    }
}

// A drop on a file reads its metadata (an exiftool-made JPEG) and writes what
// changed into the file; nothing is written without a change.
TEST(IptcFields, KeywordsDroppedOnAFileAreWrittenOnlyWhenNew) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::string pfad = (dir.Path() / "harbour.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", pfad}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-IPTC:Keywords=Beach", pfad}));
    FSSpec datei{};
    ASSERT_EQ(pv::files::PathToSpec(pfad, datei), noErr);
    auto inhalt = [&] { return pvtool::Lesen(pfad); };
    const std::vector<UInt8> vorher = inhalt();
    Schlagwortliste alt({"beach"});
    EXPECT_EQ(SetFileKeyword(Str63(datei.name), datei.vRefNum, datei.parID, alt.p), noErr);
    EXPECT_EQ(inhalt(), vorher);
    Schlagwortliste neu({"sea"});
    EXPECT_EQ(SetFileKeyword(Str63(datei.name), datei.vRefNum, datei.parID, neu.p), noErr);
    std::string keywords;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-IPTC:Keywords", pfad}, &keywords));
    EXPECT_EQ(keywords, "Beach, sea\n");
    // The image itself is still whole.
    std::string bild;
    EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", pfad}, &bild));
}

}  // namespace

namespace {

// Values of older files are Windows Latin-1: every byte from 0x80 up decodes
// as iconv reads code page 1252, and goes back to the same byte on export.
// The five bytes the code page leaves unassigned keep their C1 codes.
TEST(IptcFields, WindowsLatin1ValuesDecodeAsIconvReadsThem) {
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::string unbelegt = "\x81\x8D\x8F\x90\x9D";
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (unbelegt.find(char(b)) == std::string::npos) bytes += char(b);
    const std::string datei = (dir / "cp1252.txt").string();
    {
        FILE* f = std::fopen(datei.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string erwartet;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/iconv", "-f", "CP1252", "-t", "UTF-8", datei}, erwartet));
    const std::string utf8 = pv::iptc::detail::Latin1zuutf8(bytes);
    EXPECT_EQ(utf8, erwartet);
    EXPECT_EQ(pv::iptc::detail::Utf8zuziel(utf8, false), bytes);
    for (char b : unbelegt) {
        const std::string c1 = pv::iptc::detail::Latin1zuutf8(std::string(1, b));
        EXPECT_EQ(c1, std::string("\xC2") + b) << int(UInt8(b));
    }
}

}  // namespace
