// Saving for the web: the dialog's Save writes a JPEG that ImageMagick reads,
// fitted into the size limit (1500 x 1000 into 800 gives 800 x 533; a limit
// of 2000 changes nothing), at 72 pixels per inch when asked; the image keeps
// its size and resolution; the info line's download times. What the copy
// keeps of the image's metadata and profile, judged by exiftool, and the
// dialog's choices kept in the save settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "foundation/DialogItems.h"
#include "fileio/WebExport.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "metadata/Exif.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

class WebExport : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/identify"))
            GTEST_SKIP() << "ImageMagick is missing";
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        if (bild_) Fensterinhaltloeschen(bild_);
        pv::fileio::detail::SetWebExportSettings({});
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    Bildrec* Load(const std::string& path) {
        Bildrec* b = nullptr;
        EXPECT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(path), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        return b;
    }
    static std::string Identify(const std::string& path) {
        std::string out;
        EXPECT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%m %w %h %x", path}, out));
        return out;
    }
    FileSandbox box_;
    Parameterrec saved_{};
    Bildrec* bild_ = nullptr;
};

TEST_F(WebExport, SaveWritesTheFittedJpeg) {
    const std::string source = box_.Path("work/photo.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1500x1000", "gradient:red-blue", "-density", "300",
                                    "-units", "PixelsPerInch", "PNG24:" + source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    const double resolution = bild_->Aufloesungx;
    const struct {
        bool limit;
        SInt32 size;
        bool at72;
        const char* expected;
    } cases[] = {{true, 800, false, "JPEG 800 533"}, {true, 2000, false, "JPEG 1500 1000"},
                 {false, 800, true, "JPEG 360 240 72"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Webexporteinstellungen e;
        e.groessebegrenzen = c.limit;
        e.hoechstgroesse = c.size;
        e.auf72dpi = c.at72;
        e.qualitaet = 80;
        pv::fileio::detail::SetWebExportSettings(e);
        const std::string target = box_.Path("work/web" + std::to_string(++n) + ".jpg");
        pv::ui::driver::AnswerNextFileDialog(target.c_str());
        testing::internal::CaptureStderr();
        Savewww(bild_);  // the dialog answers Save at once
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(FileSandbox::Exists(target));
        EXPECT_EQ(Identify(target).substr(0, std::string(c.expected).size()), c.expected);
        EXPECT_EQ(bild_->Bildbreite, 1500);
        EXPECT_DOUBLE_EQ(bild_->Aufloesungx, resolution);
    }
}

TEST_F(WebExport, TheInfoLineGivesTheDownloadTimes) {
    const std::string ten = Wwwinfotext(640, 480, 10 * 1024);
    EXPECT_EQ(ten.substr(0, 10), "640x480 / ");
    EXPECT_NE(ten.find("Modem: 2s"), std::string::npos) << ten;
    EXPECT_NE(ten.find("DSL: 0s"), std::string::npos) << ten;
    const std::string big = Wwwinfotext(640, 480, 500 * 1024);
    EXPECT_NE(big.find("Modem: 2min 18s"), std::string::npos) << big;
    EXPECT_NE(big.find("ISDN: 1min 4s"), std::string::npos) << big;
}

// The quality slider: a drag of its thumb remakes the preview at each step;
// the preview is the JPEG at the slider's quality as it decodes (Save writes
// that quality, and ImageMagick decodes the file to the preview's pixels);
// the quality field follows the slider.
TEST_F(WebExport, TheSliderRemakesThePreviewAtItsQuality) {
    const std::string source = box_.Path("work/motiv.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "200x150", "gradient:red-blue", "-fill", "yellow",
                                    "-draw", "circle 100,75 100,120", "-fill", "black", "-draw",
                                    "rectangle 20,20 60,60", "PNG24:" + source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    Webexporteinstellungen e;
    e.qualitaet = 90;
    pv::fileio::detail::SetWebExportSettings(e);
    const std::string target = box_.Path("work/slider.jpg");
    pv::ui::driver::AnswerNextFileDialog(target.c_str());

    auto rgba = [](GWorldPtr w) {
        pvtest::Rgbabild b;
        PrvGetGWorldSize(w, &b.breite, &b.hoehe);
        pv::bridges::GWorldLock sperre(w);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(w));
        const SInt32 zeile = PrvGetRowBytes(w);
        for (SInt32 y = 0; y < b.hoehe; ++y)
            for (SInt32 x = 0; x < b.breite; ++x) {
                const UInt8* p = basis + y * zeile + x * 4;
                b.rgba.insert(b.rgba.end(), {p[1], p[2], p[3], 255});
            }
        return b;
    };
    pvtest::Rgbabild erste, letzte;
    SInt32 anfang = 0, qualitaet = 0, feld = 0;
    int schritte = 0;
    pv::fileio::detail::ScopedWebvorschaubeobachter beobachter([&](const pv::fileio::detail::Webvorschau& v) {
        ASSERT_NE(v.vorschau, nullptr);
        if (v.bereit) {
            erste = rgba(v.vorschau);
            anfang = v.qualitaet;
            Point p{};
            ASSERT_TRUE(pv::ui::driver::ControlPartPoint(v.regler, 129, &p));
            pv::ui::driver::Drag(p, Point{p.v, SInt16(p.h - 150)}, 0, 4);
            return;
        }
        ++schritte;
        letzte = rgba(v.vorschau);
        qualitaet = v.qualitaet;
        feld = Integerholen(v.dialog, 11);
    });
    testing::internal::CaptureStderr();
    Savewww(bild_);  // after the drag the dialog answers Save
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(anfang, 90);
    EXPECT_GE(schritte, 2);
    EXPECT_LT(qualitaet, 60);
    EXPECT_GE(qualitaet, 1);
    EXPECT_EQ(feld, qualitaet);
    EXPECT_EQ(letzte.breite, 200);
    EXPECT_GT(pvtest::Abweichung(erste, letzte, false), 2);
    ASSERT_TRUE(FileSandbox::Exists(target));
    std::string q;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%Q", target}, q));
    EXPECT_EQ(q, std::to_string(qualitaet));
    // The preview is that file decoded: by our reader exactly, by ImageMagick
    // within the few levels its own chroma upsampling and rounding give.
    Bildrec* gespeichert = Load(target);
    ASSERT_NE(gespeichert, nullptr);
    EXPECT_EQ(pvtest::Abweichung(pvtest::Rgbapixel(gespeichert), letzte.rgba, 4, 3), 0);
    Fensterinhaltloeschen(gespeichert);
    EXPECT_LE(pvtest::Abweichung(pvtest::ImageMagickRgba(target, box_.Path("work")), letzte, false), 4);
}

// The preview shows the JPEG at actual size; a drag inside it pans it, never
// past its edges, and the screen shows the part moved into view.
TEST_F(WebExport, ThePreviewPansWithTheMouse) {
    const std::string source = box_.Path("work/gross.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "400x300", "gradient:white-black", "-fill", "red",
                                    "-draw", "rectangle 100,80 140,120", "PNG24:" + source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    Webexporteinstellungen e;
    e.qualitaet = 95;
    pv::fileio::detail::SetWebExportSettings(e);
    std::vector<std::pair<SInt32, SInt32>> versaetze;
    UInt32 schirm = 0, erwartet = 0;
    pv::fileio::detail::ScopedWebvorschaubeobachter beobachter([&](const pv::fileio::detail::Webvorschau& v) {
        DialogItemType art = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(v.dialog, 5, &art, &h, &box);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(v.dialog);
        Point mitte{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)};
        Point ecke{SInt16(box.top + 1), SInt16(box.left + 1)};
        LocalToGlobal(&mitte);
        LocalToGlobal(&ecke);
        SetPort(alt);
        if (v.bereit) {
            // Far up and left: the offsets stop at the preview's far edges.
            pv::ui::driver::Drag(mitte, Point{SInt16(mitte.v - 100), SInt16(mitte.h - 100)}, 0, 4);
            pv::ui::driver::Drag(mitte, Point{SInt16(mitte.v - 900), SInt16(mitte.h - 900)}, 0, 2);
            return;
        }
        versaetze.emplace_back(v.dx, v.dy);
        pv::ui::UpdateScreen();  // as the next pass of the event loop would
        RGBColor c{};
        ASSERT_TRUE(pv::ui::GetScreenPixel(ecke.h, ecke.v, &c));
        schirm = UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
        pv::bridges::GWorldLock sperre(v.vorschau);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(v.vorschau)) +
                        (-v.dy) * PrvGetRowBytes(v.vorschau) + (-v.dx) * 4;
        erwartet = UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    });
    testing::internal::CaptureStderr();
    Savewww(bild_);
    testing::internal::GetCapturedStderr();
    // Item 5 is 290 x 160 inside its frame: 288 x 158 of the 400 x 300 show.
    ASSERT_EQ(versaetze.size(), 2u);
    EXPECT_EQ(versaetze[0], (std::pair<SInt32, SInt32>{-100, -100}));
    EXPECT_EQ(versaetze[1], (std::pair<SInt32, SInt32>{-112, -142}));
    EXPECT_EQ(schirm, erwartet);
}

// "[Group] Tag" -> value, as exiftool lists the file (-S -G1 -a -n).
std::map<std::string, std::string> WebExportTags(const std::string& path) {
    std::string text;
    EXPECT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-S", "-G1", "-a", "-n", path}, text));
    std::map<std::string, std::string> tags;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) tags.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return tags;
}

// The three metadata boxes each do what they say, in any combination: EXIF
// kept or not, XMP and IPTC kept or not; "convert for the web" writes sRGB
// pixels (as ImageMagick converts the image's profile to sRGB) at 72 pixels
// per inch without a profile, and without it the profile is embedded and
// the pixels stay as they are.
TEST_F(WebExport, TheMetadataBoxesDecideWhatTheCopyKeeps) {
    const char* const exiftool = "/usr/bin/exiftool";
    const char* const a98 = "/usr/share/color/icc/ghostscript/a98.icc";
    const char* const srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!pvtool::Vorhanden(exiftool) || !FileSandbox::Exists(a98) || !FileSandbox::Exists(srgb))
        GTEST_SKIP() << "exiftool or the ghostscript profiles are missing";
    const std::string source = box_.Path("work/camera.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "80x60", "xc:rgb(60,170,90)", "-density", "300",
                                    "-units", "PixelsPerInch", "-quality", "98", source}));
    ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-q", "-overwrite_original", "-Make=Canon", "-Model=Canon EOS 5D",
                                    "-DateTimeOriginal=2021:06:05 14:03:02", "-IPTC:Keywords=harbour",
                                    "-IPTC:Caption-Abstract=Boats", "-XMP-xmp:Rating=4", "-XMP-dc:Subject=pier",
                                    std::string("-ICC_Profile<=") + a98, source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    ASSERT_TRUE(bild_->Farbprofilaktiv);
    // The source's pixels as ImageMagick converts them to sRGB.
    std::string imSrgb;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, source, "-profile", srgb, "-format", "%[fx:int(255*p{40,30}.r)] "
                                  "%[fx:int(255*p{40,30}.g)] %[fx:int(255*p{40,30}.b)]", "info:"}, imSrgb));
    int er = 0, eg = 0, eb = 0;
    ASSERT_EQ(std::sscanf(imSrgb.c_str(), "%d %d %d", &er, &eg, &eb), 3) << imSrgb;
    const struct {
        bool xmpiptc, exif, fuerweb;
    } cases[] = {{true, true, false}, {false, false, true}, {true, false, true}, {false, true, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "xmp/iptc " << c.xmpiptc << " exif " << c.exif << " web " << c.fuerweb);
        Webexporteinstellungen e;
        e.qualitaet = 95;
        e.xmpiptc = c.xmpiptc;
        e.exif = c.exif;
        e.fuerweb = c.fuerweb;
        pv::fileio::detail::SetWebExportSettings(e);
        const std::string target = box_.Path("work/web" + std::to_string(++n) + ".jpg");
        pv::ui::driver::AnswerNextFileDialog(target.c_str());
        testing::internal::CaptureStderr();
        Savewww(bild_);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(FileSandbox::Exists(target));
        const auto tags = WebExportTags(target);
        const auto has = [&](const char* key) { return tags.count(key) != 0; };
        const auto tag = [&](const char* key) {
            const auto found = tags.find(key);
            return found == tags.end() ? std::string("<missing>") : found->second;
        };
        EXPECT_EQ(has("[IFD0] Make"), c.exif);
        EXPECT_EQ(has("[ExifIFD] DateTimeOriginal"), c.exif);
        if (c.exif) {
            EXPECT_EQ(tag("[IFD0] Model"), "Canon EOS 5D");
            EXPECT_EQ(tag("[ExifIFD] DateTimeOriginal"), "2021:06:05 14:03:02");
        }
        EXPECT_EQ(has("[XMP-xmp] Rating"), c.xmpiptc);
        EXPECT_EQ(has("[IPTC] Keywords"), c.xmpiptc);
        if (c.xmpiptc) {
            EXPECT_EQ(tag("[XMP-xmp] Rating"), "4");
            EXPECT_EQ(tag("[XMP-dc] Subject"), "pier");
            EXPECT_EQ(tag("[IPTC] Keywords"), "harbour");
            EXPECT_EQ(tag("[IPTC] Caption-Abstract"), "Boats");
        }
        EXPECT_EQ(has("[ICC_Profile] ProfileDescription"), !c.fuerweb);
        if (!c.fuerweb) EXPECT_NE(tag("[ICC_Profile] ProfileDescription").find("98"), std::string::npos);
        // The resolution travels in the EXIF data (the copy has no JFIF
        // header).
        if (c.exif) EXPECT_EQ(tag("[IFD0] XResolution"), c.fuerweb ? "72" : "300");
        // The centre pixel, as ImageMagick decodes the copy.
        std::string pixel;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, target, "-format", "%[fx:int(255*p{40,30}.r)] "
                                      "%[fx:int(255*p{40,30}.g)] %[fx:int(255*p{40,30}.b)]", "info:"}, pixel));
        int r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(pixel.c_str(), "%d %d %d", &r, &g, &b), 3) << pixel;
        const int wr = c.fuerweb ? er : 60, wg = c.fuerweb ? eg : 170, wb = c.fuerweb ? eb : 90;
        EXPECT_LE(std::abs(r - wr), 4) << pixel << " / " << imSrgb;
        EXPECT_LE(std::abs(g - wg), 4) << pixel << " / " << imSrgb;
        EXPECT_LE(std::abs(b - wb), 4) << pixel << " / " << imSrgb;
    }
    // The image itself keeps its data.
    EXPECT_TRUE(bild_->Farbprofilaktiv);
    ASSERT_NE(bild_->Exifdaten, nullptr);
    UInt32 breite = 0;
    EXPECT_FALSE(ExifGetTagLong(bild_->Exifdaten, kExifIfd0, 256, breite));
}

// The dialog starts with the choices of the save settings and, on Save,
// writes its boxes back there (the record the preferences store keeps).
TEST_F(WebExport, TheChoicesLiveInTheSaveSettings) {
    const std::string source = box_.Path("work/klein.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "60x40", "gradient:red-blue", "PNG24:" + source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    Webexporteinstellungen e;
    e.qualitaet = 66;
    e.exif = true;
    e.groessebegrenzen = true;
    e.hoechstgroesse = 500;
    e.schaerfen = true;
    e.schaerfe = 40;
    pv::fileio::detail::SetWebExportSettings(e);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 24), 66);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 200), 500);
    std::map<int, SInt16> shown;
    pv::fileio::detail::ScopedWebvorschaubeobachter beobachter([&](const pv::fileio::detail::Webvorschau& v) {
        if (!v.bereit) return;
        for (int item : {6, 7, 8, 9, 13, 16, 19})
            if (ControlRef c = DialogControlHandleHolen(v.dialog, SInt16(item))) shown[item] = GetControlValue(c);
        shown[11] = SInt16(Integerholen(v.dialog, 11));
        // Items 6 and 8 on, 7 off, by clicks in the boxes.
        for (int item : {6, 7, 8}) {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect box{};
            GetDialogItem(v.dialog, SInt16(item), &art, &h, &box);
            GrafPtr alt = nullptr;
            GetPort(&alt);
            SetPortDialogPort(v.dialog);
            Point p{SInt16((box.top + box.bottom) / 2), SInt16(box.left + 6)};
            LocalToGlobal(&p);
            SetPort(alt);
            pv::ui::driver::Click(p);
        }
    });
    const std::string target = box_.Path("work/klein.jpg");
    pv::ui::driver::AnswerNextFileDialog(target.c_str());
    testing::internal::CaptureStderr();
    Savewww(bild_);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown[6], 0);
    EXPECT_EQ(shown[7], 1);
    EXPECT_EQ(shown[8], 0);
    EXPECT_EQ(shown[13], 1);
    EXPECT_EQ(shown[16], 1);
    EXPECT_EQ(shown[11], 66);
    ASSERT_TRUE(FileSandbox::Exists(target));
    const Webexporteinstellungen stored = Webeinstellungenlesen(*G_saveprefsptr);
    EXPECT_TRUE(stored.xmpiptc);
    EXPECT_FALSE(stored.exif);
    EXPECT_TRUE(stored.fuerweb);
    EXPECT_EQ(stored.qualitaet, 66);
    EXPECT_TRUE(stored.groessebegrenzen);
    EXPECT_EQ(stored.hoechstgroesse, 500);
    EXPECT_EQ(stored.schaerfe, 40);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 28), 1);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 32), 0);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 36), 1);
    // A record from before the web settings had words of their own starts
    // at the JPEG quality and the usual largest side.
    Speichereinstellungen leer{};
    Speicherwortsetzen(leer, kSpJpegqualitaet, 85);
    const Webexporteinstellungen alt = Webeinstellungenlesen(leer);
    EXPECT_EQ(alt.qualitaet, 85);
    EXPECT_EQ(alt.hoechstgroesse, 800);
}

// The proposed name is the image's own name with ".jpg" for its extension,
// whatever the name holds: characters Mac Roman lacks, more than 63 bytes;
// an image without a file proposes "unnamed.jpg". Saved as shown, the JPEG
// carries that whole name.
TEST_F(WebExport, TheProposedNameIsTheImagesWholeName) {
    const std::string out = box_.Path("work/out");
    FileSandbox::Mkdir(out);
    const struct {
        const char* source;  // nullptr: an image without a file
        const char* saved;
    } cases[] = {
        {"\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9.png", "\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9.jpg"},
        {"a very long name of a holiday picture taken by the sea at dawn, version two.png",
         "a very long name of a holiday picture taken by the sea at dawn, version two.jpg"},
        {"plain", "plain.jpg"},
        {nullptr, "unnamed.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        Bildrec* b = nullptr;
        if (c.source) {
            const std::string source = box_.Path(std::string("work/") + c.source);
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "30x20", "xc:green", "PNG24:" + source}));
            b = Load(source);
        } else {
            b = pvtest::Testbild(30, 20, 32, [](SInt32, SInt32) { return UInt32(0x00FF00); });
        }
        ASSERT_NE(b, nullptr);
        pv::ui::driver::AnswerNextSaveDialogAsShown(out.c_str());
        testing::internal::CaptureStderr();
        Savewww(b);
        testing::internal::GetCapturedStderr();
        Fensterinhaltloeschen(b);
        const std::string saved = out + "/" + c.saved;
        ASSERT_TRUE(FileSandbox::Exists(saved)) << testing::PrintToString(FileSandbox::List(out));
        EXPECT_EQ(Identify(saved).substr(0, 10), "JPEG 30 20");
        std::remove(saved.c_str());
    }
    EXPECT_TRUE(FileSandbox::List(out).empty()) << testing::PrintToString(FileSandbox::List(out));
}

}  // namespace
