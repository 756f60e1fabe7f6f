// EPS and PostScript reading: the hexadecimal comment blocks, the direct
// "%ImageData:" raster and the four-plate separation; the interpreter's
// command (the splitting rule, -dSAFER, the refused switches, the bounding
// box and the pixel ceiling); every outside program started with hostile
// file names through recording stand-in tools; and Ghostscript, fig2dev,
// ddjvu and ImageMagick themselves on files made by the judges.
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <tuple>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "formats/reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/ConvertedFormats.h"
#include "formats/vector/EpsReader.h"
#include "formats/vector/ExternalEditors.h"
#include "formats/vector/MrSid.h"
#include "formats/vector/PostScriptRender.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/UpperServices.h"
#include "foundation/DialogPopups.h"
#include "foundation/DialogItems.h"
#include "metadata/OutsideTools.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace pstest {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::vector<std::string> Gelesen(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> args;
    std::string a;
    while (std::getline(in, a, '\0')) args.push_back(a);
    return args;
}

bool Enthaelt(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// A file name with everything a shell would act on, and a leading dash.
const char* const kFeindlich = "-n \"q\" 'a' `touch bq` $(touch dq) ;x";

class PostScript : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        for (SInt16 i : {40, 55, 61}) strings_[i] = G_prefstrptr->str[i];
        G_origingParameterPtr->Openepswithouthelper = 0;
        G_origingParameterPtr->Openepsinterpreter = 1;
        G_origingParameterPtr->Openepsgs = 0;
        G_origingParameterPtr->Openepsaddshowpage = 1;
        G_origingParameterPtr->Openepsaddshowpageifrequired = 1;
        G_origingParameterPtr->Opentiffmultipagekind = 0;
        G_origingParameterPtr->Epsresolution = 72;
        G_origingParameterPtr->Epsdepth = 32;
        pvtest::FileSandbox::Mkdir(box_.Path("stubs"));
    }
    void TearDown() override {
        for (SInt16 i : {40, 55, 61}) G_prefstrptr->str[i] = strings_[i];
        G_origingParameterPtr->Epsresolution = 150;
        pv::eps::Renderzeitgrenzesetzen(120);
        SetGhostscriptPath("");
        SetDdjvuPath("");
        WriterTest::TearDown();
    }

    // Reads the file with a reader taking (record, buffer, length, spec).
    template <typename Leser>
    Bildrec* Lesen(const std::string& pfad, bool& ok, Leser leser) {
        const Bytes d = pvtool::Lesen(pfad);
        Ptr puffer = NewPtrClear(Size(d.size() + 8192));
        std::copy(d.begin(), d.end(), puffer);
        Bildrec* b = nullptr;
        Initbildptr(b);
        FSSpec spec = pvtest::FileSandbox::Spec(pfad);
        SInt32 laenge = SInt32(d.size());
        ok = leser(b, puffer, laenge, spec);
        DisposePtr(puffer);
        return Behalten(b);
    }
    Bildrec* Eps(const std::string& pfad, bool& ok, SInt32 modus = 1) {
        return Lesen(pfad, ok, [modus](Bildrec* b, Ptr p, SInt32& n, FSSpec& s) {
            bool ab = false;
            return bool(Epsfauspacken(b, p, n, s, modus, nullptr, ab));
        });
    }
    std::string Datei(const std::string& name, const Bytes& inhalt) {
        pvtool::Schreiben(Pfad(name), inhalt);
        return Pfad(name);
    }
    // A stand-in tool that records its arguments (each ended by a zero
    // byte) and copies `ausgabe` to where the real tool would write: the
    // value of -sOutputFile=, else its last argument without a coder
    // prefix ("tiff:").
    std::string Stub(const std::string& name, const std::string& ausgabe) {
        const std::string pfad = box_.Path("stubs/" + name);
        std::ofstream s(pfad);
        s << "#!/bin/sh\n"
          << "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << pfad << ".log'; done\n"
          << "out=; last=\n"
          << "for a in \"$@\"; do last=\"$a\"; case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n"
          << "[ -z \"$out\" ] && out=\"${last#*:}\"\n"
          << (ausgabe.empty() ? std::string("exit 0\n") : "cp '" + ausgabe + "' \"$out\"\n");
        s.close();
        chmod(pfad.c_str(), 0755);
        return pfad;
    }
    std::vector<std::string> Aufruf(const std::string& stub) { return Gelesen(stub + ".log"); }
    std::string Tiff() {
        const std::string t = Pfad("fixture.tif");
        if (!fs::exists(t)) EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "6x4", "xc:#c83c28", t}));
        return t;
    }
    static int Rot(Bildrec* b, SInt32 x = 0, SInt32 y = 0) {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        const UInt8* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
                         std::size_t(y) * PrvGetRowBytes(b->Bildgworld);
        return b->Bildtiefe == 32 ? z[4 * x + 1] : z[x];
    }

private:
    Str255 strings_[123];
};

// The raster of an EPS with "%ImageData:", written as the files that carry
// one are (the marker line ends in CR).
std::string Imagedataeps(const std::string& felder, const std::string& daten, const char* ende = "\r") {
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 2 1\n%ImageData: " + felder + " \"beginimage\"\n" +
           "%%EndComments\nbeginimage" + ende + daten + "\n%%EOF\n";
}

TEST(EpsHexBlocks, LinesPairsAndEnds) {
    struct Fall {
        std::string text;
        Bytes erwartet;
    };
    const Bytes bim = {0x38, 0x42, 0x49, 0x4D};
    const std::vector<Fall> faelle = {
        {"%B: 3 x\n%3842494D\n%E\n", bim},
        {"%B:\r\n% 3842494D\r\n%E\r\n", bim},
        {"%B:\r%%  3842494D\r%E\r", bim},
        {"%B:\n%3842494D0\n%E\n", bim},               // an odd last digit is dropped
        {"%B:\n%zz0a\n%E\n", {0x00, 0x0A}},           // not a digit: 0
        {"%B:\n%E\n", {}},                            // nothing collected
        {"%B:\n%3842", {0x38, 0x42}},                 // ends without its end line
        {"no block here", {}},
    };
    for (const Fall& f : faelle) {
        SInt32 pos = 0, anzahl = -1;
        Handle h = nullptr;
        const bool ok = Hexblockauslesen(f.text.data(), pos, Str255("%B:"), Str255("%E"), h, anzahl,
                                         SInt32(f.text.size()));
        EXPECT_EQ(ok, !f.erwartet.empty()) << f.text;
        EXPECT_EQ(anzahl, SInt32(f.erwartet.size())) << f.text;
        if (h) {
            EXPECT_EQ(Bytes(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + anzahl), f.erwartet);
            DisposeHandle(h);
        }
    }
    EXPECT_EQ(Hexpaarwert('f', 'F'), 0xFF);
    EXPECT_EQ(Hexpaarwert('g', '1'), 0x01);
}

TEST_F(PostScript, ImageDataReadDirectly) {
    G_origingParameterPtr->Openepswithouthelper = 1;
    G_origingParameterPtr->Openepsinterpreter = 99;  // no rendering: a refused raster reads nothing
    const std::string sechs = "\x0a\x14\x1e\x28\x32\x3c";
    bool ok = false;
    Bildrec* b = Eps(Datei("rgb.eps", Text(Imagedataeps("2 1 8 3 0 1 1", sechs))), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Bildbreite, 2);
    EXPECT_EQ(b->Bildtiefe, 32);
    EXPECT_EQ(pvtest::Rgbapixel(b), (Bytes{10, 20, 30, 255, 40, 50, 60, 255}));
    EXPECT_EQ(b->Formatcode, FourCC("EPSF"));
    // Block size 2: one run per channel.
    b = Eps(Datei("planar.eps", Text(Imagedataeps("2 1 8 3 0 2 1", sechs))), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pvtest::Rgbapixel(b), (Bytes{10, 30, 50, 255, 20, 40, 60, 255}));
    // Hexadecimal text, grey: the sample 0 is black (index 255 of the descending ramp).
    b = Eps(Datei("grey.eps", Text(Imagedataeps("2 1 8 1 0 1 2", "00\nff"))), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(Rot(b, 0), 255);
    EXPECT_EQ(pvtest::Rgbapixel(b), (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));
    // CMYK with one pad channel dropped.
    b = Eps(Datei("cmyk.eps", Text(Imagedataeps("1 1 8 4 1 1 1", "\x01\x02\x03\x04\x09"))), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Cmykdaten, 1);
    {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        EXPECT_EQ(Bytes(p, p + 4), (Bytes{1, 2, 3, 4}));
    }
    // Refused, each without a picture and without touching memory for it:
    // a marker line ending in LF alone, an unknown mode or encoding, sizes
    // beyond the ceiling or the largest side.
    for (const auto& [name, inhalt] : std::vector<std::pair<std::string, std::string>>{
             {"lf.eps", Imagedataeps("2 1 8 3 0 1 1", sechs, "\n")},
             {"mode5.eps", Imagedataeps("2 1 8 5 0 1 1", sechs)},
             {"enc3.eps", Imagedataeps("2 1 8 3 0 1 3", sechs)},
             {"huge.eps", Imagedataeps("4000000000 4000000000 8 3 0 1 1", sechs)},
             {"wide.eps", Imagedataeps("40000 1 8 3 0 1 1", sechs)},
             {"zero.eps", Imagedataeps("0 1 8 3 0 1 1", sechs)}}) {
        b = Eps(Datei(name, Text(inhalt)), ok);
        EXPECT_FALSE(ok) << name;
        EXPECT_EQ(b->Bildgworld, nullptr) << name;
        EXPECT_EQ(b->Cmykdaten, 0) << name;
    }
    // Neither "%!PS-Adobe" nor the extension: not taken; the extension alone is enough.
    b = Eps(Datei("rgb.txt", Text("x" + Imagedataeps("2 1 8 3 0 1 1", sechs))), ok);
    EXPECT_FALSE(ok);
    b = Eps(Datei("dos.eps", Text("x" + Imagedataeps("2 1 8 3 0 1 1", sechs))), ok);
    EXPECT_TRUE(ok);
}

TEST_F(PostScript, FourPlatesCombineAndRefuseMismatches) {
    G_origingParameterPtr->Openepswithouthelper = 1;
    G_origingParameterPtr->Openepsinterpreter = 99;
    // Each plate: 2 x 1 RGB, red byte 0 (full ink) at x = 0 and 255 at x = 1.
    const std::string platte = Imagedataeps("2 1 8 3 0 1 1", std::string("\x00\x00\x00\xff\xff\xff", 6));
    for (const char* e : {"C", "M", "Y", "K"}) Datei(std::string("photo.") + e, Text(platte));
    bool ok = false;
    Bildrec* b = Eps(Pfad("photo.M"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Cmykdaten, 1);
    {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        EXPECT_EQ(Bytes(p, p + 8), (Bytes{255, 255, 255, 255, 0, 0, 0, 0}));
    }
    // The Y plate of another size: refused, nothing kept.
    Datei("photo.Y", Text(Imagedataeps("1 1 8 3 0 1 1", std::string("\x00\x00\x00", 3))));
    b = Eps(Pfad("photo.C"), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b->Bildgworld, nullptr);
    // A missing plate.
    fs::remove(Pfad("photo.Y"));
    b = Eps(Pfad("photo.K"), ok);
    EXPECT_FALSE(ok);
}

TEST(OutsideToolLimit, KilledPastItsTimeAndRunInItsFolder) {
    ToolRunOptions optionen;
    optionen.timeLimit = 0.3;
    const auto anfang = std::chrono::steady_clock::now();
    // The shell's child keeps the output open: the whole group goes.
    ToolResult r = RunTool({"/bin/sh", "-c", "sleep 30 & sleep 30"}, optionen);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.Ok());
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, std::chrono::seconds(10));
    std::string ordner;
    ASSERT_EQ(MakeWorkFolder(ordner), noErr);
    optionen.workingFolder = ordner;
    r = RunTool({"/bin/pwd"}, optionen);
    EXPECT_TRUE(r.Ok());
    EXPECT_FALSE(r.timedOut);
    char echt[PATH_MAX];
    EXPECT_EQ(r.output, std::string(realpath(ordner.c_str(), echt)) + "\n");
    RemoveWorkFolder(ordner);
    EXPECT_FALSE(fs::exists(ordner));
}

// A decoder run with an address-space limit has it from its start (the tool
// here reports its own limit); the limit follows the input's size.
TEST(OutsideToolLimit, ADecoderRunsUnderTheAddressSpaceItIsGiven) {
    if (!fs::exists(kPrlimitPath)) GTEST_SKIP() << "prlimit is missing";
    ToolRunOptions optionen;
    optionen.addressSpace = 123456789;
    const ToolResult r = RunTool({kPrlimitPath, "--as", "--output=SOFT", "--noheadings"}, optionen);
    EXPECT_TRUE(r.Ok()) << r.output;
    EXPECT_EQ(r.output, "123456789\n");
    EXPECT_EQ(DecoderAddressSpace(0), UInt64(1) << 30);
    EXPECT_EQ(DecoderAddressSpace(3000), (UInt64(1) << 30) + 3000 * 64);
}

// Every tool runs under a data limit from its start, the default one or its
// own; a tool that meets it fails and is said to have run out of memory, a
// path that cannot be started is not taken for a run.
TEST(OutsideToolLimit, EveryToolRunsUnderADataLimitAndMeetingItIsAFailure) {
    if (!fs::exists(kPrlimitPath)) GTEST_SKIP() << "prlimit is missing";
    EXPECT_GE(ToolDataLimit(), UInt64(2) << 30);
    ToolResult r = RunTool({kPrlimitPath, "--data", "--output=SOFT", "--noheadings"});
    EXPECT_TRUE(r.Ok()) << r.output;
    EXPECT_EQ(r.output, std::to_string(ToolDataLimit()) + "\n");
    ToolRunOptions optionen;
    optionen.dataLimit = 200 << 20;
    r = RunTool({kPrlimitPath, "--data", "--output=SOFT", "--noheadings"}, optionen);
    EXPECT_EQ(r.output, std::to_string(200 << 20) + "\n");
    EXPECT_FALSE(ToolRanOutOfMemory(r));
    if (fs::exists("/usr/bin/python3")) {
        r = RunTool({"/usr/bin/python3", "-c", "x = bytearray(1 << 30)"}, optionen);
        EXPECT_FALSE(r.Ok());
        EXPECT_TRUE(ToolRanOutOfMemory(r)) << r.output;
        EXPECT_EQ(ToolStatus(r), memFullErr);
        EXPECT_EQ(TakeToolMemoryWords(), "the converter (python3) ran out of the 200 MB of memory it may use");
        EXPECT_EQ(TakeToolMemoryWords(), "");
    }
    // Ended by a signal: a failure, never a success.
    r = RunTool({"/bin/sh", "-c", "kill -SEGV $$"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_EQ(ToolStatus(r), ioErr);
    EXPECT_EQ(TakeToolMemoryWords(), "");
    r = RunTool({"/nonexistent/tool"});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(ToolStatus(r), fnfErr);
}

TEST(PostScriptCommand, SplittingRule) {
    struct Fall {
        std::string text;
        std::vector<std::string> woerter;  // empty: refused
    };
    const std::vector<Fall> faelle = {
        {"/usr/bin/gs", {"/usr/bin/gs"}},
        {"  /usr/bin/gs   -dTextAlphaBits=4\t-dGraphicsAlphaBits=4 ", {"/usr/bin/gs", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"}},
        {"\"/usr/bin/gs\" \"-sPAPERSIZE=a4 x\" 'a\"b' c\\ d $(id) `id`",
         {"/usr/bin/gs", "-sPAPERSIZE=a4 x", "a\"b", "c d", "$(id)", "`id`"}},
        {"gs -q", {"/usr/bin/gs", "-q"}},
        {"/usr/bin/gs -dNOSAFER", {}},
        {"/usr/bin/gs -DDelaySafer", {}},
        {"/usr/bin/gs -dSAFER=false", {}},
        {"/usr/bin/gs --permit-file-write=/", {}},
        {"/usr/bin/gs \"-dNOSAFER\"", {}},
        {"/usr/bin/gs \"open", {}},
        {"   ", {}},
        {"bin/gs", {}},
        {"no-such-interpreter-here", {}},
    };
    for (const Fall& f : faelle) {
        std::vector<std::string> w;
        std::string grund;
        const bool ok = pv::eps::Interpretertextteilen(f.text, w, grund);
        EXPECT_EQ(ok, !f.woerter.empty()) << f.text;
        EXPECT_EQ(w, f.woerter) << f.text;
        EXPECT_EQ(grund.empty(), ok) << f.text;
    }
}

TEST(PostScriptCommand, ArgumentsBoundingBoxAndCeiling) {
    using pv::eps::Begrenzung;
    const std::string kopf = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 300 400\nshowpage\n";
    const Begrenzung box = pv::eps::Begrenzunglesen(kopf.data(), SInt32(kopf.size()));
    EXPECT_EQ(box.llx, 100);
    EXPECT_EQ(box.ury, 400);
    const std::string spaet = "%!PS\n%%BoundingBox: (atend)\n";
    EXPECT_EQ(pv::eps::Begrenzunglesen(spaet.data(), SInt32(spaet.size())).urx, 0);
    // The trailer's box: the last one of the file.
    const std::string trailer = spaet + "1 2 moveto\n%%Trailer\n%%BoundingBox: 5 6 70 -80\n%%BoundingBox: 7 8 90 100\n";
    const Begrenzung amende = pv::eps::Begrenzunglesen(trailer.data(), SInt32(trailer.size()));
    EXPECT_TRUE(amende.amende);
    EXPECT_EQ((std::vector<SInt32>{amende.llx, amende.lly, amende.urx, amende.ury}),
              (std::vector<SInt32>{7, 8, 90, 100}));
    // showpage as the program runs it, not where it is only named.
    const std::pair<const char*, bool> seiten[] = {
        {"xx showpage", true},          {"showpag", false},
        {"fill showpage\n%%EOF", true}, {" /sp {showpage} def\n1 1 moveto", false},
        {"/sp { gsave showpage grestore } def sp", false},
        {"% showpage\n(showpage) show", false}, {"/showpage load pop", false},
        {"{ (}) } pop showpage", true},  {"xshowpage showpagex", false},
    };
    for (const auto& [text, erwartet] : seiten)
        EXPECT_EQ(pv::eps::Showpagesuchen(text, SInt32(std::strlen(text))), erwartet) << text;

    pv::eps::Interpreterauftrag a;
    a.box = Begrenzung{0, 0, 612, 792};
    a.aufloesung = 150;
    a.quelle = "/in.eps";
    a.ziel = "/out.tif";
    EXPECT_EQ(pv::eps::Interpreterargumente(a),
              (std::vector<std::string>{"-dSAFER", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiff24nc", "-r150",
                                        "-g1275x1650", "-dEPSFitPage", "-sOutputFile=/out.tif", "-f", "/in.eps", "-c",
                                        "quit"}));
    a.box = box;
    SInt32 links = 0, unten = 0;
    EXPECT_TRUE(Enthaelt(pv::eps::Interpreterargumente(a), "-g625x833"));
    // The page from the origin shows the drawing in place (no fitting), then the margins go.
    EXPECT_FALSE(Enthaelt(pv::eps::Interpreterargumente(a), "-dEPSFitPage"));
    EXPECT_TRUE(pv::eps::Randzuschneiden(a.box, false, 150, links, unten));
    EXPECT_EQ(links, 208);
    EXPECT_EQ(unten, 417);
    a.nurbox = true;
    a.schwarzweiss = true;
    a.showpage = true;
    const std::vector<std::string> nurbox = pv::eps::Interpreterargumente(a);
    EXPECT_TRUE(Enthaelt(nurbox, "-g417x417"));
    EXPECT_TRUE(Enthaelt(nurbox, "-sDEVICE=tiffpack"));
    EXPECT_TRUE(Enthaelt(nurbox, "100 neg 200 neg translate"));
    EXPECT_TRUE(Enthaelt(nurbox, "showpage"));
    EXPECT_FALSE(pv::eps::Randzuschneiden(a.box, true, 150, links, unten));

    // A box of 10^8 points stays under the ceiling and the largest side.
    const SInt64 vorher = pv::graphics::SetMaxImagePixels(SInt64(1) << 20);
    const Begrenzung riesig{0, 0, 100000000, 100000000};
    const double r = pv::eps::Geklemmteaufloesung(150, riesig, false);
    const double seite = r * 1e8 / 72;
    EXPECT_LE(seite * seite, double(1 << 20));
    EXPECT_GT(seite, 900);
    EXPECT_EQ(pv::eps::Geklemmteaufloesung(150, Begrenzung{0, 0, 100, 100}, false), 150);
    pv::graphics::SetMaxImagePixels(vorher);
}

// Every route with a file name a shell would act on: each program gets the
// name as one argument, every Ghostscript call -dSAFER, and nothing the
// name holds is run.
TEST_F(PostScript, HostileNamesReachEveryToolAsOneArgument) {
    ASSERT_TRUE(pvtool::Vorhanden(pvtool::kConvert));
    const std::string tiff = Tiff();
    const std::string feind = std::string(kFeindlich);
    // Route 1 through the interpreter command ("string 40").
    const std::string gs1 = Stub("gs1", tiff);
    G_prefstrptr->str[40] = Str255(gs1 + " -dTextAlphaBits=4");
    const std::string eps = Datei(feind + ".eps", Text("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 4 3\nshowpage\n"));
    bool ok = false;
    Bildrec* b = Eps(eps, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->Bildbreite, 6);
    std::vector<std::string> v = Aufruf(gs1);
    EXPECT_TRUE(Enthaelt(v, eps));
    EXPECT_TRUE(Enthaelt(v, "-dSAFER"));
    EXPECT_EQ(v.at(0), "-dTextAlphaBits=4");
    // The interpreter command that switches safety off runs nothing.
    fs::remove(gs1 + ".log");
    G_prefstrptr->str[40] = Str255(gs1 + " -dNOSAFER");
    Eps(eps, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(gs1 + ".log"));

    // Route 0 (pdfwrite), then the PDF reader on what the stand-in copied.
    const std::string pdf = Pfad("fixture.pdf");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                    "-sOutputFile=" + pdf, "-c", "0 0 36 36 rectfill showpage"}));
    const std::string gs0 = Stub("gs0", pdf);
    SetGhostscriptPath(gs0);
    G_origingParameterPtr->Openepsinterpreter = 0;
    b = Eps(eps, ok);
    EXPECT_TRUE(ok);
    v = Aufruf(gs0);
    EXPECT_TRUE(Enthaelt(v, eps));
    EXPECT_TRUE(Enthaelt(v, "-dSAFER"));
    EXPECT_TRUE(Enthaelt(v, "-sDEVICE=pdfwrite"));

    // FIG ("string 55" + fig2dev) gives an EPS that is read directly.
    G_origingParameterPtr->Openepswithouthelper = 1;
    const std::string rohbild = Datei("raster.eps", Text(Imagedataeps("2 1 8 3 0 1 1", "\x0a\x14\x1e\x28\x32\x3c")));
    const std::string fig2dev = Stub("fig2dev", rohbild);
    G_prefstrptr->str[55] = Str255(box_.Path("stubs"));
    const std::string fig = Datei(feind + ".fig", Text("#FIG 3.2\n"));
    b = Lesen(fig, ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
        bool ab = false;
        return bool(Figauspacken(r, p, n, s, 1, nullptr, ab));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->Formatcode, FourCC(".fig"));
    v = Aufruf(fig2dev);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], "-L");
    EXPECT_EQ(v[3], "10");
    EXPECT_EQ(v[4], fig);

    // XCF in and Photo CD out through "string 61" + convert, coders given.
    const std::string convert = Stub("convert", tiff);
    G_prefstrptr->str[61] = Str255(box_.Path("stubs") + "/");
    const std::string xcf = Datei(feind + ".xcf", Text("gimp xcf file"));
    b = Lesen(xcf, ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
        bool ab = false;
        return bool(Xcfauspacken(r, p, n, s, 1, nullptr, ab));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->Formatcode, FourCC(".xcf"));
    v = Aufruf(convert);
    EXPECT_TRUE(Enthaelt(v, "xcf:" + xcf));
    fs::remove(convert + ".log");
    Bildrec* quelle = Behalten(pvtest::Testbild(8, 6, 32, [](SInt32 x, SInt32) { return UInt32(x * 20); }));
    const std::string pcd = Pfad(feind + ".pcd");
    EXPECT_TRUE(Pcdeinpacken(quelle, quelle->Bildgworld, 8, 6, pvtest::FileSandbox::Spec(pcd), 1, nullptr));
    EXPECT_GT(fs::file_size(pcd), 0u);
    v = Aufruf(convert);
    EXPECT_TRUE(Enthaelt(v, "pcd:" + pcd));
    // The folder of convert must exist: nothing runs, no file is left.
    G_prefstrptr->str[61] = Str255(box_.Path("no such folder/"));
    const std::string pcd2 = Pfad("other.pcd");
    EXPECT_FALSE(Pcdeinpacken(quelle, quelle->Bildgworld, 8, 6, pvtest::FileSandbox::Spec(pcd2), 1, nullptr));
    EXPECT_FALSE(fs::exists(pcd2));

    // DjVu through ddjvu: the counting run and the page run.
    const std::string ddjvu = Stub("ddjvu", tiff);
    SetDdjvuPath(ddjvu);
    const std::string djvu = Datei(feind + ".djvu", Text("AT&TFORM"));
    b = Lesen(djvu, ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
        bool ab = false;
        return bool(Djvuauspacken(r, p, n, s, 1, nullptr, false, ab, nullptr));
    });
    EXPECT_TRUE(ok);
    v = Aufruf(ddjvu);
    EXPECT_EQ(std::count(v.begin(), v.end(), djvu), 2);
    EXPECT_TRUE(Enthaelt(v, "-16"));
    EXPECT_TRUE(Enthaelt(v, "-page=1"));
    // A decoder that runs out of its memory (and says so) is a refusal in
    // words, not a damaged file or a silent failure.
    {
        const std::string knapp = box_.Path("stubs/ddjvu-knapp");
        std::ofstream s(knapp);
        s << "#!/bin/sh\necho 'ddjvu: Cannot allocate image buffer for page 1' >&2\nexit 10\n";
        s.close();
        chmod(knapp.c_str(), 0755);
        SetDdjvuPath(knapp);
        pvtest::Messages meldungen;
        Lesen(djvu, ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
            bool ab = false;
            return bool(Djvuauspacken(r, p, n, s, 1, nullptr, false, ab, nullptr));
        });
        EXPECT_FALSE(ok);
        EXPECT_NE(meldungen.Text().find("cannot be read: the converter (ddjvu-knapp) ran out of the "), std::string::npos)
            << meldungen.Text();
        SetDdjvuPath(ddjvu);
    }

    // SVG through Inkfold.
    const std::string inkfold = Stub("inkfold", pdf);
    struct InkfoldBack {
        std::string path = InkfoldPath();
        ~InkfoldBack() { SetInkfoldPath(path); }
    } inkfoldBack;
    SetInkfoldPath(inkfold);
    const std::string svg = Datei(feind + ".svg", Text("<svg/>"));
    b = Lesen(svg, ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
        bool ab = false;
        return bool(Svgauspacken(r, p, n, s, 1, nullptr, ab));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(b->Formatcode, FourCC("svg "));
    EXPECT_TRUE(Enthaelt(Aufruf(inkfold), svg));

    // Nothing the names hold was run, and no temporary file is left.
    for (const char* spur : {"bq", "dq"}) {
        EXPECT_FALSE(fs::exists(Pfad(spur)));
        EXPECT_FALSE(fs::exists(box_.Path(spur)));
    }
    std::size_t reste = 0;
    for (const auto& e : fs::recursive_directory_iterator(box_.Path("tmp")))
        if (e.path().filename().string().rfind("pv-", 0) == 0) ++reste;
    EXPECT_EQ(reste, 0u);
}

TEST_F(PostScript, PrinterFilesFromTheirPostScriptPart) {
    G_origingParameterPtr->Openepswithouthelper = 1;
    G_origingParameterPtr->Openepsinterpreter = 99;
    const std::string ps = Imagedataeps("2 1 8 3 0 1 1", "\x0a\x14\x1e\x28\x32\x3c");
    const auto prn = [&](const std::string& name, std::size_t vorlauf, bool& ok) {
        const std::string vorn = "\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n" + std::string(vorlauf, 'j') + "\n";
        return Lesen(Datei(name, Text(vorn + "%!PS-Adobe-3.0" + ps.substr(14))), ok,
                     [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
                         bool ab = false;
                         return bool(Prnauspacken(r, p, n, s, 1, nullptr, ab));
                     });
    };
    bool ok = false;
    Bildrec* b = prn("job.prn", 600, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Rot(b, 1), 40);
    prn("late.prn", 10300, ok);
    EXPECT_FALSE(ok);
    prn("job.txt", 600, ok);
    EXPECT_FALSE(ok);
}

// Ghostscript itself: files of the judges open within tolerance of their
// png16m rendering; hostile PostScript is stopped.
class PostScriptTools : public PostScript {
protected:
    // Made once a run, in a folder of its own outside every test's sandbox.
    static const fs::path& Fixtures() {
        static const fs::path pfad = [] {
            char muster[] = "/tmp/pv-postscript-XXXXXX";
            if (!mkdtemp(muster)) return fs::path();
            static std::string ordner = muster;
            std::atexit([] {
                std::error_code ec;
                fs::remove_all(ordner, ec);
            });
            const bool gemacht = pvtool::Ausfuehren(
                {"/usr/bin/python3",
                 (fs::path(PV_FIXTURES_DIR).parent_path().parent_path() / "scripts" / "make-postscript-fixtures")
                     .string(),
                 ordner});
            return gemacht ? fs::path(ordner) : fs::path();
        }();
        return pfad;
    }
    void SetUp() override {
        PostScript::SetUp();
        if (!pvtool::AlleVorhanden({"/usr/bin/gs", "/usr/bin/fig2dev", "/usr/bin/ddjvu", "/usr/bin/c44"}) ||
            Fixtures().empty())
            GTEST_SKIP() << "the PostScript tools are missing";
    }
    void Vergleichen(const fs::path& eps, const fs::path& png, std::vector<SInt32> routen = {0, 1}) {
        for (SInt32 route : routen) {
            SCOPED_TRACE(eps.string() + " route " + std::to_string(route));
            G_origingParameterPtr->Openepsinterpreter = route;
            bool ok = false;
            Bildrec* b = Eps(eps.string(), ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(b->Formatcode, FourCC("EPSF"));
            const pvtest::Rgbabild judge = pvtest::ImageMagickRgba(png, box_.Path("work"));
            ASSERT_EQ(b->Bildbreite, judge.breite);
            ASSERT_EQ(b->Bildhoehe, judge.hoehe);
            const Bytes ours = pvtest::Rgbapixel(b);
            double summe = 0;
            for (std::size_t i = 0; i < ours.size(); ++i) summe += std::abs(int(ours[i]) - int(judge.rgba[i]));
            EXPECT_LT(summe / double(ours.size()), 6.0);
        }
    }
};

TEST_F(PostScriptTools, JudgesFilesOpenLikeTheirRendering) {
    Vergleichen(Fixtures() / "drawing.eps", Fixtures() / "drawing.png");
    Vergleichen(Fixtures() / "photo-im.eps", Fixtures() / "photo-im.png");
    // A box away from the origin, rendered from the origin and cut, or
    // rendered alone.
    const std::string eps = Datei("shifted.eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 160 240\n"
                                                      "%%EndComments\n1 0 0 setrgbcolor 100 200 30 40 rectfill\n"
                                                      "0 0 1 setrgbcolor 130 200 30 20 rectfill\nshowpage\n"));
    const std::string png = Pfad("shifted.png");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                    "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png, eps}));
    Vergleichen(eps, png);
    G_origingParameterPtr->Openepsgs = 1;
    Vergleichen(eps, png, {1});
}

// A box that the header leaves to the trailer ("(atend)"), and a file with a
// DOS EPS header (made by epstool, with a TIFF preview): the drawing is
// rendered at its box, as Ghostscript renders the same drawing whose box
// stands in the header (not a whole page with the drawing in a corner).
TEST_F(PostScriptTools, BoxInTheTrailerOrBehindADosHeader) {
    if (!pvtool::AlleVorhanden({"/usr/bin/epstool"})) GTEST_SKIP() << "epstool is missing";
    const std::string zeichnung = "1 0 0 setrgbcolor 100 200 30 40 rectfill\n"
                                  "0 0 1 setrgbcolor 130 200 30 20 rectfill\n";
    const std::string kopf = Datei("kopf.eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 160 240\n"
                                                    "%%EndComments\n" + zeichnung + "showpage\n%%EOF\n"));
    const std::string ende = Datei("ende.eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n"
                                                    "%%EndComments\n" + zeichnung + "showpage\n%%Trailer\n"
                                                    "%%BoundingBox: 100 200 160 240\n%%EOF\n"));
    const std::string dos = Pfad("dos.eps");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/epstool", "--quiet", "-t4", kopf, dos}));
    ASSERT_EQ(pvtool::Lesen(dos).at(0), 0xC5);
    // A DOS file whose PostScript stands behind its preview, far from the start.
    const std::string dosspaet = Pfad("dos-late.eps");
    {
        const Bytes ps = pvtool::Lesen(kopf);
        Bytes d(30, 0);
        const Bytes vorschau(20000, 0x55);  // stands in for the preview
        const auto le32 = [&d](std::size_t at, UInt32 v) {
            for (int i = 0; i < 4; ++i) d[at + i] = UInt8(v >> (8 * i));
        };
        le32(0, 0xC6D3D0C5u);
        le32(4, UInt32(30 + vorschau.size()));
        le32(8, UInt32(ps.size()));
        le32(20, 30);
        le32(24, UInt32(vorschau.size()));
        d[28] = d[29] = 0xFF;
        d.insert(d.end(), vorschau.begin(), vorschau.end());
        d.insert(d.end(), ps.begin(), ps.end());
        pvtool::Schreiben(dosspaet, d);
    }
    // A DOS file whose PostScript leaves its box to the trailer, the
    // preview behind it.
    const std::string dosende = Pfad("dos-atend.eps");
    {
        const Bytes ps = pvtool::Lesen(ende);
        Bytes d(30, 0);
        const Bytes vorschau(5000, 0x55);
        const auto le32 = [&d](std::size_t at, UInt32 v) {
            for (int i = 0; i < 4; ++i) d[at + i] = UInt8(v >> (8 * i));
        };
        le32(0, 0xC6D3D0C5u);
        le32(4, 30);
        le32(8, UInt32(ps.size()));
        le32(20, UInt32(30 + ps.size()));
        le32(24, UInt32(vorschau.size()));
        d[28] = d[29] = 0xFF;
        d.insert(d.end(), ps.begin(), ps.end());
        d.insert(d.end(), vorschau.begin(), vorschau.end());
        pvtool::Schreiben(dosende, d);
    }
    // Plain PostScript headers (no "EPSF", which the interpreter needs
    // before it crops to a box) with a box: one calls showpage, one only
    // defines a procedure around it, as plotting programs write them.
    const std::string ps2 = Datei("ps2.eps", Text("%!PS-Adobe-2.0\n%%BoundingBox: 100 200 160 240\n" + zeichnung +
                                                  "showpage\n"));
    const std::string definiert = Datei("sp.eps", Text("%!PS-Adobe-2.0\n%%BoundingBox: 100 200 160 240\n"
                                                       " /sp {showpage} def /f {fill} def\n" + zeichnung));
    const std::string png = Pfad("kopf.png");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                    "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png, kopf}));
    // The DOS header names the format whatever the extension: epstool's
    // file as ".ept" and ".epsf", the late PostScript as ".epi".
    const std::string ept = Pfad("dos.ept"), epsf = Pfad("dos.epsf"), epi = Pfad("dos-late.epi");
    pvtool::Schreiben(ept, pvtool::Lesen(dos));
    pvtool::Schreiben(epsf, pvtool::Lesen(dos));
    pvtool::Schreiben(epi, pvtool::Lesen(dosspaet));
    for (const std::string& eps : {ende, dos, dosspaet, dosende, ps2, definiert, ept, epsf, epi}) Vergleichen(eps, png);
}

TEST_F(PostScriptTools, HostilePostScriptIsStopped) {
    const std::string opfer = Datei("victim.txt", Text("keep"));
    for (const std::string& code :
         {"(" + Pfad("written.txt") + ") (w) file (x) writestring", "(" + opfer + ") deletefile",
          std::string("(written.txt) (w) file closefile")}) {
        SCOPED_TRACE(code);
        for (SInt32 route : {0, 1}) {
            G_origingParameterPtr->Openepsinterpreter = route;
            bool ok = false;
            Eps(Datei("hostile.ps", Text("%!PS-Adobe-3.0\n" + code + "\nshowpage\n")), ok);
            EXPECT_FALSE(ok);
        }
    }
    EXPECT_TRUE(fs::exists(opfer));
    EXPECT_FALSE(fs::exists(Pfad("written.txt")));
    for (const auto& e : fs::recursive_directory_iterator(box_.Path("")))
        EXPECT_NE(e.path().filename(), "written.txt") << e.path();
    // An endless loop is stopped at the limit.
    const double grenze = pv::eps::Renderzeitgrenze();
    pv::eps::Renderzeitgrenzesetzen(1.5);
    const auto anfang = std::chrono::steady_clock::now();
    bool ok = true;
    Eps(Datei("loop.ps", Text("%!PS-Adobe-3.0\n{ } loop\n")), ok);
    pv::eps::Renderzeitgrenzesetzen(grenze);  // the renderings below may be slow on a busy machine
    EXPECT_FALSE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, std::chrono::seconds(20));
    // A box of 10^8 points renders within the ceiling.
    const SInt64 vorher = pv::graphics::SetMaxImagePixels(SInt64(1) << 16);
    Bildrec* b = Eps(Datei("big.eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100000000 100000000\n"
                                           "%%EndComments\n0 0 50000000 50000000 rectfill\n")),
                     ok);
    pv::graphics::SetMaxImagePixels(vorher);
    ASSERT_TRUE(ok);
    EXPECT_LE(SInt64(b->Bildbreite) * b->Bildhoehe, SInt64(1) << 16);
    EXPECT_GT(b->Bildbreite, 100);
    // The drawing fills the lower left quarter.
    const Bytes rgba = pvtest::Rgbapixel(b);
    EXPECT_LT(rgba[4 * ((b->Bildhoehe - 5) * b->Bildbreite + 5)], 20);
    EXPECT_GT(rgba[4 * (5 * b->Bildbreite + b->Bildbreite - 5)], 235);
}

TEST_F(PostScriptTools, ConvertedFormats) {
    bool ok = false;
    // FIG from plotutils, at a small resolution (fig2dev magnifies ten times).
    G_origingParameterPtr->Epsresolution = 8;
    Bildrec* b = Lesen((Fixtures() / "plot.fig").string(), ok, [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
        bool ab = false;
        return bool(Figauspacken(r, p, n, s, 1, nullptr, ab));
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Formatcode, FourCC(".fig"));
    EXPECT_GT(b->Bildbreite, 50);
    // The three DjVu pages: counted first, then the page the page setting chooses.
    for (const auto& [art, seitenindex, grau] : std::vector<std::tuple<SInt32, SInt32, int>>{{0, 0, 60}, {3, 2, 180}}) {
        G_origingParameterPtr->Opentiffmultipagekind = art;
        Seitenzaehlerrec seite;
        Seitenzaehlerrec* zaehler = art ? &seite : nullptr;
        b = Lesen((Fixtures() / "three.djvu").string(), ok, [&](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
            bool ab = false;
            return bool(Djvuauspacken(r, p, n, s, 1, nullptr, false, ab, zaehler));
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(b->Seitenanzahl, 3);
        EXPECT_EQ(b->Seitenindex, seitenindex);
        EXPECT_NEAR(pvtest::Rgbapixel(b)[4 * (10 * b->Bildbreite + 10)], grau, 6);
        EXPECT_EQ(b->Formatcode, FourCC("DJVU"));
    }
    // A small XCF: red with a blue square at 2, 1.
    b = Lesen((Fixtures() / "small.xcf").string(), ok,
              [](Bildrec* r, Ptr p, SInt32& n, FSSpec& s) {
                  bool ab = false;
                  return bool(Xcfauspacken(r, p, n, s, 1, nullptr, ab));
              });
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Bildbreite, 8);
    EXPECT_EQ(pvtest::Rgbapixel(b)[0], 255);
    EXPECT_EQ(pvtest::Rgbapixel(b)[4 * (8 * 2 + 3) + 2], 255);
    // Photo CD: ImageMagick reads back what convert wrote.
    Bildrec* quelle = Behalten(pvtest::Testbild(64, 48, 32, [](SInt32 x, SInt32) { return UInt32(x * 3) << 16; }));
    const std::string pcd = Pfad("out.pcd");
    ASSERT_TRUE(Pcdeinpacken(quelle, quelle->Bildgworld, 64, 48, pvtest::FileSandbox::Spec(pcd), 1, nullptr));
    EXPECT_EQ(pvtool::Zeilen({"/usr/bin/identify", "-format", "%m", pcd}), "PCD");
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class MrSid : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(MrSid, SizeRulesAndNotAvailable) {
    struct Fall {
        SInt32 w, h;
        double kleinste;
        bool vorschau;
        SInt32 mb, mh;
        SInt32 b, hh;
    };
    const std::vector<Fall> faelle = {
        {20000, 15000, 1.0 / 64, false, 0, 0, 4000, 3000},
        {50000, 50000, 1.0 / 64, false, 0, 0, 5000, 5000},
        {50000, 50000, 1.0 / 8, false, 0, 0, 6250, 6250},
        {4096, 2048, 1.0 / 32, true, 128, 128, 128, 64},
    };
    for (const Fall& f : faelle) {
        SInt32 b = 0, h = 0;
        pv::eps::Mrsidausgabegroesse(f.w, f.h, f.kleinste, f.vorschau, f.mb, f.mh, true, b, h);
        EXPECT_EQ(b, f.b) << f.w;
        EXPECT_EQ(h, f.hh) << f.w;
    }
    // A fake kit: a grey image decoded at the reduced size.
    static SInt32 dekodiert[2];
    static const pv::eps::MrsidBruecke fake{
        [] { return Boolean(true); },
        [](const char*, SInt32& w, SInt32& h, SInt32& farbraum, double& kl, double& gr) {
            w = 20000, h = 15000, farbraum = 4, kl = 1.0 / 64, gr = 1;
            return SInt32(0);
        },
        [](const char*, void*, SInt32, SInt32 w, SInt32 h, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32& st) {
            dekodiert[0] = w, dekodiert[1] = h, st = 0;
            return SInt32(0);
        }};
    const SInt64 vorher = pv::graphics::SetMaxImagePixels(SInt64(1) << 25);
    const SInt32 reduzieren = G_origingParameterPtr->Openmrsidreduce;
    G_origingParameterPtr->Openmrsidreduce = 1;
    char kopf[8] = "msid";
    Bildrec* b = nullptr;
    Initbildptr(b);
    bool ab = false;
    pvtest::TempDir ordner("pv-mrsid");
    pvtool::Schreiben(ordner / "big.sid", Text("msid"));
    const FSSpec d = pvtest::FileSandbox::Spec((ordner / "big.sid").string());
    pv::eps::Mrsidbrueckesetzen(&fake);
    EXPECT_TRUE(Mrsidauspacken(b, kopf, 4, d, 1, nullptr, false, 0, 0, ab));
    EXPECT_EQ(dekodiert[0], 4000);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(b->Formatcode, FourCC("msid"));
    Fensterinhaltloeschen(b);
    // Interactively the region comes from the import-area dialog: the
    // corners typed there, raised to multiples of 2 at step 2, decode at
    // half the region's size.
    static SInt32 bereich[4];
    static const pv::eps::MrsidBruecke mitbereich{
        fake.verfuegbar, fake.info,
        [](const char*, void*, SInt32, SInt32 w, SInt32 h, SInt32, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1,
           SInt32& st) {
            dekodiert[0] = w, dekodiert[1] = h, st = 0;
            bereich[0] = x0, bereich[1] = y0, bereich[2] = x1, bereich[3] = y1;
            return SInt32(0);
        }};
    pv::eps::Mrsidbrueckesetzen(&mitbereich);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef dlg) {
        const char* ecken[] = {"101", "100", "1099", "600"};
        for (SInt16 i = 0; i < 4; ++i) ItemTextSetzen(dlg, SInt16(5 + i), Str255(ecken[i]));
        Popcontrolwertsetzen(dlg, 10, 2);
    });
    pv::ui::driver::AnswerNextModal(1);
    Initbildptr(b);
    EXPECT_TRUE(Mrsidauspacken(b, kopf, 4, d, 0, nullptr, false, 0, 0, ab));
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(std::vector<SInt32>(bereich, bereich + 4), (std::vector<SInt32>{102, 100, 1100, 600}));
    EXPECT_EQ(dekodiert[0], 499);
    EXPECT_EQ(dekodiert[1], 250);
    Fensterinhaltloeschen(b);
    // Cancelled: nothing decoded, reported set by the reader.
    dekodiert[0] = 0;
    ab = false;
    pv::ui::driver::AnswerNextModal(2);
    Initbildptr(b);
    EXPECT_FALSE(Mrsidauspacken(b, kopf, 4, d, 0, nullptr, false, 0, 0, ab));
    EXPECT_TRUE(ab);
    EXPECT_EQ(dekodiert[0], 0);
    Fensterinhaltloeschen(b);

    // Without the kit: false; interactively the kit-missing dialog, whose
    // second button opens the kit's web page; in a batch a log line only.
    pv::eps::Mrsidbrueckesetzen(nullptr);
    static std::string seite;
    auto& shell = pv::services::Shell();
    const auto vorher_url = shell.Pvopenwebbrowserwithurl;
    shell.Pvopenwebbrowserwithurl = [](const Str255& url) { seite = url.str(); };
    SInt16 gezeigt = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef dlg) { gezeigt = GetWRefCon(GetDialogWindow(dlg)) ? -1 : 4045; });
    pv::ui::driver::AnswerNextModal(2);
    Initbildptr(b);
    EXPECT_FALSE(Mrsidauspacken(b, kopf, 4, d, 0, nullptr, false, 0, 0, ab));
    EXPECT_EQ(gezeigt, 4045);
    EXPECT_EQ(seite.rfind("https://", 0), 0u);
    gezeigt = 0;
    EXPECT_FALSE(Mrsidauspacken(b, kopf, 4, d, 1, nullptr, false, 0, 0, ab));
    EXPECT_EQ(gezeigt, 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    shell.Pvopenwebbrowserwithurl = vorher_url;
    Fensterinhaltloeschen(b);
    G_origingParameterPtr->Openmrsidreduce = reduzieren;
    pv::graphics::SetMaxImagePixels(vorher);
}

// The region rule of the import-area dialog, as a table: an empty region is
// the whole image; corners are raised to the step's multiple but stay inside.
TEST_F(MrSid, RegionOfTheImportDialog) {
    struct Fall {
        SInt32 w, h, stufe, x0, y0, x1, y1;
        std::vector<SInt32> erwartet;
    };
    const std::vector<Fall> faelle = {
        {4000, 3000, 2, 100, 100, 1100, 600, {100, 100, 1100, 600}},
        {4000, 3000, 1, 0, 0, 0, 0, {0, 0, 4000, 3000}},
        {4000, 3000, 3, 1, 2, 3999, 2999, {4, 4, 4000, 3000}},
        {4000, 3000, 2, 3990, 10, 4001, 20, {3990, 10, 4000, 20}},
        {4003, 3001, 3, 0, 0, 4002, 3001, {0, 0, 4000, 3000}},
    };
    for (const Fall& f : faelle) {
        SInt32 x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
        pv::eps::Mrsidbereich(f.w, f.h, f.stufe, x0, y0, x1, y1);
        EXPECT_EQ((std::vector<SInt32>{x0, y0, x1, y1}), f.erwartet) << f.stufe << " " << f.x0;
    }
    EXPECT_EQ(pv::eps::Mrsidfaktor(1), 1);
    EXPECT_EQ(pv::eps::Mrsidfaktor(4), 8);
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class ToolOutput : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

// A failed conversion's output, interactively: the tool output dialog draws
// every line of it in its box (the long one shortened in the middle) and
// remembers where it stood; other owners see nothing.
TEST_F(ToolOutput, DialogShowsEveryLine) {
    std::string gezeichnet;
    bool weiss_innen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef dlg) {
        const auto* text = reinterpret_cast<const std::string*>(GetWRefCon(GetDialogWindow(dlg)));
        if (text) gezeichnet = *text;
        SetPortDialogPort(dlg);
        Toolfehlertextzeichnen(dlg, 3);
        const Rect r = Itemrechteck(dlg, 3);
        RGBColor c;
        GetCPixel(SInt16(r.right - 4), SInt16(r.bottom - 4), &c);
        weiss_innen = c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    });
    G_dialogposptr->pos[218] = 0;
    pv::ui::driver::AnswerNextModal(1);
    Toolfehlerzeigen("convert: no decode delegate\n" + std::string(400, 'x') + "\nlast line", 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(gezeichnet, "convert: no decode delegate\r" + std::string(400, 'x') + "\rlast line");
    EXPECT_TRUE(weiss_innen);
    EXPECT_NE(G_dialogposptr->pos[218], 0);
    gezeichnet.clear();
    Toolfehlerzeigen("batch output", 1);
    EXPECT_TRUE(gezeichnet.empty());
}

TEST_F(PostScript, DesktopPictureKeepsThePngSetting) {
    // gsettings replaced by a recording stand-in on the search path.
    const std::string stub = Stub("gsettings", "");
    const char* alt = std::getenv("PATH");
    const std::string vorher = alt ? alt : "";
    setenv("PATH", (box_.Path("stubs") + ":/usr/bin:/bin").c_str(), 1);
    // A GNOME desktop, whose settings the picture goes through.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string desktopvorher = desktop ? desktop : "";
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    G_origingParameterPtr->Savepngfilter = 3;
    Bildrec* b = Behalten(pvtest::Testbild(5, 4, 32, [](SInt32 x, SInt32) { return UInt32(x * 40) << 8; }));
    Bildalsbackgroundverwenden(b);
    Bildalsbackgroundverwenden(b);
    setenv("PATH", vorher.c_str(), 1);
    if (desktop) setenv("XDG_CURRENT_DESKTOP", desktopvorher.c_str(), 1);
    else unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(G_origingParameterPtr->Savepngfilter, 3);
    const std::vector<std::string> v = Aufruf(stub);
    std::string uri;
    for (const std::string& a : v)
        if (a.rfind("file://", 0) == 0) uri = a;
    ASSERT_FALSE(uri.empty());
    EXPECT_NE(uri.find("Pixvane%20Desktop.png"), std::string::npos) << uri;
    std::size_t pngs = 0;
    for (const auto& e : fs::recursive_directory_iterator(box_.Path("")))
        if (e.path().filename() == "Pixvane Desktop.png") {
            ++pngs;
            EXPECT_EQ(pvtool::Zeilen({"/usr/bin/identify", "-format", "%wx%h", e.path().string()}), "5x4");
        }
    EXPECT_EQ(pngs, 1u);
}

}  // namespace pstest
