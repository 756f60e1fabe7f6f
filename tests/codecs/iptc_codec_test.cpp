// The IPTC record and its IIM codec: parsing record-2 datasets (flags, merge
// modes, character sets, lists, extended and truncated datasets), building a
// block from a record, the round trip between both, the replace question,
// and a block written into a JPEG read back by exiftool.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dialog_test_support.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<UInt8>;
using pv::iptc::Text;

// One standard dataset.
Bytes Ds(UInt8 record, UInt8 dataset, const std::string& wert) {
    // The header is marker 0x1C, record, dataset and a big-endian 16-bit length, so Ds(2, 80,
    // "kept") gives 1C 02 50 00 04 and the four letters. Values must stay at or below 32767 bytes,
    // because a longer one sets the top bit of the length, which marks an extended dataset.
    Bytes b = {0x1C, record, dataset, UInt8(wert.size() >> 8), UInt8(wert.size())};
    b.insert(b.end(), wert.begin(), wert.end());
    return b;
}
// The left side is taken by value and returned, so a chain of Ds() calls grows into one block in
// reading order. Bytes is a std::vector, so this operator is found only because the tests sit in
// the same namespace.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Dataset 1:90 with the three bytes ESC % G, the escape sequence that announces UTF-8.
const Bytes kUtf8marke = {0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47};

// Copies the bytes out, so a caller may dispose of the handle at once and still compare the
// content. A nil handle gives an empty vector.
Bytes Inhalt(Handle h) {
    if (!h) return {};
    return Bytes(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
}

// A record handle that frees itself.
struct Rec {
    // Starts nil on purpose: Parse creates the record itself, while tests that fill fields by hand
    // call Initiptchdl first.
    Handle h = nullptr;
    // Exitiptchdl does nothing on nil, so a Rec that never received a record can be destroyed too.
    ~Rec() { Exitiptchdl(h); }
    // Needs a record in h, so call it only after Parse or Initiptchdl.
    Iptcrec& r() { return *Iptcrecholen(h); }
    // The defaults neither ask nor replace, so the first value of a text field stays. Context 1
    // answers without opening a dialog. Parsing twice into the same Rec adds to the record instead
    // of starting afresh.
    void Parse(const Bytes& b, bool fragen = false, bool ersetzen = false, SInt32 modus = 0, SInt32 kontext = 1) {
        Anpaauswerten(b.data(), SInt32(b.size()), h, kontext, Str255("test.jpg"), fragen, ersetzen, modus);
    }
};

// The handle and its count are separate fields of the record, so the caller must pass the pair
// that belongs together.
std::vector<std::string> Liste(Handle l, SInt32 n) {
    std::vector<std::string> v;
    for (SInt32 i = 0; i < n; ++i) v.push_back(pv::iptc::Listitem(l, n, i));
    return v;
}

// The codec reads its conversions from global preferences. The fixture saves them, sets a known
// start and puts them back, so a test may change them freely without touching the tests after it.
class IptcCodec : public ::testing::Test {
protected:
    void SetUp() override {
        // The order import, export, verbose is relied on by the indices in TearDown.
        saved_ = {G_origingParameterPtr->Iptcimportconversion, G_origingParameterPtr->Iptcexportconversion,
                  G_origingParameterPtr->Miscverboseconsole};
        // With all three at 0, a built block is UTF-8 and carries the marker, and an unknown
        // character set is not logged.
        P().Iptcimportconversion = 0;
        P().Iptcexportconversion = 0;
        P().Miscverboseconsole = 0;
    }
    void TearDown() override {
        P().Iptcimportconversion = saved_[0];
        P().Iptcexportconversion = saved_[1];
        P().Miscverboseconsole = saved_[2];
    }
    Parameterrec& P() { return *G_origingParameterPtr; }
    std::vector<SInt32> saved_;
};

TEST_F(IptcCodec, RecordLifeCycle) {
    Handle h = nullptr;
    // The macro takes h by reference and compares after the call, so this checks that the returned
    // handle is the one stored in h.
    ASSERT_EQ(Initiptchdl(h), h);
    ASSERT_NE(h, nullptr);
    // -1 stands for no urgency, since 0 is a value a file can hold.
    EXPECT_EQ(Iptcrecholen(h)->Urgency, -1);
    pv::iptc::Textsetzen(Iptcrecholen(h)->Caption, "keep");
    Iptcrecholen(h)->Urgency = 3;
    // Initialising a record that exists must keep its handle and its texts, so the old handle is
    // remembered for the comparison.
    Handle gleich = h;
    Initiptchdl(h);
    EXPECT_EQ(h, gleich);
    EXPECT_EQ(Iptcrecholen(h)->Urgency, -1) << "only the urgency is reset";
    EXPECT_EQ(Text(Iptcrecholen(h)->Caption), "keep");
    // Leaves an item in a list so that the release below also runs over list content.
    pv::iptc::Listeanhaengen(Iptcrecholen(h)->Keywords, Iptcrecholen(h)->Keywordanzahl, "k");
    Exitiptchdl(h);
    // The variable is set to nil by the release, which is what makes the second call harmless.
    EXPECT_EQ(h, nullptr);
    Exitiptchdl(h);  // nil does nothing
}

TEST_F(IptcCodec, EmptyOrForeignBlocksLeaveTheRecord) {
    // In turn: no bytes, a wrong marker byte before an otherwise whole dataset, a lone zero, and a
    // header that ends before its length.
    const std::vector<Bytes> bloecke = {{}, {0x1B, 2, 120, 0, 1, 'x'}, {0x00}, {0x1C, 2, 120}};
    for (const Bytes& b : bloecke) {
        Rec rec;
        rec.Parse(b);
        ASSERT_NE(rec.h, nullptr) << "a nil variable still receives a record";
        EXPECT_EQ(rec.r().Urgency, -1);
        EXPECT_EQ(rec.r().Caption, nullptr);
    }
}

TEST_F(IptcCodec, AllFieldsAndOnlyRecordTwo) {
    // Pairs a dataset number with the record field it must fill, as a pointer to member, so one
    // loop can check all the pairs.
    struct Feld {
        UInt8 ds;
        Ptr Iptcrec::*feld;
    };
    const Feld felder[] = {
        {120, &Iptcrec::Caption},  {122, &Iptcrec::Captionwriter}, {105, &Iptcrec::Headline},
        {40, &Iptcrec::Specialinstructions}, {80, &Iptcrec::Byline}, {85, &Iptcrec::Bylinetitle},
        {110, &Iptcrec::Credit},   {115, &Iptcrec::Source},        {5, &Iptcrec::Objectname},
        {55, &Iptcrec::Datecreated}, {90, &Iptcrec::City},         {95, &Iptcrec::State},
        {101, &Iptcrec::Country},  {103, &Iptcrec::Reference},     {15, &Iptcrec::Category},
        {116, &Iptcrec::Copyright}, {22, &Iptcrec::Event},          {7, &Iptcrec::Status},
        {92, &Iptcrec::Location},
    };
    // A fresh record for each dataset lets the inner loop prove that the value reached its own
    // field and left the other listed ones nil. Text landing in two fields, or in the wrong one,
    // fails with both numbers named.
    for (const Feld& f : felder) {
        Rec rec;
        const std::string wert = "value " + std::to_string(f.ds);
        // The same dataset number in records 1 and 3 is skipped.
        rec.Parse(Ds(1, f.ds, "rec1") + Ds(3, f.ds, "rec3") + Ds(2, f.ds, wert) + Ds(2, 200, "unknown"));
        EXPECT_EQ(Text(rec.r().*f.feld), wert) << "2:" << int(f.ds);
        for (const Feld& g : felder) {
            if (g.ds == f.ds) continue;
            EXPECT_EQ(rec.r().*g.feld, nullptr) << "2:" << int(g.ds) << " after 2:" << int(f.ds);
        }
    }
}

TEST_F(IptcCodec, ReplaceAndMergeModes) {
    struct Fall {
        bool fragen, ersetzen;
        SInt32 modus;
        const char* ergebnis;
    };
    // Both datasets carry the same field, so the result shows which one won. Mode 1 replaces even
    // though ersetzen is false. With fragen set in context 1 no dialog opens and the question
    // counts as answered no, so "first" stays.
    const Fall faelle[] = {
        {false, false, 0, "first"}, {false, true, 0, "second"}, {false, false, 1, "second"},
        {true, false, 2, "first"},  {true, false, 0, "first"},  // asked in batch context: kept
    };
    for (const Fall& f : faelle) {
        Rec rec;
        rec.Parse(Ds(2, 120, "first") + Ds(2, 120, "second"), f.fragen, f.ersetzen, f.modus, 1);
        EXPECT_EQ(Text(rec.r().Caption), f.ergebnis) << f.fragen << f.ersetzen << f.modus;
    }
}

TEST_F(IptcCodec, EmptyOrZeroValuesNeverChangeAField) {
    // The second value needs its explicit length of 4, or the string would end at the leading
    // zero. A value that starts with a zero byte counts as empty, whatever follows it.
    for (const std::string& leer : {std::string(), std::string("\0abc", 4)}) {
        Rec rec;
        // Replacing is switched on, so only the emptiness of the second value can protect
        // "author".
        rec.Parse(Ds(2, 80, "author") + Ds(2, 80, leer), false, true);
        EXPECT_EQ(Text(rec.r().Byline), "author");
        Rec leerrec;
        leerrec.Parse(Ds(2, 80, leer), false, true);
        // An empty value leaves the field nil and does not create an empty text.
        EXPECT_EQ(leerrec.r().Byline, nullptr);
    }
}

TEST_F(IptcCodec, Urgency) {
    struct Fall {
        std::string wert;
        SInt32 urgency;
    };
    // The result is the character code less that of '0': "5" gives 5, and "A" gives 65 - 48 = 17,
    // so the value is not limited to digits. An empty value leaves -1.
    for (const Fall& f : {Fall{"5", 5}, Fall{"A", 17}, Fall{"0", 0}, Fall{"", -1}}) {
        Rec rec;
        rec.Parse(Ds(2, 10, f.wert));
        EXPECT_EQ(rec.r().Urgency, f.urgency) << f.wert;
    }
}

TEST_F(IptcCodec, ListsAreJoinedWithoutDuplicates) {
    Rec rec;
    const std::string lang(300, 'k');
    // Of the keywords, the second "a" is dropped, the 300 letters are cut to 255, and the item of
    // exactly 255 then equals the cut one and is dropped as well. Duplicates are therefore judged
    // after cutting. The empty keyword adds nothing.
    rec.Parse(Ds(2, 25, "a") + Ds(2, 25, "b") + Ds(2, 25, "a") + Ds(2, 25, lang) + Ds(2, 25, lang.substr(0, 255)) +
              Ds(2, 20, "sport") + Ds(2, 118, "Ann") + Ds(2, 118, "Bob") + Ds(2, 25, ""));
    EXPECT_EQ(Liste(rec.r().Keywords, rec.r().Keywordanzahl),
              (std::vector<std::string>{"a", "b", std::string(255, 'k')}));
    EXPECT_EQ(Liste(rec.r().Supplementalcategories, rec.r().Supplementalcategoryanzahl),
              (std::vector<std::string>{"sport"}));
    EXPECT_EQ(Liste(rec.r().Contacts, rec.r().Contactanzahl), (std::vector<std::string>{"Ann", "Bob"}));
    // A second block adds to the lists, keeping what is there.
    rec.Parse(Ds(2, 25, "b") + Ds(2, 25, "c"));
    EXPECT_EQ(Liste(rec.r().Keywords, rec.r().Keywordanzahl),
              (std::vector<std::string>{"a", "b", std::string(255, 'k'), "c"}));
    // Converted from Windows Latin-1, a repeated item is still found.
    P().Iptcimportconversion = 1;
    Rec latin;
    // The stored item is already UTF-8 (C3 A9) while the incoming one is the single byte E9, so
    // the comparison has to follow the conversion or the keyword would appear twice.
    latin.Parse(Ds(2, 25, "caf\xE9") + Ds(2, 25, "caf\xE9"));
    EXPECT_EQ(Liste(latin.r().Keywords, latin.r().Keywordanzahl), std::vector<std::string>{"caf\xC3\xA9"});
    // Items are cut to 255 bytes whole characters: 200 Latin-1 letters grow
    // to 400 bytes of UTF-8; UTF-8 items are cut before a split character.
    Rec lang1;
    // The limit of 255 falls inside the 128th letter, so 127 letters of two bytes remain, 254
    // bytes in all.
    lang1.Parse(Ds(2, 25, std::string(200, '\xE9')));
    std::string erwartet;
    for (int i = 0; i < 127; ++i) erwartet += "\xC3\xA9";
    EXPECT_EQ(Liste(lang1.r().Keywords, lang1.r().Keywordanzahl), std::vector<std::string>{erwartet});
    P().Iptcimportconversion = 0;
    Rec lang2;
    // The leading "x" shifts the letters by one byte, so 1 + 127 * 2 = 255 fills the limit exactly
    // and no byte is given up.
    lang2.Parse(kUtf8marke + Ds(2, 25, "x" + erwartet + erwartet));
    EXPECT_EQ(Liste(lang2.r().Keywords, lang2.r().Keywordanzahl), std::vector<std::string>{"x" + erwartet});
}

TEST_F(IptcCodec, ExtendedAndTruncatedDatasets) {
    {
        Rec rec;
        // With the top bit of the length field set, the other 15 bits count the length octets that
        // follow: 0x8004 means four octets, and 00 00 00 03 means three bytes of value.
        const Bytes erweitert = {0x1C, 2, 120, 0x80, 0x04, 0, 0, 0, 3, 'a', 'b', 'c'};
        rec.Parse(erweitert + Ds(2, 80, "next"));
        EXPECT_EQ(Text(rec.r().Caption), "abc");
        EXPECT_EQ(Text(rec.r().Byline), "next") << "the parse goes on behind the extended value";
    }
    // A good dataset stands before each damaged one. Damage must cost only the dataset it is in,
    // never what was read before it. The length FF FF FF FF would be -1 as a signed 32-bit number,
    // so a plain signed comparison with the end would let it through.
    const Bytes gut = Ds(2, 80, "kept");
    const std::vector<Bytes> kaputt = {
        {0x1C, 2, 120, 0, 10, 'a', 'b'},                    // value past the end
        {0x1C, 2, 120, 0},                                  // header cut short
        {0x1C, 2, 120, 0x80, 0x04, 0, 0},                   // length octets cut short
        {0x1C, 2, 120, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},  // huge extended length
        {0x1C, 2, 120, 0xFF, 0xFF, 'a'},                    // 32767 length octets
        {0x1C, 2, 120, 0x80, 0x00, 'x'},                    // extended with no octets: empty value
    };
    for (const Bytes& k : kaputt) {
        Rec rec;
        rec.Parse(gut + k, false, true);
        EXPECT_EQ(Text(rec.r().Byline), "kept");
        EXPECT_EQ(rec.r().Caption, nullptr);
    }
    // Every cut of a valid block parses without reading past it.
    const Bytes voll = kUtf8marke + Ds(2, 0, std::string("\0\2", 2)) + Ds(2, 120, "caption") + Ds(2, 25, "kw") +
                       Bytes{0x1C, 2, 80, 0x80, 0x02, 0, 4, 'n', 'a', 'm', 'e'} + Ds(2, 10, "3");
    // The loop includes the full size, and only that last pass checks values; the shorter ones
    // check that parsing ends. Each cut is copied into a vector of its own size, so a read past
    // the cut leaves the allocation, where a sanitizer can notice it.
    for (std::size_t n = 0; n <= voll.size(); ++n) {
        Rec rec;
        Bytes teil(voll.begin(), voll.begin() + std::ptrdiff_t(n));
        rec.Parse(teil);
        if (n == voll.size()) {
            EXPECT_EQ(Text(rec.r().Byline), "name");
            EXPECT_EQ(rec.r().Urgency, 3);
        }
    }
}

TEST_F(IptcCodec, CharacterSets) {
    // Byte 0x80 is the euro sign in Windows Latin-1 but not in ISO Latin-1, so this text tells the
    // two apart.
    const std::string latin1 = "caf\xE9 \x80";
    const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC";
    // With the marker, the bytes are taken as they are, even when they are no valid UTF-8 and the
    // import conversion is on: the declared character set outranks the preference.
    struct Fall {
        bool marke;
        SInt32 import;
        std::string quelle, erwartet;
    };
    // Without the marker, bytes that are no UTF-8 are Windows Latin-1 also
    // with the import conversion off (the record holds UTF-8 for all that
    // shows and writes it); UTF-8 bytes stay then.
    for (const Fall& f : {Fall{false, 0, latin1, utf8}, Fall{false, 0, utf8, utf8}, Fall{false, 1, latin1, utf8},
                          Fall{true, 1, latin1, latin1}, Fall{true, 0, latin1, latin1}, Fall{true, 1, utf8, utf8}}) {
        P().Iptcimportconversion = f.import;
        Rec rec;
        // The same text goes into a plain field and into a list, so both ways of storing must
        // decode alike.
        rec.Parse((f.marke ? kUtf8marke : Bytes{}) + Ds(2, 120, f.quelle) + Ds(2, 25, f.quelle));
        EXPECT_EQ(Text(rec.r().Caption), f.erwartet) << f.marke << f.import << f.quelle;
        EXPECT_EQ(pv::iptc::Listitem(rec.r().Keywords, rec.r().Keywordanzahl, 0), f.erwartet);
    }
    // An unknown character set is read as if none were given.
    P().Iptcimportconversion = 1;
    Rec rec;
    rec.Parse(Ds(1, 90, "\x1B%A") + Ds(2, 120, latin1));
    EXPECT_EQ(Text(rec.r().Caption), utf8);
}

TEST_F(IptcCodec, UnknownCharsetIsLoggedWhenVerbose) {
    P().Miscverboseconsole = 1;
    Rec rec;
    // Only the parse is captured, so the comparison below covers the whole of its output.
    testing::internal::CaptureStderr();
    rec.Parse(Ds(1, 90, "\x1B%A"));
    const std::string out = testing::internal::GetCapturedStderr();
    // The bytes of the value are printed in decimal: ESC is 27, % is 37 and A is 65. The file name
    // is the one Rec::Parse hands over.
    EXPECT_EQ(out, "PV: unknown IPTC charset encoding in file: test.jpg:  27 37 65\n");
}

TEST_F(IptcCodec, EmptyRecordsBuildNothing) {
    EXPECT_EQ(Iptcrecorderzeugen(nullptr), nullptr);
    Rec rec;
    Initiptchdl(rec.h);
    EXPECT_EQ(Iptcrecorderzeugen(rec.h), nullptr);
    // None of these four is content enough for a block, although urgency and supplemental
    // categories are written once another field is there, as the build order test shows.
    rec.r().Urgency = 4;
    pv::iptc::Textsetzen(rec.r().Url, "https://example.org/");
    rec.r().Rating = 5;
    pv::iptc::Listeanhaengen(rec.r().Supplementalcategories, rec.r().Supplementalcategoryanzahl, "x");
    EXPECT_EQ(Iptcrecorderzeugen(rec.h), nullptr) << "urgency, categories, URL and rating alone";
    // The refused build must not leave a made-up category in the record.
    EXPECT_EQ(rec.r().Category, nullptr);

    Rec titel;
    Initiptchdl(titel.h);
    // One ordinary text is enough for a block. It follows the UTF-8 marker and dataset 2:0 with
    // the version, the two bytes 0 and 2.
    pv::iptc::Textsetzen(titel.r().Bylinetitle, "Editor");
    Handle b = Iptcrecorderzeugen(titel.h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Inhalt(b), kUtf8marke + Ds(2, 0, std::string("\0\2", 2)) + Ds(2, 85, "Editor"));
    // The built block belongs to the caller, and Rec does not free it.
    DisposeHandle(b);
}

TEST_F(IptcCodec, BuildOrderAndTheNonCategory) {
    Rec rec;
    Initiptchdl(rec.h);
    Iptcrec& r = rec.r();
    pv::iptc::Textsetzen(r.Copyright, "(c)");
    pv::iptc::Textsetzen(r.Location, "L");
    pv::iptc::Textsetzen(r.Caption, "C");
    pv::iptc::Listeanhaengen(r.Contacts, r.Contactanzahl, "P");
    pv::iptc::Listeanhaengen(r.Keywords, r.Keywordanzahl, "K1");
    pv::iptc::Listeanhaengen(r.Keywords, r.Keywordanzahl, "K2");
    pv::iptc::Listeanhaengen(r.Supplementalcategories, r.Supplementalcategoryanzahl, "S");
    r.Urgency = 2;
    Handle b = Iptcrecorderzeugen(rec.h);
    ASSERT_NE(b, nullptr);
    // Category was left nil while a supplemental category and an urgency are set, and the block
    // then carries "NON" as 2:15. The block with only a byline title, which has neither, gets no
    // category.
    EXPECT_EQ(Inhalt(b), kUtf8marke + Ds(2, 0, std::string("\0\2", 2)) + Ds(2, 120, "C") + Ds(2, 92, "L") +
                             Ds(2, 15, "NON") + Ds(2, 20, "S") + Ds(2, 10, "2") + Ds(2, 25, "K1") + Ds(2, 25, "K2") +
                             Ds(2, 118, "P") + Ds(2, 116, "(c)"));
    EXPECT_EQ(Text(r.Category), "NON") << "the record keeps the category";
    DisposeHandle(b);
}

TEST_F(IptcCodec, ExportConversions) {
    struct Fall {
        // The trailing underscore is needed because export is a reserved word in C++.
        SInt32 export_;
        std::string text;
        Bytes erwartet;
    };
    const std::string e = "caf\xC3\xA9";  // UTF-8
    const Bytes version = Ds(2, 0, std::string("\0\2", 2));
    // Only conversion 0 writes the marker; in the others the bytes are no longer UTF-8, and a
    // reader would be misled by it. Text that is not valid UTF-8 to begin with cannot be converted
    // and goes out byte for byte.
    const Fall faelle[] = {
        {0, e, kUtf8marke + version + Ds(2, 120, e)},
        {1, e, version + Ds(2, 120, "caf\x8E")},                  // Mac Roman
        {2, e, version + Ds(2, 120, "caf\xE9")},                  // Windows Latin-1
        {2, "\xE2\x82\xAC", version + Ds(2, 120, "\x80")},        // the euro sign
        {2, "a\xE2\x88\x9A", version + Ds(2, 120, "a?")},         // no such character: a question mark
        {1, "\xE2\x88\x9A", version + Ds(2, 120, "\xC3")},        // Mac Roman has the square root
        {1, "\xFF\xFE", version + Ds(2, 120, "\xFF\xFE")},        // no UTF-8: unchanged
    };
    for (const Fall& f : faelle) {
        P().Iptcexportconversion = f.export_;
        Rec rec;
        Initiptchdl(rec.h);
        pv::iptc::Textsetzen(rec.r().Caption, f.text);
        Handle b = Iptcrecorderzeugen(rec.h);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Inhalt(b), f.erwartet) << f.export_ << " " << f.text;
        DisposeHandle(b);
    }
}

// A record with every IIM field, built and parsed again, gives the same
// record; with the conversions on both ways, Latin-1 texts survive too.
TEST_F(IptcCodec, RoundTrip) {
    const std::vector<Ptr Iptcrec::*> texte = {
        &Iptcrec::Caption, &Iptcrec::Captionwriter, &Iptcrec::Headline, &Iptcrec::Specialinstructions,
        &Iptcrec::Byline,  &Iptcrec::Bylinetitle,   &Iptcrec::Credit,   &Iptcrec::Source,
        &Iptcrec::Objectname, &Iptcrec::Datecreated, &Iptcrec::City,   &Iptcrec::State,
        &Iptcrec::Country, &Iptcrec::Reference,     &Iptcrec::Category, &Iptcrec::Copyright,
        &Iptcrec::Event,   &Iptcrec::Status,        &Iptcrec::Location};
    for (SInt32 export_ : {0, 2}) {
        // The two preferences have to match. Export 0 marks the block as UTF-8, so nothing needs
        // converting. Export 2 writes Windows Latin-1 without a marker, and the import conversion
        // turns it back into UTF-8.
        P().Iptcexportconversion = export_;
        P().Iptcimportconversion = export_ ? 1 : 0;
        Rec a;
        Initiptchdl(a.h);
        // Every value within its dataset's maximum (date 8 bytes, category 3).
        for (std::size_t i = 0; i < texte.size(); ++i)
            pv::iptc::Textsetzen(a.r().*texte[i], "T" + std::to_string(i) + " \xC3\xBC");
        // Replaces the longer text the loop gave this field by one of exactly three bytes.
        pv::iptc::Textsetzen(a.r().Category, "K\xC3\xBC");
        // 1992 letters, CR, LF and six more characters make 2000 bytes. The line break must come
        // back unchanged.
        pv::iptc::Textsetzen(a.r().Caption, std::string(1992, 'c') + "\r\nline 2");
        for (const char* k : {"eins", "zwei", "drei"}) pv::iptc::Listeanhaengen(a.r().Keywords, a.r().Keywordanzahl, k);
        for (const char* k : {"s1", "s2"})
            pv::iptc::Listeanhaengen(a.r().Supplementalcategories, a.r().Supplementalcategoryanzahl, k);
        pv::iptc::Listeanhaengen(a.r().Contacts, a.r().Contactanzahl, "Ann");
        a.r().Urgency = 7;
        Handle b = Iptcrecorderzeugen(a.h);
        ASSERT_NE(b, nullptr);
        Rec c;
        c.Parse(Inhalt(b));
        // The block goes before the comparison, so the parsed record must hold copies of its own.
        DisposeHandle(b);
        for (Ptr Iptcrec::*t : texte) EXPECT_EQ(Text(c.r().*t), Text(a.r().*t)) << export_;
        EXPECT_EQ(Liste(c.r().Keywords, c.r().Keywordanzahl), Liste(a.r().Keywords, a.r().Keywordanzahl));
        EXPECT_EQ(Liste(c.r().Supplementalcategories, c.r().Supplementalcategoryanzahl),
                  Liste(a.r().Supplementalcategories, a.r().Supplementalcategoryanzahl));
        EXPECT_EQ(Liste(c.r().Contacts, c.r().Contactanzahl), Liste(a.r().Contacts, a.r().Contactanzahl));
        EXPECT_EQ(c.r().Urgency, 7);
    }
}

// Every text is written whole, however far beyond the lengths the IIM
// recommends: the only limit is the dataset's 32,767 bytes (the date keeps
// its eight digits). A UTF-8 text longer than that is cut before the
// character the limit would split, and the block stays whole: what follows
// is read too.
TEST_F(IptcCodec, TextsAreWrittenWholeUpToTheDatasetsLimit) {
    const std::string transmission = "TR-2026-03-01-HARBOUR-EVENING-033";  // 33 characters
    // Guards the literal, because the case is meant to be one byte longer than the 32 the IIM
    // allows for this dataset.
    ASSERT_EQ(transmission.size(), 33u);
    // Input and expected text differ in two rows only: the caption is cut from 40000 to 32767
    // bytes, the largest length that leaves the top bit of the length field clear, and the date is
    // cut to eight digits.
    const struct {
        Ptr Iptcrec::*feld;
        std::string wert;
        std::string erwartet;
    } felder[] = {
        {&Iptcrec::Category, "Category", "Category"},
        {&Iptcrec::Reference, transmission, transmission},
        {&Iptcrec::Captionwriter, std::string(33, 'w'), std::string(33, 'w')},
        {&Iptcrec::Headline, std::string(300, 'h'), std::string(300, 'h')},
        {&Iptcrec::Caption, std::string(40000, 'x'), std::string(32767, 'x')},
        {&Iptcrec::Copyright, std::string(32767, 'c'), std::string(32767, 'c')},
        {&Iptcrec::Objectname, std::string(65, 'o'), std::string(65, 'o')},
        {&Iptcrec::Country, std::string(65, 'n'), std::string(65, 'n')},
        {&Iptcrec::Location, std::string(33, 'l'), std::string(33, 'l')},
        {&Iptcrec::Datecreated, "2026030112", "20260301"},
    };
    Rec a;
    Initiptchdl(a.h);
    for (const auto& f : felder) pv::iptc::Textsetzen(a.r().*f.feld, f.wert);
    // These items are longer than the IIM allows for their datasets but shorter than the 255 bytes
    // at which the parser cuts list items, so a shortened item here would come from the builder.
    pv::iptc::Listeanhaengen(a.r().Keywords, a.r().Keywordanzahl, std::string(100, 'k'));
    pv::iptc::Listeanhaengen(a.r().Contacts, a.r().Contactanzahl, std::string(200, 'c'));
    pv::iptc::Listeanhaengen(a.r().Supplementalcategories, a.r().Supplementalcategoryanzahl, std::string(40, 's'));
    Handle b = Iptcrecorderzeugen(a.h);
    ASSERT_NE(b, nullptr);
    Rec c;
    c.Parse(Inhalt(b));
    DisposeHandle(b);
    for (const auto& f : felder)
        EXPECT_EQ(Text(c.r().*f.feld), f.erwartet) << f.wert.substr(0, 40) << " (" << f.wert.size() << ")";
    EXPECT_EQ(Liste(c.r().Keywords, c.r().Keywordanzahl), std::vector<std::string>{std::string(100, 'k')});
    EXPECT_EQ(Liste(c.r().Contacts, c.r().Contactanzahl), std::vector<std::string>{std::string(200, 'c')});
    EXPECT_EQ(Liste(c.r().Supplementalcategories, c.r().Supplementalcategoryanzahl),
              std::vector<std::string>{std::string(40, 's')});

    Rec d;
    Initiptchdl(d.h);
    // The first accented letter would take bytes 32767 and 32768, across the limit. It is dropped
    // whole, and 32766 bytes remain.
    std::string lang(32766, 'y');
    lang += "\xC3\xA9\xC3\xA9";
    pv::iptc::Textsetzen(d.r().Caption, lang);
    pv::iptc::Textsetzen(d.r().Copyright, "after");
    b = Iptcrecorderzeugen(d.h);
    ASSERT_NE(b, nullptr);
    Rec e;
    e.Parse(Inhalt(b));
    DisposeHandle(b);
    EXPECT_EQ(Text(e.r().Caption), std::string(32766, 'y'));
    EXPECT_EQ(Text(e.r().Copyright), "after");
}

TEST_F(IptcCodec, TextHelpers) {
    const std::string d = "xxhello";
    const auto* p = reinterpret_cast<const UInt8*>(d.data());
    // Points behind the two "x", so a helper that ignored the position would return the wrong
    // letters.
    SInt32 pos = 2;
    Ptr t = nullptr;
    Iptcstringholen(p, pos, 5, t, false);
    EXPECT_EQ(pos, 2) << "the position is not advanced";
    EXPECT_EQ(Text(t), "hello");
    DisposePtr(t);
    t = nullptr;
    // A length of zero allocates nothing and leaves the pointer nil.
    Iptcstringholen(p, pos, 0, t, false);
    EXPECT_EQ(t, nullptr);
    Handle l = nullptr;
    SInt32 n = 0;
    // Iptcarrstringholen appends without looking for duplicates, so two calls give two items.
    // Iptclisteergaenzen then finds "hello" in the list and adds nothing, which leaves the count
    // at 2.
    Iptcarrstringholen(p, pos, 5, l, n, true);
    Iptcarrstringholen(p, pos, 5, l, n, true);
    Iptclisteergaenzen(p, pos, 5, l, n, true);
    EXPECT_EQ(Liste(l, n), (std::vector<std::string>{"hello", "hello"}));
    // The handle holds an array of pointers, each a block of its own. The items must go before the
    // array, and no Rec does it here.
    for (SInt32 i = 0; i < n; ++i) DisposePtr(reinterpret_cast<Ptr*>(*l)[i]);
    DisposeHandle(l);
}

TEST_F(IptcCodec, ReplaceQuestionWithoutDialog) {
    struct Fall {
        const char* alt;  // nullptr: no text
        std::string neu;
        SInt32 kontext;
        bool ergebnis;
    };
    // Trailing blanks and the kind of line break do not count as a difference. A nil, empty or
    // blank old text is replaced without asking, and a blank new one never replaces. Truly
    // different texts appear only with contexts 1, 2 and 4, which answer no; context 0 would open
    // the dialog.
    const Fall faelle[] = {
        {"Text  ", "Text", 0, false},       {"a\rb", "a\nb", 0, false}, {"   ", "new", 0, true},
        {nullptr, "new", 0, true},          {"", "new", 0, true},       {"old", "   ", 0, false},
        {"old", "", 0, false},              {"same", "same", 0, false}, {"old", "new", 1, false},
        {"old", "new", 2, false},           {"old", "new", 4, false},
    };
    for (const Fall& f : faelle) {
        Ptr alt = nullptr;
        if (f.alt) {
            // The block is exactly as long as the text and has no closing zero, so the length has
            // to come from the block's size.
            alt = NewPtr(Size(std::strlen(f.alt)));
            std::memcpy(alt, f.alt, std::strlen(f.alt));
        }
        EXPECT_EQ(Anpaueberschreiben(alt, reinterpret_cast<const UInt8*>(f.neu.data()), 0, SInt32(f.neu.size()),
                                     f.kontext, Str255("Caption"), Str255("f")),
                  f.ergebnis)
            << (f.alt ? f.alt : "nil") << " / " << f.neu;
        if (alt) DisposePtr(alt);
    }
}

// Uses the dialog engine's fixture because here the question really runs as a modal dialog.
class IptcReplaceDialog : public pvtest::DialogEngineTest {};

TEST_F(IptcReplaceDialog, AskedInteractivelyAnswersTheDialog) {
    for (DialogItemIndex antwort : {DialogItemIndex(1), DialogItemIndex(2)}) {
        Rec rec;
        // The answer has to be queued first, because the dialog opens and closes inside Parse.
        // Item 1 replaces the text and item 2 keeps it.
        pv::ui::driver::AnswerNextModal(antwort);
        rec.Parse(Ds(2, 120, "first") + Ds(2, 120, "second"), true, false, 0, 0);
        EXPECT_EQ(Text(rec.r().Caption), antwort == 1 ? "second" : "first");
        EXPECT_NE(G_dialogposptr->pos[175], 0) << "the dialog remembers its place";
    }
    // In the browser the question is never asked: the filled field stays.
    Rec rec;
    // No answer is queued for this parse, as context 4 must decide without a dialog.
    rec.Parse(Ds(2, 120, "first") + Ds(2, 120, "second"), true, false, 0, 4);
    EXPECT_EQ(Text(rec.r().Caption), "first");
}

// ---- exiftool reads a block we wrote into a JPEG's APP13 segment.

TEST_F(IptcCodec, ExiftoolReadsWhatWeWrite) {
    const char* exiftool = "/usr/bin/exiftool";
    // The test depends on programs outside the build, so a machine without them skips it and does
    // not fail.
    if (!pvtool::Vorhanden(exiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "tools missing";
    const pvtest::TempDir dir("pv-iptc");
    ASSERT_TRUE(dir.Made());
    const std::string plain = (dir / "plain.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x23", "xc:gray", plain}));

    Rec rec;
    Initiptchdl(rec.h);
    Iptcrec& r = rec.r();
    pv::iptc::Textsetzen(r.Caption, "A caption \xC3\xA9t\xC3\xA9");
    pv::iptc::Textsetzen(r.Byline, "Ann Author");
    pv::iptc::Textsetzen(r.Copyright, "(c) 2026 Ann");
    pv::iptc::Textsetzen(r.City, "Bern");
    pv::iptc::Textsetzen(r.Datecreated, "20260301");
    pv::iptc::Listeanhaengen(r.Keywords, r.Keywordanzahl, "one");
    pv::iptc::Listeanhaengen(r.Keywords, r.Keywordanzahl, "two");
    r.Urgency = 3;
    Handle b = Iptcrecorderzeugen(rec.h);
    ASSERT_NE(b, nullptr);
    const Bytes iim = Inhalt(b);
    DisposeHandle(b);

    // APP13: "Photoshop 3.0\0", one "8BIM" 1028 resource holding the block.
    Bytes res = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};
    // The resource size is a big-endian 32-bit number. It follows the signature, the id 0x0404 =
    // 1028 and an empty name padded to two bytes.
    res.push_back(UInt8(iim.size() >> 24));
    res.push_back(UInt8(iim.size() >> 16));
    res.push_back(UInt8(iim.size() >> 8));
    res.push_back(UInt8(iim.size()));
    res.insert(res.end(), iim.begin(), iim.end());
    // Resource data is padded to an even length, but the size above keeps the true count without
    // the padding byte.
    if (iim.size() % 2) res.push_back(0);
    // The explicit 14 keeps the closing zero, which is part of the identifier and which the plain
    // constructor would drop.
    const std::string kennung("Photoshop 3.0\0", 14);
    // The two bytes behind the marker FF ED are filled in below, once the segment is complete.
    Bytes app13 = {0xFF, 0xED, 0, 0};
    app13.insert(app13.end(), kennung.begin(), kennung.end());
    app13.insert(app13.end(), res.begin(), res.end());
    // A JPEG segment length counts its own two bytes but not the marker, hence the total less 2.
    // It has 16 bits, so the block must stay small enough for a single segment.
    const std::size_t seglaenge = app13.size() - 2;
    app13[2] = UInt8(seglaenge >> 8);
    app13[3] = UInt8(seglaenge);
    Bytes jpeg = pvtool::Lesen(plain);
    ASSERT_GE(jpeg.size(), 2u);
    // The segment goes right behind the two-byte start-of-image marker; the check above makes sure
    // that position exists.
    jpeg.insert(jpeg.begin() + 2, app13.begin(), app13.end());
    const std::string mit = (dir / "iptc.jpg").string();
    pvtool::Schreiben(mit, jpeg);

    std::string aus;
    // Given twice, -s prints bare "Tag: value" lines without column padding, which the exact
    // comparisons below rely on.
    ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-s", "-s", "-IPTC:all", "-charset", "iptc=UTF8", mit}, &aus));
    // The line break is part of the search, so a value with extra characters at its end does not
    // match. exiftool prints the date 20260301 with colons and joins the two keyword datasets with
    // a comma.
    for (const std::string& zeile :
         {std::string("Caption-Abstract: A caption \xC3\xA9t\xC3\xA9"), std::string("By-line: Ann Author"),
          std::string("CopyrightNotice: (c) 2026 Ann"), std::string("City: Bern"),
          std::string("DateCreated: 2026:03:01"), std::string("Keywords: one, two"), std::string("Urgency: 3"),
          std::string("CodedCharacterSet: UTF8"), std::string("ApplicationRecordVersion: 2")})
        EXPECT_NE(aus.find(zeile + "\n"), std::string::npos) << zeile << "\n--- exiftool:\n" << aus;
}

}  // namespace
