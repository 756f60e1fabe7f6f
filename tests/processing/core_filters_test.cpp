// The built-in filters: each runs from the chooser with its default
// parameters and changes a small image as its description says, with one
// undo level and the alpha byte kept; with a selection only the selected
// pixels change; Cancel in the parameter dialog changes nothing.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/BrightnessContrast.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "processing/CoreFilters.h"
#include "processing/filters/BuiltinFilters.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "support/slider_dialogs.h"
#include "windows/CloseImage.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"

namespace {

constexpr SInt32 kW = 24, kH = 20;

struct Px {
    UInt8 a, r, g, b;
    bool operator==(const Px&) const = default;
};

std::vector<Px> Lesen(const Bildrec* b) {
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    std::vector<Px> v;
    for (SInt32 y = 0; y < b->Bildhoehe; ++y)
        for (SInt32 x = 0; x < b->Bildbreite; ++x) {
            const UInt32 p = pvtest::Zeilenwert(pvtest::Zeile(b->Bildgworld, y), 32, x);
            v.push_back({UInt8(p >> 24), UInt8(p >> 16), UInt8(p >> 8), UInt8(p)});
        }
    return v;
}

class CoreFilters : public pvtest::DialogEnvironmentTest {
protected:
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        DialogEnvironmentTest::TearDown();
    }
    Bildrec* Bild(unsigned seed) {
        Bildrec* b = pvtest::Testbild(kW, kH, 32, [](SInt32, SInt32) { return UInt32(0); });
        b->Filmtyp = FourCC("    ");
        std::mt19937 rng(seed);
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), 32, x, rng());
        bilder_.push_back(b);
        return b;
    }
    // The chooser answers with entry n; every other dialog with its default.
    void Waehlen(SInt16 n, SInt16 antwort = 1) {
        pv::ui::driver::SetHeadlessAnswerObserver([n, antwort](DialogRef d) {
            Str255 titel;
            GetWTitle(GetDialogWindow(d), titel);
            if (titel == "Filters") Popcontrolwertsetzen(d, 3, n);
            else if (antwort != 1) pv::ui::driver::AnswerNextModal(antwort);
        });
    }
    std::vector<Bildrec*> bilder_;
};

double Streuung(const std::vector<Px>& v) {
    double s = 0, q = 0;
    for (const Px& p : v) {
        s += p.g;
        q += double(p.g) * p.g;
    }
    const double m = s / double(v.size());
    return std::sqrt(q / double(v.size()) - m * m);
}

TEST_F(CoreFilters, EachFilterRunsFromTheChooserWithItsDefaultsAsDocumented) {
    using Pruefung = std::function<void(const std::vector<Px>& vorher, const std::vector<Px>& nachher)>;
    const auto jeder = [](std::function<void(const Px&, const Px&)> f) -> Pruefung {
        return [f](const std::vector<Px>& v, const std::vector<Px>& n) {
            for (std::size_t i = 0; i < v.size(); ++i) f(v[i], n[i]);
        };
    };
    const auto r8 = [](double x) { return UInt8(std::clamp(std::lround(x), 0L, 255L)); };
    struct Fall {
        const char* kennung;
        Pruefung pruefen;
    };
    const std::vector<Fall> faelle = {
        {"PVColorInvert", jeder([](const Px& v, const Px& n) {
             EXPECT_EQ(n, (Px{v.a, UInt8(255 - v.r), UInt8(255 - v.g), UInt8(255 - v.b)}));
         })},
        {"PVSepiaTone", jeder([&](const Px& v, const Px& n) {
             EXPECT_EQ(n.r, r8(std::min(255.0, 0.393 * v.r + 0.769 * v.g + 0.189 * v.b)));
             EXPECT_EQ(n.g, r8(std::min(255.0, 0.349 * v.r + 0.686 * v.g + 0.168 * v.b)));
             EXPECT_EQ(n.b, r8(std::min(255.0, 0.272 * v.r + 0.534 * v.g + 0.131 * v.b)));
         })},
        {"PVColorMonochrome", jeder([&](const Px& v, const Px& n) {
             const double l = 0.2125 * v.r + 0.7154 * v.g + 0.0721 * v.b;
             EXPECT_EQ(n.r, r8(l * 153 / 255.0));
             EXPECT_EQ(n.g, r8(l * 115 / 255.0));
             EXPECT_EQ(n.b, r8(l * 77 / 255.0));
         })},
        {"PVColorPosterize", jeder([](const Px& v, const Px& n) {
             for (UInt8 c : {n.r, n.g, n.b}) EXPECT_EQ(c % 51, 0) << int(c);
             EXPECT_LE(std::abs(int(n.g) - int(v.g)), 26);
         })},
        {"PVGaussianBlur",
         [](const std::vector<Px>& v, const std::vector<Px>& n) {
             EXPECT_LT(Streuung(n), Streuung(v) / 3);
         }},
        {"PVPixellate",
         [](const std::vector<Px>&, const std::vector<Px>& n) {
             // Squares of 8 aligned on the centre (150, 150): 150 = 6 mod 8.
             for (SInt32 y = 0; y < kH; ++y)
                 for (SInt32 x = 0; x < kW; ++x) {
                     const SInt32 x0 = 6 + 8 * SInt32(std::floor((x - 6) / 8.0));
                     const SInt32 y0 = 6 + 8 * SInt32(std::floor((y - 6) / 8.0));
                     const Px& erster = n[std::size_t(std::max(y0, 0)) * kW + std::size_t(std::max(x0, 0))];
                     EXPECT_EQ(n[std::size_t(y) * kW + x].r, erster.r) << x << "," << y;
                 }
         }},
        {"PVVignetteEffect",
         [](const std::vector<Px>& v, const std::vector<Px>& n) {
             // Centred on the top-left corner with radius 20.
             EXPECT_EQ(n[0], v[0]);
             const Px& ecke = n.back();
             EXPECT_EQ((Px{v.back().a, 0, 0, 0}), ecke);
         }},
    };
    const auto& liste = Eingebautefilter();
    ASSERT_EQ(liste.size(), faelle.size());
    for (std::size_t i = 0; i < liste.size(); ++i) {
        SCOPED_TRACE(liste[i].kennung);
        ASSERT_STREQ(liste[i].kennung, faelle[i].kennung);
        Bildrec* b = Bild(unsigned(i + 1));
        const auto vorher = Lesen(b);
        Waehlen(SInt16(i + 1));
        Corefilterauswahl(b);
        const auto nachher = Lesen(b);
        EXPECT_NE(nachher, vorher);
        for (std::size_t k = 0; k < vorher.size(); ++k) ASSERT_EQ(nachher[k].a, vorher[k].a);
        faelle[i].pruefen(vorher, nachher);
        ASSERT_EQ(b->Undoanzahl, 1);
        EXPECT_EQ(b->Undoebenen[0].undotextnr, 34);
        Aktbildundo(b);
        EXPECT_EQ(Lesen(b), vorher);
    }
}

TEST_F(CoreFilters, ASelectionLimitsTheFilterAndCancelChangesNothing) {
    Bildrec* b = Bild(40);
    const auto vorher = Lesen(b);
    Filtereintrag e;
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVColorInvert"), e);

    Waehlen(1, 2);  // Cancel
    Corefilter(b, &e);
    EXPECT_EQ(Lesen(b), vorher);
    EXPECT_EQ(b->Undoanzahl, 0);

    b->Markierungsregion = NewRgn();
    const Rect box{0, 0, 6, 10};
    RectRgn(b->Markierungsregion, &box);
    PrvSetLongRect(&b->Markierungsrect, 3, 4, 13, 10);
    b->Markierungrechteckig = true;
    b->Markierungvorhanden = 1;
    Waehlen(1);
    Corefilter(b, &e);
    const auto nachher = Lesen(b);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const Px& v = vorher[std::size_t(y) * kW + x];
            const bool innen = x >= 3 && x < 13 && y >= 4 && y < 10;
            const Px erwartet = innen ? Px{v.a, UInt8(255 - v.r), UInt8(255 - v.g), UInt8(255 - v.b)} : v;
            EXPECT_EQ(nachher[std::size_t(y) * kW + x], erwartet) << x << "," << y;
        }
}

// The parameter dialog of a filter with several rows (Vignette): OK and
// Cancel stand below every row inside the window, nothing overlaps them,
// and each row's information text has the height of a line of its font.
TEST_F(CoreFilters, TheParameterDialogKeepsItsButtonsBelowTheRows) {
    Bildrec* b = Bild(41);
    Filtereintrag e;
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVVignetteEffect"), e);
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        gesehen = true;
        auto rechteck = [&](DialogItemIndex i) {
            DialogItemType t = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, i, &t, &h, &r);
            return r;
        };
        Rect port{};
        GetWindowPortBounds(GetDialogWindow(d), &port);
        const DialogItemIndex n = CountDITL(d);
        ASSERT_GE(n, 4 + 3 * 4 - 1);
        for (DialogItemIndex knopf : {1, 2}) {
            const Rect k = rechteck(knopf);
            EXPECT_LE(k.bottom, port.bottom) << knopf;
            for (DialogItemIndex i = 3; i <= n; ++i) {
                const Rect r = rechteck(i);
                if (r.bottom - r.top <= 1) continue;
                EXPECT_LE(r.bottom, k.top) << "item " << i << " reaches below the top of button " << knopf;
            }
        }
        SetPortDialogPort(d);
        FontInfo f{};
        GetFontInfo(&f);
        for (DialogItemIndex i = 7; i <= n; i += 4) {
            const Rect r = rechteck(i);
            EXPECT_GE(r.bottom - r.top, f.ascent + f.descent) << "information text " << i;
        }
        pv::ui::driver::AnswerNextModal(2);
    });
    Corefilter(b, &e);
    EXPECT_TRUE(gesehen);
}

// The screen pixel at the middle of the image area of the window.
UInt32 Fenstermitte(const Bildrec* b) {
    pv::ui::UpdateScreen();
    GrafPtr port = nullptr;
    GetPort(&port);
    SetPortWindowPort(b->Bildfenster);
    Point p{SInt16((b->Screenrect.top + b->Screenrect.bottom) / 2), SInt16((b->Screenrect.left + b->Screenrect.right) / 2)};
    LocalToGlobal(&p);
    SetPort(port);
    RGBColor c{};
    if (!pv::ui::GetScreenPixel(p.h, p.v, &c)) return 0xFFFFFFFFu;
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
}

// While the parameter dialog is open the image window shows the filter's
// result with the dialog's values, drawn again when a value is typed; the
// image itself changes only after OK, and Cancel leaves it and its window
// as they were.
TEST_F(CoreFilters, TheImageWindowPreviewsTheFilterWithTheDialogsValues) {
    G_origingParameterPtr->Opendisplaykind = 1;
    Bildrec* b = pvtest::Fensterverlaufoeffnen();
    ASSERT_NE(b, nullptr);
    const std::vector<UInt32> vorher = pvtest::Pixel32(b->Bildgworld);
    // Invert: the middle of the window shows the inverted colour.
    Filtereintrag e;
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVColorInvert"), e);
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
        if (gesehen) return;
        gesehen = true;
        ASSERT_NE(b->Screengworld, nullptr);
        ASSERT_NE(b->Screenoriginalgworld, nullptr);
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Screengworld, &w, &h);
        const UInt32 alt = pvtest::Rohwert(b->Screenoriginalgworld, w / 2, h / 2) & 0xFFFFFF;
        EXPECT_EQ(pvtest::Rohwert(b->Screengworld, w / 2, h / 2) & 0xFFFFFF, ~alt & 0xFFFFFF);
        EXPECT_EQ(Fenstermitte(b), ~alt & 0xFFFFFF) << "shown in the window";
        pv::ui::driver::AnswerNextModal(2);
    });
    Corefilter(b, &e);
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(pvtest::Pixel32(b->Bildgworld), vorher) << "Cancel";
    EXPECT_EQ(b->Undoanzahl, 0);
    EXPECT_EQ(b->Screengworld, nullptr);

    // Blur of radius 3: the preview differs from the image; the radius
    // typed as 0 (the first row's text starts selected) shows the image as
    // it is.
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVGaussianBlur"), e);
    for (const bool tippen : {false, true}) {
        SCOPED_TRACE(tippen);
        bool gezeigt = false;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
            ASSERT_NE(b->Screengworld, nullptr);
            gezeigt = true;
            const auto vorschau = pvtest::Pixel32(b->Screengworld);
            const auto original = pvtest::Pixel32(b->Screenoriginalgworld);
            if (tippen)
                EXPECT_EQ(vorschau, original) << "radius 0 typed: the preview is the image";
            else
                EXPECT_NE(vorschau, original) << "radius 3 blurs the preview";
            pv::ui::driver::AnswerNextModal(2);
        });
        if (tippen) pv::ui::driver::TypeText("0");
        Corefilter(b, &e);
        EXPECT_TRUE(gezeigt);
    }
    EXPECT_EQ(pvtest::Pixel32(b->Bildgworld), vorher);

    // Pixellate's one position row takes the pixel clicked in the image
    // window; a click beside the image leaves it. OK applies it there:
    // the squares are aligned on the pixel.
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVPixellate"), e);
    const auto global = [&](SInt32 x, SInt32 y) {
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortWindowPort(b->Bildfenster);
        Point p{SInt16(b->Screenrect.top + y), SInt16(b->Screenrect.left + x)};
        LocalToGlobal(&p);
        SetPort(port);
        return p;
    };
    for (const bool daneben : {true, false}) {
        SCOPED_TRACE(daneben);
        std::string text;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            DialogItemType typ = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, 5, &typ, &h, &r);
            GetDialogItemText(h, t);
            text = std::string(t.view());
            pv::ui::driver::AnswerNextModal(daneben ? 2 : 1);
        });
        // The screen copy (and so the window's image area) is made as the dialog opens.
        Copyscreentogworld(b, 0, true, false);
        const Point p = daneben ? global(-3, 10) : global(30, 20);
        Freescreengworlds(b, false);
        pv::ui::driver::Click(p);
        Corefilter(b, &e);
        EXPECT_EQ(text, daneben ? "[150 150]" : "[30 20]");
    }
    // A click in another window is refused with the beep of modal dialogs.
    {
        const Rect r{500, 600, 560, 700};
        WindowRef andere = NewCWindow(nullptr, &r, Str255("other"), true, documentProc, WindowRef(-1), false, 0);
        ASSERT_NE(andere, nullptr);
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortWindowPort(andere);
        Point p{20, 20};
        LocalToGlobal(&p);
        SetPort(port);
        pv::foundation::ResetModalBeepCount();
        std::string text;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            DialogItemType typ = 0;
            Handle h = nullptr;
            Rect ir{};
            GetDialogItem(d, 5, &typ, &h, &ir);
            GetDialogItemText(h, t);
            text = std::string(t.view());
            pv::ui::driver::AnswerNextModal(2);
        });
        pv::ui::driver::Click(p);
        const std::vector<UInt32> vorher2 = pvtest::Pixel32(b->Bildgworld);
        Corefilter(b, &e);
        EXPECT_EQ(pv::foundation::ModalBeepCount(), 1);
        EXPECT_EQ(text, "[150 150]");
        EXPECT_EQ(pvtest::Pixel32(b->Bildgworld), vorher2);
        DisposeWindow(andere);
    }
    const std::vector<UInt32> nachher = pvtest::Pixel32(b->Bildgworld);
    for (SInt32 y = 20; y < 28; ++y)
        for (SInt32 x = 30; x < 38; ++x) EXPECT_EQ(nachher[std::size_t(y) * 120 + std::size_t(x)], nachher[20 * 120 + 30]);
    EXPECT_NE(nachher[19 * 120 + 30], nachher[20 * 120 + 30]) << "a square begins at row 20";
    EXPECT_NE(nachher[20 * 120 + 29], nachher[20 * 120 + 30]) << "and at column 30";
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    bool abgelehnt = false;
    b->Bildveraendert = false;
    Fenster_loeschen(b, abgelehnt);
    EXPECT_FALSE(abgelehnt);
}

// An image with a profile of its own is drawn matched to the display, and
// so are both live previews in its window: the filter's and the
// adjustment sliders'. Each shows its working copy's middle pixel as Little
// CMS converts it from the image's Adobe RGB-like profile to sRGB.
TEST_F(CoreFilters, BothWindowPreviewsAreColourMatched) {
    const char* const adobe = "/usr/share/color/icc/ghostscript/a98.icc";
    if (!std::filesystem::exists(adobe)) GTEST_SKIP() << "no Adobe RGB compatible profile installed";
    G_origingParameterPtr->Opendisplaykind = 1;
    G_origingParameterPtr->Displayusecolormatching = 1;
    G_origingParameterPtr->Editfullscreenpreview = 1;
    Bildrec* b = pvtest::Fensterverlaufoeffnen();
    ASSERT_NE(b, nullptr);
    bilder_.push_back(b);
    ASSERT_EQ(pv::files::PathToSpec(adobe, b->Farbprofilspec), noErr);
    b->Farbprofilaktiv = true;
    cmsHPROFILE von = cmsOpenProfileFromFile(adobe, "r"), nach = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(von, TYPE_RGB_8, nach, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    auto gematcht = [&](UInt32 rgb) {
        const UInt8 ein[3] = {UInt8(rgb >> 16), UInt8(rgb >> 8), UInt8(rgb)};
        UInt8 aus[3] = {};
        cmsDoTransform(t, ein, aus, 1);
        return UInt32(aus[0]) << 16 | UInt32(aus[1]) << 8 | aus[2];
    };
    auto abstand = [](UInt32 a, UInt32 c) {
        int d = 0;
        for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((c >> s) & 0xFF)));
        return d;
    };
    // The middle pixel of the working copy, and the window over it.
    auto pruefen = [&](const char* wer) {
        ASSERT_NE(b->Screengworld, nullptr) << wer;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Screengworld, &w, &h);
        const UInt32 kopie = pvtest::Rohwert(b->Screengworld, w / 2, h / 2) & 0xFFFFFF;
        ASSERT_GT(abstand(gematcht(kopie), kopie), 8) << wer << ": the two spaces must differ for this colour";
        EXPECT_LE(abstand(Fenstermitte(b), gematcht(kopie)), 1)
            << wer << std::hex << ": shows " << Fenstermitte(b) << ", matched " << gematcht(kopie) << ", unmatched "
            << kopie;
    };

    Filtereintrag e;
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVColorInvert"), e);
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
        if (gesehen) return;
        gesehen = true;
        pruefen("filter preview");
        pv::ui::driver::AnswerNextModal(2);
    });
    Corefilter(b, &e);
    EXPECT_TRUE(gesehen);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);

    int vorschauen = 0;
    {
        pv::effects::detail::ScopedReglerbeobachter beobachter([&](DialogRef d, pv::effects::detail::Reglerereignis ereignis) {
            auto* rec = reinterpret_cast<Reglerrec*>(GetWRefCon(GetDialogWindow(d)));
            if (ereignis == pv::effects::detail::Reglerereignis::kBereit) {
                if (vorschauen == 0) pvtest::Daumenziehen(rec->regler[0], 60);
                return;
            }
            if (!b->Screengworld) return;
            ++vorschauen;
            pruefen("slider preview");
        });
        pv::ui::driver::AnswerNextModal(2);
        Simplehelligkeitkontrast(b);
    }
    EXPECT_GT(vorschauen, 0);
    cmsDeleteTransform(t);
    cmsCloseProfile(von);
    cmsCloseProfile(nach);
}

// The filter preview of an image larger than its window fills the picture
// up to the window's scroll bars and stays off them: the last column and row
// before the 15-pixel strips along the right and the bottom edge show the
// inverted picture, the strips do not.
TEST_F(CoreFilters, TheWindowPreviewReachesTheScrollBarsAndStaysOffThem) {
    G_origingParameterPtr->Opendisplaykind = 1;
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = 2000;
    b->Bildhoehe = 1600;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Dateispec.name = Str63("large.png");
    ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, 2000, 1600, 32, nullptr), 0);
    for (SInt32 y = 0; y < 1600; ++y)
        for (SInt32 x = 0; x < 2000; ++x)
            pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0xFF000000u | UInt32(x % 200) << 16 | UInt32(y % 200) << 8 | 90);
    ASSERT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    bilder_.push_back(b);
    Rect inhalt{};
    GetWindowPortBounds(b->Bildfenster, &inhalt);
    // Points in the window: inside the right scroll bar, inside the bottom
    // one, and just left of and above them in the picture.
    const Point stellen[] = {{SInt16(inhalt.bottom / 2), SInt16(inhalt.right - 7)},
                             {SInt16(inhalt.bottom - 7), SInt16(inhalt.right / 2)},
                             {SInt16(inhalt.bottom / 2), SInt16(inhalt.right - 16)},
                             {SInt16(inhalt.bottom - 16), SInt16(inhalt.right / 2)}};
    auto farben = [&]() {
        pv::ui::UpdateScreen();
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortWindowPort(b->Bildfenster);
        std::vector<UInt32> v;
        for (Point p : stellen) {
            LocalToGlobal(&p);
            RGBColor c{};
            v.push_back(pv::ui::GetScreenPixel(p.h, p.v, &c)
                            ? UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8)
                            : 0xFFFFFFFFu);
        }
        SetPort(port);
        return v;
    };
    // The inverted picture's colour at a point of the window (its top left
    // corner shows the image's).
    auto umgekehrt = [&](Point p) {
        const SInt32 x = p.h - b->Screenrect.left, y = p.v - b->Screenrect.top;
        return ~(UInt32(x % 200) << 16 | UInt32(y % 200) << 8 | 90) & 0xFFFFFF;
    };
    Filtereintrag e;
    Eingebautesfiltereintrag(*Eingebautesfiltersuchen("PVColorInvert"), e);
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
        if (gesehen) return;
        gesehen = true;
        ASSERT_NE(b->Screengworld, nullptr);
        const std::vector<UInt32> mit = farben();
        EXPECT_EQ(mit[2], umgekehrt(stellen[2])) << "the picture beside the right scroll bar";
        EXPECT_EQ(mit[3], umgekehrt(stellen[3])) << "the picture above the bottom scroll bar";
        EXPECT_NE(mit[0], umgekehrt(stellen[0])) << "the right scroll bar";
        EXPECT_NE(mit[1], umgekehrt(stellen[1])) << "the bottom scroll bar";
        pv::ui::driver::AnswerNextModal(2);
    });
    Corefilter(b, &e);
    EXPECT_TRUE(gesehen);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
}

// At 200 % the preview's blur radius is twice the row's value (the screen
// copy shows every pixel twice as wide); the image gets the value itself.
TEST_F(CoreFilters, ThePreviewZoomsRadiusesWithTheWindow) {
    G_origingParameterPtr->Opendisplaykind = 3;
    G_origingParameterPtr->Opendisplaypercent = 200;
    Bildrec* b = pvtest::Fensterverlaufoeffnen();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Zoomfaktorx, 2.0);
    const Eingebautesfilter& blur = *Eingebautesfiltersuchen("PVGaussianBlur");
    Filtereintrag e;
    Eingebautesfiltereintrag(blur, e);
    // The screen copy as it is, filtered with a radius in hundredths.
    const auto gefiltert = [&](double hundertstel) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Screenoriginalgworld, &w, &h);
        GWorldPtr kopie = nullptr;
        EXPECT_EQ(PrvNewGWorld(&kopie, w, h, 32, nullptr), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(kopie, x, y, pvtest::Rohwert(b->Screenoriginalgworld, x, y));
        Filterwert radius;
        radius.schluessel = "inputRadius";
        radius.zahl = hundertstel;
        EXPECT_EQ(PVApplyFilter(blur, kopie, {radius}, nullptr), noErr);
        const auto v = pvtest::Pixel32(kopie);
        PrvDisposeGWorld(&kopie);
        return v;
    };
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
        ASSERT_NE(b->Screengworld, nullptr);
        gesehen = true;
        const auto vorschau = pvtest::Pixel32(b->Screengworld);
        EXPECT_EQ(vorschau, gefiltert(600)) << "radius 3 at 200 %";
        EXPECT_NE(vorschau, gefiltert(300));
        pv::ui::driver::AnswerNextModal(2);
    });
    Corefilter(b, &e);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_TRUE(gesehen);
    bool abgelehnt = false;
    b->Bildveraendert = false;
    Fenster_loeschen(b, abgelehnt);
    EXPECT_FALSE(abgelehnt);
}

TEST_F(CoreFilters, ColourTextsRoundTrip) {
    RGBColor c{};
    ASSERT_TRUE(Corefarbelesen("(0.600 0.450 0.300 1)", c));
    EXPECT_EQ(c.red, 153 * 257);
    EXPECT_EQ(c.green, 115 * 257);
    EXPECT_EQ(c.blue, 77 * 257);
    EXPECT_EQ(Corefarbtext(c), "(0.600 0.451 0.302 1)");
    EXPECT_FALSE(Corefarbelesen("(red)", c));
}

}  // namespace
