// IPTC fields by number: giving each field as text (dates with dashes, lists
// joined, numbers as digits, a buffer too small) and setting them (dates,
// list splitting and its limit, labels, the replace question).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metadata/Iptc.h"
#include "metadata/IptcFields.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"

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

}  // namespace
