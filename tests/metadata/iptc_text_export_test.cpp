// The IPTC text export: the three line kinds written into an open file
// (columns, quoting, list separators, the picture archive's header and its
// caption splitting), caption lines, and the record utilities (listing,
// merging, typed dates, UTF-8 repair).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/ditl_builder.h"
#include "codecs/Iptc.h"
#include "metadata/IptcText.h"
#include "metadata/IptcUtilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/writer_fixture.h"

namespace {

using pv::iptc::Text;

// Owns one record handle for the length of a scope. Hand on h or r() rather than a copy of the
// struct, since two copies would both run Exitiptchdl on the same handle.
struct Rec {
    Handle h = nullptr;
    Rec() { Initiptchdl(h); }
    ~Rec() { Exitiptchdl(h); }
    Iptcrec& r() { return *Iptcrecholen(h); }
    // The field is passed as a pointer to member, so one helper fills any text field:
    // a.Text_(&Iptcrec::City, "Bern") sets City.
    void Text_(Ptr Iptcrec::*feld, const std::string& s) { pv::iptc::Textsetzen(r().*feld, s); }
    // Appends to the list the record already holds and does not clear it first, so an empty vector
    // leaves the record unchanged.
    void Keywords(const std::vector<std::string>& k) {
        for (const auto& s : k) pv::iptc::Listeanhaengen(r().Keywords, r().Keywordanzahl, s);
    }
};

// The handle is exactly as long as the text, with neither terminator nor length byte, so its size
// is the text's length. An empty string gives a handle of size 0 and skips the copy. The caller
// disposes of it.
Handle Texthandle(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

class IptcExport : public pvtest::WriterTest {
protected:
    // Switches every column off and sets plain format and the ", " separator, so a test turns on
    // just the columns it expects. The base class goes first; the settings written after it are
    // the ones that count.
    void SetUp() override {
        WriterTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        for (SInt32& v : p.Ipctexportarray) v = 0;
        p.Iptcexportformat = 0;
        p.Openexufwidthheight = 0;
        p.Listseparator = Str255(", ");
        for (SInt32& v : p.Ipctarray) v = 0;
    }
    // The lines written by `schreiben` into a fresh (or the given) file.
    std::string Schreiben(const std::function<void(SInt16)>& schreiben, const std::string& name = "out.txt") {
        const FSSpec spec = Spec(name);
        // The result is not checked: a name that exists already is simply opened by the next call
        // and written to further.
        FSpCreate(&spec, 'PXVN', 'TEXT', 0);
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        // Writing starts at the end of the file, so lines already in a given file stay in front of
        // the new ones.
        SetFPos(ref, fsFromLEOF, 0);
        schreiben(ref);
        FSClose(ref);
        // Read only after the file is closed, and in binary, so that tabs and carriage returns are
        // compared byte for byte.
        std::ifstream in(Pfad(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Runs one export of the given kind into a file of its own and returns the whole content. The
    // result therefore never holds lines of an earlier call, and an empty file is what the export
    // finds.
    std::string Zeile(Handle iptc, SInt32 art, Handle kommentar = nullptr, const std::string& datei = "a.jpg") {
        const FSSpec bild = Spec(datei);
        return Schreiben(
            [&](SInt16 ref) { EXPECT_EQ(Iptcinfosichern(bild, iptc, kommentar, nullptr, ref, art), noErr); },
                         "line" + std::to_string(zaehler_++) + ".txt");
    }
    // Numbers the output files, line0.txt, line1.txt and so on. Each test has its own fixture
    // object, so the count starts at 0 again.
    int zaehler_ = 0;
};

TEST_F(IptcExport, KindZeroColumns) {
    Parameterrec& p = *G_origingParameterPtr;
    Rec a;
    a.Keywords({"x", "y"});
    // The index is the column: 0 the file name, 18 the keyword list, 22 the urgency, which is -1
    // in a fresh record. Each column ends with a tab, hence the tab before the return.
    p.Ipctexportarray[0] = p.Ipctexportarray[18] = p.Ipctexportarray[22] = 1;
    EXPECT_EQ(Zeile(a.h, 0), "a.jpg\tx, y\t-1\t\r");

    // Format 1 puts quotes around each column's content and copies quotes inside the text as they
    // are. The tab after the last column stays outside the quotes.
    p.Iptcexportformat = 1;
    a.Text_(&Iptcrec::Caption, "say \"hi\"");
    p.Ipctexportarray[2] = 1;
    EXPECT_EQ(Zeile(a.h, 0), "\"a.jpg\"\t\"say \"hi\"\"\t\"x, y\"\t\"-1\"\t\r") << "numbers are quoted too";

    // Without a record only the file columns are written; the path column
    // holds the POSIX path.
    p.Iptcexportformat = 0;
    // Columns 2, 18 and 22 are still switched on here, yet a null record leaves not even empty
    // cells for them.
    p.Ipctexportarray[1] = 1;
    EXPECT_EQ(Zeile(nullptr, 0), "a.jpg\t" + Pfad("a.jpg") + "\t\r");

    // A list whose last element is nil ends with the separator.
    for (SInt32& v : p.Ipctexportarray) v = 0;
    p.Ipctexportarray[18] = 1;
    // The list's handle holds an array of text pointers, and this is the slot of "y". The slot is
    // set to nil after the text is disposed of, because both the export and the record's
    // destructor would otherwise meet a dangling pointer. The count stays 2.
    Ptr& zweites = reinterpret_cast<Ptr*>(*a.r().Keywords)[1];
    DisposePtr(zweites);
    zweites = nullptr;
    // The line is fetched while the count is still 2. The separator after "x" depends on that
    // count, not on whether the next item has text: "x", then ", ", then nothing.
    const std::string zeile = Zeile(a.h, 0);
    a.Keywords({});
    EXPECT_EQ(zeile, "x, \t\r");
    a.r().Keywordanzahl = 1;  // the nil item is no longer counted

    // Every column in its order, the label, rating and urgency as text.
    for (SInt32& v : p.Ipctexportarray) v = 1;
    // Without the two file columns the expected line can start directly with the caption.
    p.Ipctexportarray[0] = p.Ipctexportarray[1] = 0;
    Rec b;
    // These fifteen fields stand in column order, 2 to 16. Each gets a different text, t0 to t14,
    // so two exchanged columns would show up in the comparison.
    const std::vector<Ptr Iptcrec::*> texte = {&Iptcrec::Caption, &Iptcrec::Captionwriter, &Iptcrec::Headline,
                                               &Iptcrec::Specialinstructions, &Iptcrec::Byline, &Iptcrec::Bylinetitle,
                                               &Iptcrec::Credit, &Iptcrec::Source, &Iptcrec::Objectname,
                                               &Iptcrec::Datecreated, &Iptcrec::City, &Iptcrec::State,
                                               &Iptcrec::Country, &Iptcrec::Reference, &Iptcrec::Category};
    std::string erwartet;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        b.Text_(texte[i], "t" + std::to_string(i));
        erwartet += "t" + std::to_string(i) + "\t";
    }
    pv::iptc::Listeanhaengen(b.r().Supplementalcategories, b.r().Supplementalcategoryanzahl, "sup");
    b.Keywords({"k"});
    b.Text_(&Iptcrec::Copyright, "(c)");
    b.r().Rating = 3;
    b.r().Label = Str31("Red");
    b.r().Urgency = 2;
    pv::iptc::Listeanhaengen(b.r().Contacts, b.r().Contactanzahl, "Ann");
    b.Text_(&Iptcrec::Event, "ev");
    b.Text_(&Iptcrec::Status, "st");
    b.Text_(&Iptcrec::Location, "lo");
    // The address is filled in but missing from the expected line, which shows that kind 0 has no
    // column for it.
    b.Text_(&Iptcrec::Url, "http://not.exported");
    erwartet += "sup\tk\t(c)\t3\tRed\t2\tAnn\tev\tst\tlo\t\r";
    EXPECT_EQ(Zeile(b.h, 0), erwartet);
}

// Kind 1 needs no record: the comment comes in a handle of its own. Returns inside it become
// semicolons, so it stays on one line, and the return at its end is dropped. A null comment leaves
// an empty second cell.
TEST_F(IptcExport, KindOneNameAndComment) {
    Handle k = Texthandle("first line\rsecond line\r");
    EXPECT_EQ(Zeile(nullptr, 1, k), "a.jpg\tfirst line;second line\r");
    DisposeHandle(k);
    EXPECT_EQ(Zeile(nullptr, 1), "a.jpg\t\r");
}

TEST_F(IptcExport, KindTwoPictureArchive) {
    Rec a;
    // The semicolon divides the caption into two cells, "Haus" and "Garten". The expected line
    // holds this pair twice and the undivided caption once more further on.
    a.Text_(&Iptcrec::Caption, "Haus;Garten");
    a.Text_(&Iptcrec::Byline, "Ann");
    a.Text_(&Iptcrec::Datecreated, "20090703");
    a.Text_(&Iptcrec::Country, "CH");
    a.Text_(&Iptcrec::City, "Bern");
    a.Text_(&Iptcrec::Specialinstructions, "note");
    pv::iptc::Listeanhaengen(a.r().Contacts, a.r().Contactanzahl, "Bob");
    std::vector<std::string> k;
    // Twelve keywords are two more than there are single keyword cells. The first ten get a cell
    // each; k11 and k12 share the last cell, each followed by a semicolon and not by the list
    // separator from the settings.
    for (int i = 1; i <= 12; ++i) k.push_back("k" + std::to_string(i));
    a.Keywords(k);

    const FSSpec bild = Spec("a.jpg");
    // Both exports go through the same open file, so the second one finds it no longer empty.
    const std::string text = Schreiben([&](SInt16 ref) {
        Iptcinfosichern(bild, a.h, nullptr, nullptr, ref, 2);
        Iptcinfosichern(bild, a.h, nullptr, nullptr, ref, 2);
    });
    const std::size_t erste = text.find('\r');
    ASSERT_NE(erste, std::string::npos);
    const std::string kopf = text.substr(0, erste);
    EXPECT_EQ(kopf.substr(0, 22), "Dianummer\tPerson\tPerso");
    EXPECT_EQ(kopf.substr(kopf.size() - 22), "\tBildgroesse\tSonstiges");
    // 36 tabs make 37 columns. The expected data line has 36 tabs as well, so header and data stay
    // aligned; a column added to one must be added to the other.
    EXPECT_EQ(std::count(kopf.begin(), kopf.end(), '\t'), 36);

    // Of the date 20090703 only the year appears. Fields without content still take their cell,
    // which is where the runs of tabs come from.
    const std::string daten = "a.jpg\tBob\t\t\tHaus\tGarten\t\tHaus\tGarten\t\t\t\t\t\tAnn\t2009\t\t\t\t\tCH\tBern\t"
                              "Haus;Garten\t\tnote\tk1\tk2\tk3\tk4\tk5\tk6\tk7\tk8\tk9\tk10\t\tk11;k12;\r";
    EXPECT_EQ(text.substr(erste + 1), daten + daten) << "the header line is written only into an empty file";
}

TEST(IptcTextLines, CaptionLines) {
    struct Fall {
        std::string text;
        SInt32 n;
        std::string zeile;
    };
    const Fall faelle[] = {
        {"a\rb\nc", 1, "a"}, {"a\rb\nc", 2, "b"},     {"a\rb\nc", 3, "c"},   {"a\r\nb", 2, "b"},
        {"a\n\rb", 2, "b"},  {"a\r\rb", 2, ""},       {"a\rb\r", 3, "b"},    {"one", 5, "one"},
        {"", 1, ""},         {std::string(300, 'z'), 1, std::string(255, 'z')},
    };
    for (const Fall& f : faelle) {
        Ptr p = nullptr;
        pv::iptc::Textsetzen(p, f.text);
        EXPECT_EQ(Textzeileholen(p, f.n), f.zeile) << f.n;
        if (p) DisposePtr(p);
    }
    EXPECT_EQ(Textzeileholen(nullptr, 1), "");
}

// ---- The record utilities

TEST_F(IptcExport, ListingOfARecord) {
    Rec a;
    // No fields means no handle at all, rather than an empty one. The fresh record's urgency of -1
    // counts as not set and so does not appear.
    EXPECT_EQ(Getiptctexthdl(a.h), nullptr) << "an empty record";
    a.Text_(&Iptcrec::Caption, "cap");
    a.Text_(&Iptcrec::Category, "NON");
    a.r().Urgency = 3;
    a.Keywords({"k1", "k2"});
    Handle h = Getiptctexthdl(a.h);
    ASSERT_NE(h, nullptr);
    // The parts are joined with "; " whatever list separator the settings hold, and the keywords
    // follow as single entries. Building the string from the handle's size would also reveal a
    // stray terminator.
    EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), "cap; NON; 3; k1; k2");
    DisposeHandle(h);
}

TEST_F(IptcExport, MergeByFlags) {
    Rec quelle, ziel;
    quelle.Text_(&Iptcrec::Caption, "new caption");
    quelle.Keywords({"q"});
    quelle.r().Urgency = 4;
    quelle.r().Rating = 5;
    ziel.Text_(&Iptcrec::Caption, "old caption");
    ziel.Text_(&Iptcrec::Headline, "old head");
    ziel.Keywords({"z1", "z2"});
    // The flags count from 1 and the array from 0, so flag 5 is index 4. A set flag protects the
    // destination's field; the others are 0 here and let the source overwrite.
    G_origingParameterPtr->Ipctarray[4] = 1;  // flag 5: keywords kept
    Mergeiptc(quelle.h, ziel.h);
    EXPECT_EQ(Text(ziel.r().Caption), "new caption");
    EXPECT_EQ(ziel.r().Headline, nullptr) << "an empty source field clears the destination's";
    // Two keywords mean that z1 and z2 stayed: replacing them would leave one, appending would
    // make three.
    EXPECT_EQ(ziel.r().Keywordanzahl, 2);
    EXPECT_EQ(ziel.r().Urgency, 4);
    EXPECT_EQ(ziel.r().Rating, 0) << "the rating is never merged";

    G_origingParameterPtr->Ipctarray[4] = 0;
    // A null source acts like an empty record: texts and lists become nil and the urgency goes
    // back to -1, its value for "not set". The keywords go too, as their flag was just cleared.
    Mergeiptc(nullptr, ziel.h);
    EXPECT_EQ(ziel.r().Caption, nullptr);
    EXPECT_EQ(ziel.r().Keywords, nullptr);
    EXPECT_EQ(ziel.r().Keywordanzahl, 0);
    EXPECT_EQ(ziel.r().Urgency, -1);
}

TEST_F(IptcExport, TypedDates) {
    struct Fall {
        const char* eingabe;
        const char* gespeichert;  // nullptr: refused or empty
    };
    // With slashes the month comes first, with dots the day, so 07/03/2009 and 3.7.2009 are the
    // same July day. A year of 09 becomes 2009. Anything after the date and a day that does not
    // exist, such as February 30, make the input invalid.
    const Fall faelle[] = {
        {"07/03/2009", "20090703"}, {"07/03/09", "20090703"}, {"2009-07-03", "20090703"},
        {"3.7.2009", "20090703"},   {"07/03/2009x", nullptr}, {"not a date", nullptr},
        {"02/30/2009", nullptr},    {"", nullptr},
    };
    for (const Fall& f : faelle) {
        Ptr text = nullptr;
        // The field starts with a text, so that refused input is seen to clear it and not just to
        // leave it alone.
        pv::iptc::Textsetzen(text, "old");
        Iptcdatevonstrsetzen(text, Str255(f.eingabe), 1);
        if (f.gespeichert)
            EXPECT_EQ(Text(text), f.gespeichert) << f.eingabe;
        else
            EXPECT_EQ(text, nullptr) << f.eingabe;
        if (text) DisposePtr(text);
    }
}

TEST_F(IptcExport, DatesShownInTheShortForm) {
    pv::ui::driver::Reset();
    // Items are numbered by their place in this list: the button is 1 and the text field 2, the
    // number given to the calls below.
    DialogRef dialog = pvtest::OpenDialog({
        {kButtonDialogItem, {260, 300, 280, 380}, "OK"},
        {kEditTextDialogItem, {110, 10, 130, 200}, ""},
    });
    ASSERT_NE(dialog, nullptr);
    Ptr text = nullptr;
    pv::iptc::Textsetzen(text, "20090703");
    Iptcdatumanzeigen(text, dialog, 2);
    // The date text may go before the item is read: the dialog shows a formatted text of its own.
    DisposePtr(text);
    Str255 gezeigt;
    Itemtextholen(dialog, 2, gezeigt);
    // The short form of the C library's date: month, day, two-digit year.
    EXPECT_EQ(gezeigt.str(), "07/03/09");
    // And typed back, it is the same date.
    Ptr wieder = nullptr;
    Iptcdatevonstrsetzen(wieder, gezeigt, 1);
    EXPECT_EQ(Text(wieder), "20090703");
    if (wieder) DisposePtr(wieder);
    pv::ui::driver::Reset();
}

TEST_F(IptcExport, Utf8Repair) {
    Rec a;
    a.Text_(&Iptcrec::Caption, "caf\xC3\xA9");
    a.Text_(&Iptcrec::City, "Z\x9Frich");  // Mac Roman u with diaeresis
    a.Text_(&Iptcrec::Datecreated, "2009\xFF");
    // 0xE9 is an E with grave accent in Mac Roman but an e with acute accent in Latin-1. The
    // expected C3 88 therefore proves that invalid bytes are read as Mac Roman.
    pv::iptc::Listeanhaengen(a.r().Keywords, a.r().Keywordanzahl, "\xE9t\xE9");
    const std::string lang(20000, '\x8A');  // longer than any fixed buffer
    a.Text_(&Iptcrec::Headline, lang);
    VerifyIPTCUTF8Status(a.h);
    EXPECT_EQ(Text(a.r().Caption), "caf\xC3\xA9") << "valid UTF-8 stays";
    EXPECT_EQ(Text(a.r().City), "Z\xC3\xBCrich");
    EXPECT_EQ(Text(a.r().Datecreated), "2009\xFF") << "the date is left alone";
    EXPECT_EQ(pv::iptc::Listitem(a.r().Keywords, a.r().Keywordanzahl, 0), "\xC3\x88t\xC3\x88");
    std::string erwartet;
    // Each single byte 0x8A, an a with diaeresis, becomes two bytes, so the 20,000 bytes grow to
    // 40,000 and the field needs a larger block.
    for (int i = 0; i < 20000; ++i) erwartet += "\xC3\xA4";
    EXPECT_EQ(Text(a.r().Headline), erwartet);

    // The same repair on a bare handle: one byte becomes two, so the handle must grow, and its
    // size tells the new length.
    Handle h = Texthandle("\xE9");
    Verifyutf8hdl(h);
    EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), "\xC3\x88");
    DisposeHandle(h);
    Handle nil = nullptr;
    // A nil handle has to be accepted; the check is that the call returns.
    Verifyutf8hdl(nil);

    // The output is four bytes without a terminator, hence the explicit length in the comparison.
    // The line feed becomes a return, and the return already there stays.
    char ziel[4] = {};
    Checkxmplinefeedsfordisplay("a\nb\r", 4, ziel);
    EXPECT_EQ(std::string(ziel, 4), "a\rb\r");
}

}  // namespace
