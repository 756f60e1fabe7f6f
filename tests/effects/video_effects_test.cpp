// Video effects: a transition's frames at 0 %, 50 % and 100 % follow the
// frame time t / n (cross dissolve: every byte a + (b - a) t / n, rounded;
// a wipe: b where its shape has passed); the default transition is an SMPTE
// wipe of the listed codes; the choosers store only a confirmed choice; a
// single effect renders into the target without touching the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/VideoEffects.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "foundation/DialogPopups.h"
#include "support/dialog_environment.h"

namespace {

constexpr SInt32 kW = 16, kH = 10;

GWorldPtr Puffer(UInt32 (*f)(SInt32, SInt32)) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, kW, kH, 32, nullptr), 0);
    pv::bridges::GWorldLock s(gw);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) pvtest::Zeilenwertsetzen(pvtest::Zeile(gw, y), 32, x, f ? f(x, y) : 0);
    return gw;
}

UInt32 Wert(GWorldPtr gw, SInt32 x, SInt32 y) {
    pv::bridges::GWorldLock s(gw);
    return pvtest::Zeilenwert(pvtest::Zeile(gw, y), 32, x);
}

Handle Beschreibung(OSType typ, SInt32 code = -1) {
    Handle h = NewHandle(0);
    const UInt8 t[4] = {UInt8(typ >> 24), UInt8(typ >> 16), UInt8(typ >> 8), UInt8(typ)};
    EXPECT_EQ(Effektatomsetzen(h, 0x77686174, 1, t, 4), noErr);
    if (code >= 0) {
        const UInt8 c[4] = {0, 0, UInt8(code >> 8), UInt8(code)};
        EXPECT_EQ(Effektatomsetzen(h, 0x77704944, 1, c, 4), noErr);
    }
    return h;
}

class VideoEffects : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        a_ = Puffer([](SInt32 x, SInt32 y) { return 0xFF000000u | UInt32(x * 10) << 16 | UInt32(y * 20) << 8 | 7u; });
        b_ = Puffer([](SInt32, SInt32) { return 0x80F0F0F0u; });
        z_ = Puffer(nullptr);
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        PrvDisposeGWorld(&a_);
        PrvDisposeGWorld(&b_);
        PrvDisposeGWorld(&z_);
        DialogEnvironmentTest::TearDown();
    }
    GWorldPtr a_ = nullptr, b_ = nullptr, z_ = nullptr;
};

TEST_F(VideoEffects, TransitionFramesFollowTheFrameTime) {
    Handle blenden = Beschreibung(kEffektueberblenden);
    Handle wischen = Beschreibung(kEffektsmpte, 1);  // left to right
    for (SInt32 t : {0, 5, 10}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(PrvRenderEffectFrame(a_, b_, z_, blenden, t, 10), noErr);
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) {
                const UInt32 a = Wert(a_, x, y), b = Wert(b_, x, y), z = Wert(z_, x, y);
                for (int k = 0; k < 32; k += 8) {
                    const int ca = int(a >> k & 0xFF), cb = int(b >> k & 0xFF);
                    ASSERT_EQ(int(z >> k & 0xFF), int(std::lround(ca + (cb - ca) * t / 10.0))) << x << "," << y;
                }
            }
        ASSERT_EQ(PrvRenderEffectFrame(a_, b_, z_, wischen, t, 10), noErr);
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x) {
                const bool b = (x + 0.5) / kW < t / 10.0;
                ASSERT_EQ(Wert(z_, x, y), Wert(b ? b_ : a_, x, y)) << x << "," << y;
            }
    }
    DisposeHandle(blenden);
    DisposeHandle(wischen);
}

// The edge and barn-door wipes halfway: b where the shape has passed, with
// u, v the pixel's centre across and down (0 to 1), du, dv its distance
// from the middle (0 to 1).
TEST_F(VideoEffects, EdgeAndBarnDoorWipesHalfway) {
    const struct {
        SInt16 code;
        double (*form)(double u, double v);
    } faelle[] = {
        {1, [](double u, double) { return u; }},
        {8, [](double, double v) { return 1 - v; }},
        {21, [](double u, double) { return std::abs(u - 0.5) * 2; }},
        {22, [](double, double v) { return std::abs(v - 0.5) * 2; }},
        {23, [](double u, double) { return 1 - std::abs(u - 0.5) * 2; }},
        {24, [](double, double v) { return 1 - std::abs(v - 0.5) * 2; }},
        {25, [](double u, double v) { return std::abs(u - v); }},
    };
    // At 5 of 10 frames rows 2 and 7 lie exactly at dv = 0.5: not yet passed.
    for (const SInt32 t : {4, 5})
        for (const auto& f : faelle) {
            SCOPED_TRACE(testing::Message() << "code " << f.code << ", frame " << t);
            Handle h = Beschreibung(kEffektsmpte, f.code);
            ASSERT_EQ(PrvRenderEffectFrame(a_, b_, z_, h, t, 10), noErr);
            int b = 0;
            for (SInt32 y = 0; y < kH; ++y)
                for (SInt32 x = 0; x < kW; ++x) {
                    const bool vorbei = f.form((x + 0.5) / kW, (y + 0.5) / kH) < t / 10.0;
                    b += vorbei;
                    ASSERT_EQ(Wert(z_, x, y), Wert(vorbei ? b_ : a_, x, y)) << x << "," << y;
                }
            EXPECT_GT(b, 0);
            EXPECT_LT(b, kW * kH);
            DisposeHandle(h);
        }
}

TEST_F(VideoEffects, TheDefaultTransitionIsAListedWipe) {
    const std::set<SInt16> codes(std::begin(kSmptecodes), std::end(kSmptecodes));
    EXPECT_EQ(codes.size(), std::size_t(kSmptecodeanzahl));
    // The first wipe of each family is listed, and no number between them.
    for (SInt16 erster : {1, 21, 41, 61, 71, 101, 119, 201, 211, 221, 231, 241, 251, 261, 301, 310, 320, 340, 350, 409, 501})
        EXPECT_EQ(codes.count(erster), 1u) << erster;
    for (SInt16 keiner : {0, 9, 20, 100, 200, 300, 400, 500, 505})
        EXPECT_EQ(codes.count(keiner), 0u) << keiner;
    for (int i = 0; i < 20; ++i) {
        Handle h = nullptr;
        OSType typ = 0;
        ASSERT_EQ(PrvDefaultTransitionEffect(h, typ), noErr);
        EXPECT_EQ(typ, kEffektsmpte);
        UInt8 c[4] = {};
        ASSERT_TRUE(Effektatomlesen(h, 0x77704944, 1, c, 4));
        EXPECT_EQ(codes.count(SInt16(c[2] << 8 | c[3])), 1u);
        DisposeHandle(h);
    }
    // Every wipe starts at a and ends at b.
    for (SInt16 code : kSmptecodes) {
        Handle h = Beschreibung(kEffektsmpte, code);
        ASSERT_EQ(PrvRenderEffectFrame(a_, b_, z_, h, 0, 4), noErr);
        EXPECT_EQ(Wert(z_, kW - 1, kH - 1), Wert(a_, kW - 1, kH - 1)) << code;
        ASSERT_EQ(PrvRenderEffectFrame(a_, b_, z_, h, 4, 4), noErr);
        EXPECT_EQ(Wert(z_, 0, 0), Wert(b_, 0, 0)) << code;
        DisposeHandle(h);
    }
}

TEST_F(VideoEffects, ChoosersStoreOnlyAConfirmedChoice) {
    Handle gewaehlt = Beschreibung(kEffektueberblenden);
    const Size vorher = GetHandleSize(gewaehlt);
    pv::ui::driver::AnswerNextModal(2);
    PrvChooseTransitionEffect(gewaehlt);
    EXPECT_EQ(GetHandleSize(gewaehlt), vorher);

    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { Popcontrolwertsetzen(d, 3, 2); });
    PrvChooseTransitionEffect(gewaehlt);
    UInt8 t[4] = {}, c[4] = {};
    ASSERT_TRUE(Effektatomlesen(gewaehlt, 0x77686174, 1, t, 4));
    ASSERT_TRUE(Effektatomlesen(gewaehlt, 0x77704944, 1, c, 4));
    EXPECT_EQ(t[0], 's');
    EXPECT_EQ(c[3], 1);  // the second entry: the wipe left to right
    DisposeHandle(gewaehlt);

    Handle einzel = nullptr;
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(PrvChooseSingleEffect(einzel, nullptr), -128);
    EXPECT_EQ(einzel, nullptr);
    EXPECT_EQ(PrvChooseSingleEffect(einzel, nullptr), 0);
    ASSERT_NE(einzel, nullptr);

    // The chosen single effect renders into the target, the source stays.
    const UInt32 quelle = Wert(a_, 5, 5);
    EXPECT_EQ(PrvApplySingleEffect(a_, z_, einzel), noErr);
    EXPECT_EQ(Wert(a_, 5, 5), quelle);
    EXPECT_NE(Wert(z_, 5, 5), 0u);
    Handle unbekannt = Beschreibung(0x78787878);
    EXPECT_EQ(PrvApplySingleEffect(a_, z_, unbekannt), paramErr);
    DisposeHandle(unbekannt);
    DisposeHandle(einzel);
}

}  // namespace
