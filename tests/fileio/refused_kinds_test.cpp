#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/FormatDecision.h"
#include "foundation/Messages.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

// Message numbers that ALRTOK reported (read from its console line) while
// `f` ran; messages are kept quiet (not normal routing).
template <typename F>
std::vector<int> Meldungen(F f) {
    const SInt32 verbose = G_origingParameterPtr->Miscverboseconsole;
    const bool normal = G_messagenormal;
    G_origingParameterPtr->Miscverboseconsole = 1;
    G_messagenormal = false;
    testing::internal::CaptureStderr();
    f();
    const std::string aus = testing::internal::GetCapturedStderr();
    G_origingParameterPtr->Miscverboseconsole = verbose;
    G_messagenormal = normal;
    std::vector<int> nummern;
    const std::string marke = "[PV] Error (ALRTOK): ";
    for (std::size_t p = aus.find(marke); p != std::string::npos; p = aus.find(marke, p + 1))
        nummern.push_back(std::stoi(aus.substr(p + marke.size())));
    return nummern;
}

std::string Meldungstext(int n) {
    Str255 s;
    PVGetIndString(s, 400, SInt16(n));
    return s.str();
}

// A file's data as the open routine holds it: the bytes, then zeros.
std::vector<char> Daten(const std::string& kopf) {
    std::vector<char> d(kopf.begin(), kopf.end());
    d.resize(d.size() + kPufferreserve, '\0');
    return d;
}

struct Fall {
    OSType typ;
    const char* name;
    bool abgelehnt;
    int meldung;  // 0: none
};

// Before reading: by file type and extension.
TEST(RefusedKinds, ByTypeAndExtensionBeforeReading) {
    const Fall faelle[] = {
        {FourCC("JPEG"), "plan.dwg", true, 278},
        {FourCC("????"), "PLAN.DwG", true, 278},
        {FourCC("????"), "part.dxf", true, 279},
        {FourCC("????"), "part.IGS", true, 279},
        {FourCC("SITD"), "archive", true, 72},
        {FourCC("osax"), "addition", true, 0},
        {FourCC("DBSE"), "table.dbf", true, 0},
        {FourCC("ZIP\xA5"), "packed", true, 0},
        {FourCC("JPEG"), "photo.jpg", false, 0},
        {FourCC("????"), "dwg", false, 0},        // no extension
        {FourCC("????"), "plan.dwg.jpg", false, 0},
        {FourCC("sitd"), "lower", false, 0},      // types are compared exactly
        // The content rows are not looked at here.
        {FourCC("PACT"), "old.rar", false, 0},
        {FourCC("????"), "movie.avi", false, 0},
    };
    for (const Fall& f : faelle) {
        bool ergebnis = false;
        const std::vector<int> m = Meldungen([&] { ergebnis = Dateiablehnen(f.typ, Str255(f.name), 1); });
        EXPECT_EQ(ergebnis, f.abgelehnt) << f.name;
        EXPECT_EQ(m, f.meldung ? std::vector<int>{f.meldung} : std::vector<int>{}) << f.name;
    }
}

// At the start of content recognition: type, extension and the first bytes.
TEST(RefusedKinds, ByContentTypeAndExtension) {
    struct Inhaltsfall {
        OSType typ;
        const char* name;
        std::string kopf;
        bool abgelehnt;
        int meldung;
    };
    const Inhaltsfall faelle[] = {
        {FourCC("????"), "archive.bin", "SIT!rest", true, 72},
        {FourCC("PACT"), "packed", "data", true, 72},
        {FourCC("dat5"), "doc", "", true, 101},
        {FourCC("XDOC"), "doc", "", true, 101},
        {FourCC("VrkR"), "doc", "", true, 101},
        {FourCC("CWGR"), "doc", "", true, 101},
        {FourCC("rohd"), "doc", "", true, 101},
        {FourCC("????"), "clip.AVI", "RIFF", true, 101},
        {FourCC("????"), "setup.exe", "MZ", true, 114},
        {FourCC("????"), "chart.vsd", "", true, 254},
        {FourCC("????"), "photos.rar", "Rar!\x1A\x07", true, 258},
        {FourCC("????"), "photos.rar", "PK\x03\x04", false, 0},  // not a RAR archive inside
        {FourCC("????"), "photos.zip", "Rar!", false, 0},        // not named as one
        {FourCC("????"), "tiny.bin", "SIT", false, 0},           // shorter than the signature
        {FourCC("????"), "sit.bin", "sit!", false, 0},
        {FourCC("JPEG"), "photo.jpg", "\xFF\xD8\xFF", false, 0},
        {FourCC("SITD"), "archive", "", false, 0},               // the row before reading
    };
    for (const Inhaltsfall& f : faelle) {
        std::vector<char> daten = Daten(f.kopf);
        Ptr puffer = daten.data();
        FSSpec datei;
        datei.name = Str63(f.name);
        bool ergebnis = false;
        const std::vector<int> m =
            Meldungen([&] { ergebnis = Archivablehnen(puffer, datei, f.typ, 1); });
        EXPECT_EQ(ergebnis, f.abgelehnt) << f.name << " " << f.kopf;
        EXPECT_EQ(m, f.meldung ? std::vector<int>{f.meldung} : std::vector<int>{}) << f.name;
    }

    // Without data only the type and name rows can match.
    Ptr nichts = nullptr;
    FSSpec datei;
    for (const char* name : {"archive.bin", "photos.rar"}) {
        datei.name = Str63(name);
        bool ergebnis = true;
        EXPECT_TRUE(Meldungen([&] { ergebnis = Archivablehnen(nichts, datei, FourCC("????"), 1); }).empty());
        EXPECT_FALSE(ergebnis) << name;
    }
    datei.name = Str63("setup.exe");
    bool ergebnis = false;
    EXPECT_EQ(Meldungen([&] { ergebnis = Archivablehnen(nichts, datei, FourCC("????"), 1); }), std::vector<int>{114});
    EXPECT_TRUE(ergebnis);
}

// Every message names the file; the script that runs gets the text.
TEST(RefusedKinds, MessagesNameTheFile) {
    for (int n : {72, 101, 114, 254, 258, 278, 279}) {
        const std::string text = Meldungstext(n);
        EXPECT_NE(text.find('#'), std::string::npos) << n << ": " << text;
    }
    G_scriptaktiv = true;
    G_ScriptResultStr.clear();
    EXPECT_TRUE(Dateiablehnen(FourCC("????"), Str255("house.dwg"), 0));
    G_scriptaktiv = false;
    EXPECT_NE(G_ScriptResultStr.str().find("house.dwg"), std::string::npos) << G_ScriptResultStr.str();
}

}  // namespace
