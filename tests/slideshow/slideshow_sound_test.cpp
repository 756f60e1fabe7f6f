// Sounds of the slide show through the audio output (SDL's dummy driver
// here): a sound file plays to its end in about its own time, loops under
// the music task, and a slide's same-name sound (".WAV" beside the picture)
// starts when the slide is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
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
