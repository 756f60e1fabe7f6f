// Sounds of the slide show through the audio output (SDL's dummy driver
// here): a sound file plays to its end in about its own time, loops under
// the music task, and a slide's same-name sound (".WAV" beside the picture)
// starts when the slide is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvSound.h"
#include "platform/files/Files.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowLoop.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 16-bit mono WAV file of `n` samples at `rate`.
void Wavschreiben(const std::string& pfad, int rate, int n) {
    std::ofstream f(pfad, std::ios::binary);
    auto u32 = [&](unsigned v) { for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](unsigned v) { for (int i = 0; i < 2; ++i) f.put(char((v >> (8 * i)) & 0xFF)); };
    f << "RIFF";
    u32(36 + 2 * unsigned(n));
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(unsigned(rate));
    u32(unsigned(rate) * 2);
    u16(2);
    u16(16);
    f << "data";
    u32(2 * unsigned(n));
    for (int i = 0; i < n; ++i) u16(unsigned(short((i % 40) * 800 - 16000)) & 0xFFFF);
}

FSSpec Spec(const std::string& pfad) {
    FSSpec d;
    EXPECT_EQ(pv::files::PathToSpec(pfad, d), noErr);
    return d;
}

class SlideshowSound : public ::testing::Test {
protected:
    // No sound card: the dummy driver, unless the run names one; the
    // variable goes back as it was when the suite ends.
    static void SetUpTestSuite() {
        const char* v = std::getenv("SDL_AUDIODRIVER");
        treiber_ = v ? std::optional<std::string>(v) : std::nullopt;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    static void TearDownTestSuite() {
        if (!treiber_) unsetenv("SDL_AUDIODRIVER");
    }
    static inline std::optional<std::string> treiber_;
    pvtest::TempDir ordner_{"pv-slideshow-sound"};
};

TEST_F(SlideshowSound, ASoundPlaysToItsEndInAboutItsOwnTime) {
    const std::string datei = (ordner_ / "ton.wav").string();
    Wavschreiben(datei, 8000, 2400);  // 0.3 s
    PrvSound* ton = nullptr;
    ASSERT_EQ(PrvOpenSound(Spec(datei), ton), noErr);
    EXPECT_EQ(PrvSoundRate(ton), 8000);
    EXPECT_EQ(PrvSoundChannels(ton), 1);
    EXPECT_EQ(PrvSoundLength(ton), 2400);
    const auto start = Clock::now();
    PrvSoundStart(ton);
    EXPECT_FALSE(PrvSoundTask(ton));
    while (!PrvSoundTask(ton) && Clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto dauer = Clock::now() - start;
    EXPECT_TRUE(PrvSoundTask(ton));
    EXPECT_GE(dauer, std::chrono::milliseconds(200));
    EXPECT_LT(dauer, std::chrono::seconds(3));
    EXPECT_EQ(PrvSoundPosition(ton), 2400);
    PrvSoundRewind(ton);
    EXPECT_EQ(PrvSoundPosition(ton), 0);
    PrvDisposeSound(ton);
    EXPECT_EQ(ton, nullptr);
}

TEST_F(SlideshowSound, AFileWithoutSoundIsRefusedAndTheShowStaysSilent) {
    const std::string datei = (ordner_ / "kein.wav").string();
    std::ofstream(datei) << "not a sound";
    PrvSound* ton = nullptr;
    EXPECT_NE(PrvOpenSound(Spec(datei), ton), noErr);
    EXPECT_EQ(ton, nullptr);
    EXPECT_FALSE(Slideshowmusikstarten(Spec(datei)));
    EXPECT_EQ(G_slideshowrec.Musiktask, nullptr);
}

TEST_F(SlideshowSound, BackgroundMusicLoopsOnItsTaskAndStops) {
    const std::string datei = (ordner_ / "musik.wav").string();
    Wavschreiben(datei, 8000, 800);  // 0.1 s, so it loops
    ASSERT_TRUE(Slideshowmusikstarten(Spec(datei)));
    ASSERT_NE(G_slideshowrec.Musiktask, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = Clock::now();
    Slideshowmusikstoppen(G_slideshowrec.Musiktask);
    EXPECT_EQ(G_slideshowrec.Musiktask, nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_F(SlideshowSound, TheSameNameSoundOfTheShownSlidePlays) {
    std::ofstream(ordner_ / "IMG_1.jpg") << "x";
    std::ofstream(ordner_ / "IMG_2.jpg") << "x";
    Wavschreiben((ordner_ / "IMG_1.WAV").string(), 8000, 800);
    Slideshowrec& s = G_slideshowrec;
    s.Gezeigtdatei = Spec((ordner_ / "IMG_1.jpg").string());
    Slideshowsoundstarten();
    ASSERT_NE(s.Tonfilm, nullptr);
    EXPECT_EQ(PrvSoundLength(s.Tonfilm), 800);
    // A slide without a sound of its name stops the one before.
    s.Gezeigtdatei = Spec((ordner_ / "IMG_2.jpg").string());
    Slideshowsoundstarten();
    EXPECT_EQ(s.Tonfilm, nullptr);
    s = Slideshowrec{};
}

}  // namespace

namespace {

// A sound resource of format 1 with one bufferCmd and a sampled-sound header.
std::vector<UInt8> Sndresource(bool erweitert, const std::vector<UInt8>& daten, UInt32 rate, UInt16 kanaele = 1,
                               UInt16 bits = 8) {
    std::vector<UInt8> r;
    auto u16 = [&](unsigned v) {
        r.push_back(UInt8(v >> 8));
        r.push_back(UInt8(v));
    };
    auto u32 = [&](unsigned v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    u16(1);                 // format 1
    u16(1);                 // one modifier: sampled synth
    u16(5);
    u32(0);
    u16(1);                 // one command
    u16(0x8051);            // bufferCmd with the offset flag
    u16(0);
    u32(20);                // the header follows the command
    u32(0);                 // samples follow the header
    const UInt32 frames = UInt32(daten.size()) / (UInt32(bits / 8) * kanaele);
    u32(erweitert ? kanaele : UInt32(daten.size()));
    u32(rate << 16);
    u32(0);
    u32(0);
    r.push_back(erweitert ? 0xFF : 0x00);
    r.push_back(60);
    if (erweitert) {
        u32(frames);
        for (int i = 0; i < 10; ++i) r.push_back(0);  // the AIFF rate
        u32(0);
        u32(0);
        u32(0);
        u16(bits);
        u16(0);
        u32(0);
        u32(0);
        u32(0);
    }
    r.insert(r.end(), daten.begin(), daten.end());
    return r;
}

TEST(SndResource, StandardAndExtendedSampledSoundsDecode) {
    std::vector<SInt16> proben;
    SInt32 rate = 0, kanaele = 0;
    // 8-bit offset samples: 128 is silence, 255 nearly full, 0 the negative end.
    const auto standard = Sndresource(false, {128, 255, 0, 192}, 22050);
    ASSERT_TRUE(PrvDecodeSndResource(standard.data(), standard.size(), proben, rate, kanaele));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(kanaele, 1);
    EXPECT_EQ(proben, (std::vector<SInt16>{0, 127 * 256, -128 * 256, 64 * 256}));
    // Extended: two channels of big-endian 16-bit samples.
    const auto stereo = Sndresource(true, {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01}, 44100, 2, 16);
    ASSERT_TRUE(PrvDecodeSndResource(stereo.data(), stereo.size(), proben, rate, kanaele));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(kanaele, 2);
    EXPECT_EQ(proben, (std::vector<SInt16>{0x1234, -2, -32768, 1}));
    // A header that claims more than the resource holds reads what is there;
    // cut short or compressed, nothing.
    auto kurz = Sndresource(false, {128, 130}, 11025);
    kurz[kurz.size() - 2 - 22 + 7] = 0xFF;  // the length's low byte: 255 samples claimed
    ASSERT_TRUE(PrvDecodeSndResource(kurz.data(), kurz.size(), proben, rate, kanaele));
    EXPECT_EQ(proben.size(), 2u);
    EXPECT_FALSE(PrvDecodeSndResource(standard.data(), 30, proben, rate, kanaele));
    auto komprimiert = standard;
    komprimiert[20 + 20] = 0xFE;
    EXPECT_FALSE(PrvDecodeSndResource(komprimiert.data(), komprimiert.size(), proben, rate, kanaele));
    // Decoded samples play through the output like a file's.
    PrvSound* klang = nullptr;
    ASSERT_EQ(PrvOpenSoundSamples({0, 100, -100, 0}, 8000, 1, klang), noErr);
    EXPECT_EQ(PrvSoundLength(klang), 4);
    PrvDisposeSound(klang);
    EXPECT_EQ(PrvOpenSoundSamples({}, 8000, 1, klang), paramErr);
}

}  // namespace
