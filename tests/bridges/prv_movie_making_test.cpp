// Movies made from the temporary pictures, judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvMovieExport.h"
#include "foundation/WorkThreads.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Navigation.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;

class MovieMaking : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden("/usr/bin/ffprobe") || !pvtool::Vorhanden("/usr/bin/ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_EQ(pv::files::FindFolderPath(kTemporaryFolderType, true, temp_), noErr);
    }

    FSSpec Spec(const std::string& name) {
        FSSpec s;
        const OSErr status = pv::files::PathToSpec(box_.Path("work/" + name), s);
        EXPECT_TRUE(status == noErr || status == fnfErr) << status;
        return s;
    }
    std::string Path(const std::string& name) const { return box_.Path("work/" + name); }

    // Temporary picture i of one colour (0xRRGGBB).
    void Picture(SInt32 i, UInt32 colour, SInt32 w = 64, SInt32 h = 48) {
        GWorldPtr gw = nullptr;
        ASSERT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), 0);
        {
            pv::bridges::GWorldLock lock(gw);
            for (SInt32 y = 0; y < h; ++y) {
                UInt8* row = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw);
                for (SInt32 x = 0; x < w; ++x) {
                    row[4 * x] = 0;
                    row[4 * x + 1] = UInt8(colour >> 16);
                    row[4 * x + 2] = UInt8(colour >> 8);
                    row[4 * x + 3] = UInt8(colour);
                }
            }
        }
        FSSpec f;
        f.name = Str63(PrvTempPictName(i));
        EXPECT_EQ(PrvExportGWorldToTempPict(gw, f), noErr);
        PrvDisposeGWorld(&gw);
        EXPECT_TRUE(fs::exists(temp_ + "/" + PrvTempPictName(i)));
    }

    std::vector<std::string> PicturesLeft() const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(temp_))
            if (e.path().filename().string().rfind("pv", 0) == 0 && e.path().extension() == ".pic")
                left.push_back(e.path().filename().string());
        return left;
    }

    // What ffprobe reports of a movie, read in one run: the container's
    // duration and, per stream in order, its type, duration, frame count
    // and size.
    struct Probed {
        std::map<std::string, std::string> format;
        std::vector<std::map<std::string, std::string>> streams;
        // The value of the first stream of the type ("video", "audio"), as
        // -select_streams v:0 / a:0 picks it; empty when there is none.
        std::string Of(const std::string& type, const std::string& key) const {
            for (const auto& s : streams) {
                const auto t = s.find("codec_type");
                if (t == s.end() || t->second != type) continue;
                const auto v = s.find(key);
                return v == s.end() ? std::string() : v->second;
            }
            return {};
        }
        std::string Size(const std::string& type) const { return Of(type, "width") + "\n" + Of(type, "height"); }
        double Duration() const {
            const auto d = format.find("duration");
            return d == format.end() ? -1.0 : std::stod(d->second);
        }
        // The types of all streams, one a line.
        std::string Types() const {
            std::string out;
            for (const auto& s : streams) {
                const auto t = s.find("codec_type");
                out += (out.empty() ? "" : "\n") + (t == s.end() ? std::string() : t->second);
            }
            return out;
        }
    };
    Probed Probe(const std::string& file) {
        std::string out;
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                        "format=duration:stream=codec_type,duration,nb_frames,width,height", "-of",
                                        "flat", file},
                                       &out))
            << file;
        Probed p;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            const std::size_t dot = key.rfind('.');
            if (key.rfind("format.", 0) == 0) {
                p.format[key.substr(7)] = value;
            } else if (key.rfind("streams.stream.", 0) == 0 && dot > 15) {
                const std::size_t n = std::stoul(key.substr(15, dot - 15));
                if (p.streams.size() <= n) p.streams.resize(n + 1);
                p.streams[n][key.substr(dot + 1)] = value;
            }
        }
        return p;
    }

    // The colours of the frames' centres, as ffmpeg decodes them in one run
    // (0xFFFFFFFF for a frame it did not give).
    std::map<int, UInt32> CentreColours(const std::string& file, std::vector<int> frames, SInt32 w, SInt32 h) {
        std::sort(frames.begin(), frames.end());
        std::string select = "select=";
        for (std::size_t i = 0; i < frames.size(); ++i)
            select += (i ? "+" : "") + std::string("eq(n\\,") + std::to_string(frames[i]) + ")";
        const std::string raw = box_.Path("work/frame.rgb");
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", file, "-vf", select,
                                        "-fps_mode", "passthrough", "-frames:v", std::to_string(frames.size()), "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", raw}));
        const std::vector<UInt8> px = pvtool::Lesen(raw);
        const std::size_t frame = std::size_t(w) * std::size_t(h) * 3;
        const std::size_t at = (std::size_t(h / 2) * std::size_t(w) + std::size_t(w / 2)) * 3;
        std::map<int, UInt32> colours;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::size_t p = i * frame + at;
            colours[frames[i]] =
                px.size() < p + 3 ? 0xFFFFFFFF : UInt32(px[p]) << 16 | UInt32(px[p + 1]) << 8 | px[p + 2];
        }
        return colours;
    }

    static int Distance(UInt32 a, UInt32 b) {
        int d = 0;
        for (int s : {16, 8, 0}) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
        return d;
    }

    // 30 seconds of a 440 Hz tone, made once for the suite (the movies only
    // read it).
    static void SetUpTestSuite() {
        if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) return;
        std::error_code ec;
        std::string folder = (fs::temp_directory_path(ec) / "pv-movie-sound-XXXXXX").string();
        if (!mkdtemp(folder.data())) return;
        soundFolder_ = folder;
        pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=30:sample_rate=44100", "-ac", "2", soundFolder_ + "/sound.wav"});
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!soundFolder_.empty()) fs::remove_all(soundFolder_, ec);
        soundFolder_.clear();
    }
    std::string Sound30s() {
        const std::string wav = soundFolder_ + "/sound.wav";
        EXPECT_TRUE(!soundFolder_.empty() && fs::is_regular_file(wav));
        return wav;
    }

    static inline std::string soundFolder_;
    pvtest::FileSandbox box_;
    std::string temp_;
};

TEST_F(MovieMaking, FourStillsWithTransitionsLastSeventeenSecondsAndTheSoundIsCut) {
    const UInt32 colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (SInt32 i = 0; i < 4; ++i) Picture(i, colours[i]);
    const std::string wav = Sound30s();
    FSSpec sound;
    ASSERT_EQ(pv::files::PathToSpec(wav, sound), noErr);
    Handle effect = PrvNewEffectDescription(FourCC("dslv"));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(PrvMakeTransitionMovie(Spec("stills.mov"), effect, 4, &sound, 1800, false, 64, 48), noErr);
    DisposeHandle(effect);
    EXPECT_TRUE(PicturesLeft().empty());

    const std::string movie = Path("stills.mov");
    const Probed p = Probe(movie);
    EXPECT_NEAR(p.Duration(), 17.0, 0.05);
    EXPECT_NEAR(std::stod(p.Of("video", "duration")), 17.0, 0.05);
    EXPECT_NEAR(std::stod(p.Of("audio", "duration")), 17.0, 0.05);
    // The stills (frames 0, 16, 32 and 48), each transition drawn in 15
    // frames; half-way through the first one a dissolve of red and green.
    EXPECT_EQ(p.Of("video", "nb_frames"), "49");
    std::map<int, UInt32> centre = CentreColours(movie, {0, 16, 32, 48, 8}, 64, 48);
    EXPECT_LE(Distance(centre[0], 0xFF0000), 24);
    EXPECT_LE(Distance(centre[16], 0x00FF00), 24);
    EXPECT_LE(Distance(centre[32], 0x0000FF), 24);
    EXPECT_LE(Distance(centre[48], 0xFFFF00), 24);
    EXPECT_LE(Distance(centre[8], 0x808000), 40);
}

TEST_F(MovieMaking, TransitionTypesAndALoneStill) {
    struct Case {
        OSType effect;
        SInt32 count;
        double seconds;
    };
    const Case cases[] = {
        {FourCC("smpt"), 2, 5.0}, {FourCC("push"), 2, 5.0}, {FourCC("slid"), 3, 7.0},
        {FourCC("iris"), 2, 5.0}, {FourCC("zzzz"), 1, 3.0},  // a lone still shown whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        for (SInt32 i = 0; i < c.count; ++i) Picture(i, i % 2 ? 0x00FF00 : 0xFF0000, 40, 30);
        Handle effect = PrvNewEffectDescription(c.effect);
        ASSERT_EQ(PrvMakeTransitionMovie(Spec("t.mov"), effect, c.count, nullptr, 600, true, 8, 8), noErr);
        DisposeHandle(effect);
        const Probed p = Probe(Path("t.mov"));
        EXPECT_NEAR(p.Duration(), c.seconds, 0.05);
        EXPECT_EQ(p.Size("video"), "40\n30");
        EXPECT_TRUE(PicturesLeft().empty());
    }
}

TEST_F(MovieMaking, FailuresLeaveNoPicturesBehind) {
    // No effect type: −50.
    for (SInt32 i = 0; i < 3; ++i) Picture(i, 0x336699);
    Handle empty = NewHandleClear(8);
    EXPECT_EQ(PrvMakeTransitionMovie(Spec("bad.mov"), empty, 3, nullptr, 600, false, 16, 16), paramErr);
    EXPECT_EQ(PrvMakeTransitionMovie(Spec("bad.mov"), nullptr, 3, nullptr, 600, false, 16, 16), paramErr);
    DisposeHandle(empty);
    EXPECT_TRUE(PicturesLeft().empty());
    // A picture missing in the middle of a transition movie.
    Picture(0, 0x336699);
    Picture(2, 0x336699);
    Handle effect = PrvNewEffectDescription(FourCC("dslv"));
    EXPECT_EQ(PrvMakeTransitionMovie(Spec("gap.mov"), effect, 3, nullptr, 600, false, 16, 16), kPrvNoVideoTrack);
    DisposeHandle(effect);
    EXPECT_TRUE(PicturesLeft().empty());
    EXPECT_FALSE(fs::exists(Path("gap.mov")));
    // A folder that does not exist.
    Picture(0, 0x336699);
    FSSpec nowhere = Spec("x.mov");
    nowhere.parID = 0x7FFF0000;
    EXPECT_NE(PrvMakePictureMovie(nowhere, 1, nullptr, 60, FourCC("jpeg"), 32, 512, 512, 0, false, 16, 16), noErr);
    EXPECT_TRUE(PicturesLeft().empty());
}

TEST_F(MovieMaking, PictureMovieOfTenFramesIsCutSoundAndRepeatsAMissingPicture) {
    for (SInt32 i = 0; i < 10; ++i)
        if (i != 4) Picture(i, i < 4 ? 0xFF0000 : 0x0000FF, 32, 24);
    const std::string wav = Sound30s();
    FSSpec sound;
    ASSERT_EQ(pv::files::PathToSpec(wav, sound), noErr);
    ASSERT_EQ(PrvMakePictureMovie(Spec("frames.mov"), 10, &sound, 60, FourCC("jpeg"), 32, 900, 0, 0, true, 8, 8),
              noErr);
    EXPECT_TRUE(PicturesLeft().empty());
    const std::string movie = Path("frames.mov");
    const Probed p = Probe(movie);
    EXPECT_NEAR(p.Duration(), 1.0, 0.02);
    EXPECT_NEAR(std::stod(p.Of("audio", "duration")), 1.0, 0.02);
    // The picture size of picture 1.
    EXPECT_EQ(p.Size("video"), "32\n24");
    // Frame 4 repeats frame 3.
    EXPECT_EQ(p.Of("video", "nb_frames"), "10");
    std::map<int, UInt32> centre = CentreColours(movie, {4, 5}, 32, 24);
    EXPECT_LE(Distance(centre[4], 0xFF0000), 24);
    EXPECT_LE(Distance(centre[5], 0x0000FF), 24);

    // One picture with the picture-size flag: the given size.
    Picture(0, 0x00FF00, 32, 24);
    ASSERT_EQ(PrvMakePictureMovie(Spec("one.mov"), 1, nullptr, 60, FourCC("png "), 32, 900, 0, 0, true, 16, 10),
              noErr);
    EXPECT_EQ(Probe(Path("one.mov")).Size("video"), "16\n10");
    // A sound file that is no sound is skipped.
    Picture(0, 0x00FF00);
    pvtool::Schreiben(Path("noise.wav"), std::vector<UInt8>(100, 7));
    ASSERT_EQ(pv::files::PathToSpec(Path("noise.wav"), sound), noErr);
    ASSERT_EQ(PrvMakePictureMovie(Spec("mute.mov"), 1, &sound, 600, FourCC("jpeg"), 32, 900, 0, 0, false, 16, 16),
              noErr);
    EXPECT_EQ(Probe(Path("mute.mov")).Types(), "video");
}

// The pictures are read ahead and the frames coded on several threads: the
// movie is the same file as with one thread, its frames in order.
TEST_F(MovieMaking, PictureMovieIsTheSameOnOneAndOnSeveralThreads) {
    constexpr SInt32 kCount = 24, kW = 96, kH = 64;
    auto make = [&](int threads, const std::string& name) {
        for (SInt32 i = 0; i < kCount; ++i) {
            if (i == 7) continue;  // frame 7 repeats frame 6
            GWorldPtr gw = nullptr;
            ASSERT_EQ(PrvNewGWorld(&gw, kW, kH, 32, nullptr), 0);
            {
                pv::bridges::GWorldLock lock(gw);
                for (SInt32 y = 0; y < kH; ++y) {
                    UInt8* row = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw);
                    for (SInt32 x = 0; x < kW; ++x) {
                        const UInt32 n = UInt32(x * 7919 + y * 104729 + i * 1299709) * 2654435761u;
                        row[4 * x] = 0;
                        row[4 * x + 1] = UInt8(i * 10 + (n >> 28));  // a red of its own per frame
                        row[4 * x + 2] = UInt8(n >> 27);
                        row[4 * x + 3] = UInt8(n >> 28);
                    }
                }
            }
            FSSpec f;
            f.name = Str63(PrvTempPictName(i));
            ASSERT_EQ(PrvExportGWorldToTempPict(gw, f), noErr);
            PrvDisposeGWorld(&gw);
        }
        pv::threads::Arbeitsthreadssetzen(threads);
        const OSErr status =
            PrvMakePictureMovie(Spec(name), kCount, nullptr, 60, FourCC("jpeg"), 32, 700, 0, 0, false, kW, kH);
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_EQ(status, noErr);
        EXPECT_TRUE(PicturesLeft().empty());
    };
    make(1, "one.mov");
    make(6, "six.mov");
    const std::vector<UInt8> one = pvtool::Lesen(Path("one.mov")), six = pvtool::Lesen(Path("six.mov"));
    ASSERT_GT(one.size(), 5000u);
    EXPECT_TRUE(one == six) << one.size() << " and " << six.size() << " bytes";
    EXPECT_EQ(Probe(Path("six.mov")).Of("video", "nb_frames"), std::to_string(kCount));
    // Each frame in its place.
    std::map<int, UInt32> centre = CentreColours(Path("six.mov"), {3, 7, 20}, kW, kH);
    EXPECT_NEAR(int(centre[3] >> 16), 30 + 8, 10);
    EXPECT_NEAR(int(centre[7] >> 16), 60 + 8, 10);
    EXPECT_NEAR(int(centre[20] >> 16), 200 + 8, 10);
}

// Pictures kept in memory make the movie their files make (byte for byte),
// a picture movie and one of stills joined by transitions, the size taken
// from a picture kept in memory too; a picture that does not
// fit the budget is refused and gives up the one kept before under its
// number, so its file counts. Nothing is kept or left afterwards.
TEST_F(MovieMaking, PicturesKeptInMemoryMakeTheMovieOfTheirFiles) {
    constexpr SInt32 kCount = 12, kW = 80, kH = 60;
    auto colour = [](SInt32 i) { return UInt32(i * 20) << 16 | UInt32(250 - i * 20) << 8 | UInt32(i * 7); };
    auto make = [&](bool keep, const std::string& name, bool transitions = false) {
        for (SInt32 i = 0; i < kCount; ++i) {
            Picture(i, colour(i), kW, kH);
            if (!keep || i % 2 == 0) continue;
            const std::string file = temp_ + "/" + PrvTempPictName(i);
            std::vector<UInt8> bytes = pvtool::Lesen(file);
            ASSERT_GT(bytes.size(), 512u);
            if (i == 5) {
                if (transitions) continue;
                // Another picture kept under 5 first; then one too large for
                // the budget: refused, and 5's file is what counts.
                std::vector<UInt8> other = pvtool::Lesen(temp_ + "/" + PrvTempPictName(4));
                ASSERT_TRUE(PrvKeepTempPict(5, other));
                std::vector<UInt8> large(kPrvKeptPicturesBudget + 1);
                EXPECT_FALSE(PrvKeepTempPict(5, large));
                EXPECT_EQ(large.size(), kPrvKeptPicturesBudget + 1) << "a refused picture stays the caller's";
                continue;
            }
            fs::remove(file);
            const std::vector<UInt8> copy = bytes;
            ASSERT_TRUE(PrvKeepTempPict(i, bytes));
            EXPECT_TRUE(bytes.empty());
            EXPECT_GE(PrvKeptTempPictBytes(), copy.size());
            EXPECT_LE(PrvKeptTempPictBytes(), kPrvKeptPicturesBudget);
            EXPECT_TRUE(PrvTempPictData(i) == copy);
        }
        pv::threads::Arbeitsthreadssetzen(4);
        OSErr status = noErr;
        if (transitions) {
            Handle effect = PrvNewEffectDescription(FourCC("dslv"));
            status = PrvMakeTransitionMovie(Spec(name), effect, kCount, nullptr, 60, true, 16, 16);
            DisposeHandle(effect);
        } else {
            status = PrvMakePictureMovie(Spec(name), kCount, nullptr, 60, FourCC("jpeg"), 32, 700, 0, 0, true, 16, 16);
        }
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_EQ(status, noErr);
        EXPECT_TRUE(PicturesLeft().empty());
        EXPECT_EQ(PrvKeptTempPictBytes(), 0u);
    };
    // Stills joined by transitions too.
    make(false, "files-dissolve.mov", true);
    make(true, "kept-dissolve.mov", true);
    EXPECT_TRUE(pvtool::Lesen(Path("files-dissolve.mov")) == pvtool::Lesen(Path("kept-dissolve.mov")));
    EXPECT_EQ(Probe(Path("kept-dissolve.mov")).Size("video"), "80\n60");
    make(false, "files.mov");
    make(true, "kept.mov");
    const std::vector<UInt8> files = pvtool::Lesen(Path("files.mov")), kept = pvtool::Lesen(Path("kept.mov"));
    ASSERT_GT(files.size(), 2000u);
    EXPECT_TRUE(files == kept) << files.size() << " and " << kept.size() << " bytes";
    EXPECT_EQ(Probe(Path("kept.mov")).Size("video"), "80\n60");
    std::map<int, UInt32> centre = CentreColours(Path("kept.mov"), {1, 5, 6, 11}, kW, kH);
    for (const int i : {1, 5, 6, 11}) EXPECT_LE(Distance(centre[i], colour(i)), 12) << i;
}

// Frame pictures of the movie's size (the batch's layout) are converted
// straight from their rows on several threads, drawn as one thread draws
// them: the movie is the same file. A picture after such a frame that
// leaves pixels showing shows that frame's pixels there; one of another
// size is drawn scaled as before.
TEST_F(MovieMaking, FramePicturesOfTheMovieSizeMakeTheMovieOfOneThread) {
    constexpr SInt32 kCount = 16, kW = 72, kH = 48;
    auto colour = [](SInt32 i) { return UInt32(i * 15) << 16 | UInt32(240 - i * 15) << 8 | UInt32(60 + i * 5); };
    auto frame = [&](SInt32 i, SInt32 w, SInt32 h) {
        std::vector<UInt8> d = PrvFramePictureHead(w, h);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 c = colour(i) ^ UInt32((x * 3 + y * 5) & 0x0F);
                d.insert(d.end(), {0, UInt8(c >> 16), UInt8(c >> 8), UInt8(c)});
            }
        if (d.size() % 2) d.push_back(0);
        d.insert(d.end(), {0x00, 0xFF});
        EXPECT_EQ(d.size(), PrvFramePictureSize(w, h));
        return d;
    };
    auto quarter = [&](SInt32 i) {
        // A recorded picture that draws the left quarter only.
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, kW, kH, 32, nullptr), 0);
        auto lock = std::make_unique<pv::bridges::GWorldLock>(gw);
        for (SInt32 y = 0; y < kH; ++y) {
            UInt8* row = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw);
            for (SInt32 x = 0; x < kW; ++x) {
                row[4 * x] = 0;
                row[4 * x + 1] = UInt8(colour(i) >> 16);
                row[4 * x + 2] = UInt8(colour(i) >> 8);
                row[4 * x + 3] = UInt8(colour(i));
            }
        }
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        SetGWorld(gw, nullptr);
        OpenCPicParams kopf{};
        kopf.srcRect = Rect{0, 0, SInt16(kH), SInt16(kW)};
        PicHandle bild = OpenCPicture(&kopf);
        const Rect links{0, 0, SInt16(kH), SInt16(kW / 4)};
        CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(gw), &links, &links, srcCopy, nullptr);
        ClosePicture();
        SetGWorld(alt, altgeraet);
        std::vector<UInt8> d(512, 0);
        d.insert(d.end(), reinterpret_cast<UInt8*>(*bild), reinterpret_cast<UInt8*>(*bild) + GetHandleSize(Handle(bild)));
        KillPicture(bild);
        lock.reset();
        PrvDisposeGWorld(&gw);
        return d;
    };
    auto make = [&](int threads, const std::string& name) {
        for (SInt32 i = 0; i < kCount; ++i) {
            std::vector<UInt8> d = i % 5 == 3 ? quarter(i) : i == 9 ? frame(i, kW / 2, kH / 2) : frame(i, kW, kH);
            // Kept and files alike.
            if (i % 2 || !PrvKeepTempPict(i, d)) pvtool::Schreiben(temp_ + "/" + PrvTempPictName(i), d);
        }
        pv::threads::Arbeitsthreadssetzen(threads);
        const OSErr status =
            PrvMakePictureMovie(Spec(name), kCount, nullptr, 60, FourCC("jpeg"), 32, 700, 0, 0, false, kW, kH);
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_EQ(status, noErr);
        EXPECT_TRUE(PicturesLeft().empty());
        EXPECT_EQ(PrvKeptTempPictBytes(), 0u);
    };
    make(1, "one.mov");
    make(4, "four.mov");
    const std::vector<UInt8> one = pvtool::Lesen(Path("one.mov")), four = pvtool::Lesen(Path("four.mov"));
    ASSERT_GT(one.size(), 2000u);
    EXPECT_TRUE(one == four) << one.size() << " and " << four.size() << " bytes";
    // The centre of a quarter picture's frame shows the frame before it.
    std::map<int, UInt32> centre = CentreColours(Path("four.mov"), {2, 3, 8, 9, 13}, kW, kH);
    EXPECT_LE(Distance(centre[2], colour(2)), 16);
    EXPECT_LE(Distance(centre[3], colour(2)), 16);
    EXPECT_LE(Distance(centre[8], colour(7)), 16);
    EXPECT_LE(Distance(centre[9], colour(9)), 16);  // half the size, drawn scaled
    EXPECT_LE(Distance(centre[13], colour(12)), 16);
}

// Pictures that leave part of the frame showing are drawn on top of the
// frame before them, on several threads as on one: here every third picture
// fills only the frame's left quarter, so the frame's centre keeps the colour
// of the picture before it.
TEST_F(MovieMaking, PicturesThatLeavePixelsShowingKeepTheFrameBefore) {
    constexpr SInt32 kCount = 14, kW = 64, kH = 48;
    auto colour = [](SInt32 i) { return UInt32(i * 18) << 16 | UInt32(255 - i * 18) << 8 | 0x40; };
    auto quarter = [](SInt32 i) { return i % 3 == 2; };
    auto make = [&](int threads, const std::string& name) {
        for (SInt32 i = 0; i < kCount; ++i) {
            if (!quarter(i)) {
                Picture(i, colour(i), kW, kH);
                continue;
            }
            GWorldPtr gw = nullptr;
            ASSERT_EQ(PrvNewGWorld(&gw, kW, kH, 32, nullptr), 0);
            auto lock = std::make_unique<pv::bridges::GWorldLock>(gw);
            for (SInt32 y = 0; y < kH; ++y) {
                UInt8* row = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw);
                for (SInt32 x = 0; x < kW; ++x) {
                    row[4 * x] = 0;
                    row[4 * x + 1] = UInt8(colour(i) >> 16);
                    row[4 * x + 2] = UInt8(colour(i) >> 8);
                    row[4 * x + 3] = UInt8(colour(i));
                }
            }
            CGrafPtr alt = nullptr;
            GDHandle altgeraet = nullptr;
            GetGWorld(&alt, &altgeraet);
            SetGWorld(gw, nullptr);
            OpenCPicParams kopf{};
            kopf.srcRect = Rect{0, 0, SInt16(kH), SInt16(kW)};
            PicHandle bild = OpenCPicture(&kopf);
            ASSERT_NE(bild, nullptr);
            const Rect links{0, 0, SInt16(kH), SInt16(kW / 4)};
            CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(gw), &links, &links, srcCopy, nullptr);
            ClosePicture();
            SetGWorld(alt, altgeraet);
            std::vector<UInt8> datei(512, 0);
            datei.insert(datei.end(), reinterpret_cast<UInt8*>(*bild),
                         reinterpret_cast<UInt8*>(*bild) + GetHandleSize(Handle(bild)));
            KillPicture(bild);
            pvtool::Schreiben(temp_ + "/" + PrvTempPictName(i), datei);
            lock.reset();
            PrvDisposeGWorld(&gw);
        }
        pv::threads::Arbeitsthreadssetzen(threads);
        const OSErr status =
            PrvMakePictureMovie(Spec(name), kCount, nullptr, 60, FourCC("jpeg"), 32, 700, 0, 0, false, kW, kH);
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_EQ(status, noErr);
        EXPECT_TRUE(PicturesLeft().empty());
    };
    make(1, "one.mov");
    make(6, "six.mov");
    const std::vector<UInt8> one = pvtool::Lesen(Path("one.mov")), six = pvtool::Lesen(Path("six.mov"));
    ASSERT_GT(one.size(), 2000u);
    EXPECT_TRUE(one == six) << one.size() << " and " << six.size() << " bytes";
    std::map<int, UInt32> centre = CentreColours(Path("six.mov"), {1, 2, 4, 5, 8, 11}, kW, kH);
    EXPECT_LE(Distance(centre[1], colour(1)), 12);
    EXPECT_LE(Distance(centre[2], colour(1)), 12);  // the left quarter only: frame 1 shows
    EXPECT_LE(Distance(centre[4], colour(4)), 12);
    EXPECT_LE(Distance(centre[5], colour(4)), 12);
    EXPECT_LE(Distance(centre[8], colour(7)), 12);
    EXPECT_LE(Distance(centre[11], colour(10)), 12);
}

TEST_F(MovieMaking, NamesEffectDescriptionsExportAndControllers) {
    EXPECT_EQ(PrvTempPictName(0), "pv0000.pic");
    EXPECT_EQ(PrvTempPictName(12), "pv0012.pic");
    EXPECT_EQ(PrvTempPictName(9999), "pv9999.pic");
    Handle h = PrvNewEffectDescription(FourCC("iris"));
    OSType t = 0;
    EXPECT_EQ(PrvEffectType(h, t), noErr);
    EXPECT_EQ(t, FourCC("iris"));
    // The atoms alone, without the container's head, are read too; a 'what'
    // atom of 3 bytes is refused; a size pointing outside is refused.
    Handle bare = NewHandle(GetHandleSize(h) - 12);
    std::memcpy(*bare, *h + 12, std::size_t(GetHandleSize(bare)));
    EXPECT_EQ(PrvEffectType(bare, t), noErr);
    (*h)[12 + 20 + 3] = 23;  // the 'what' atom claims 23 bytes
    EXPECT_EQ(PrvEffectType(h, t), paramErr);
    DisposeHandle(h);
    DisposeHandle(bare);

    // Export: the save dialog's answer receives the movie; cancel writes nothing.
    for (SInt32 i = 0; i < 3; ++i) Picture(i, 0x204060 * UInt32(i + 1), 24, 16);
    ASSERT_EQ(PrvMakePictureMovie(Spec("src.mov"), 3, nullptr, 200, FourCC("jpeg"), 32, 900, 0, 0, false, 24, 16),
              noErr);
    pv::ui::driver::AnswerNextFileDialog(Path("copy.mov").c_str());
    EXPECT_EQ(PrvExportMovieFile(Spec("src.mov")), noErr);
    const Probed copy = Probe(Path("copy.mov"));
    EXPECT_NEAR(copy.Duration(), 1.0, 0.02);
    EXPECT_EQ(copy.Of("video", "nb_frames"), "3");
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_EQ(PrvExportMovieFile(Spec("src.mov")), userCanceledErr);
    // A movie whose name an FSSpec cannot hold: the dialog proposes its whole
    // name with ".mov" (not its stand-in name), and the copy is written so.
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xAE\xE5\x8B\x95\xE7\x94\xBB";
    fs::copy_file(Path("src.mov"), Path(japanese + ".qt"));
    const FSSpec fern = Spec(japanese + ".qt");
    ASSERT_NE(fern.name.str(), japanese + ".qt");
    fs::create_directories(Path("out"));
    pv::ui::driver::AnswerNextSaveDialogAsShown(Path("out").c_str());
    EXPECT_EQ(PrvExportMovieFile(fern), noErr);
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(Path("out"))) written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{japanese + ".mov"});
    EXPECT_EQ(Probe(Path("out/" + japanese + ".mov")).Of("video", "nb_frames"), "3");

    Movie m = nullptr;
    SInt32 w = 0, hh = 0;
    ASSERT_EQ(PrvOpenMovie(Spec("src.mov"), m, w, hh), noErr);
    MovieController c = PrvNewMovieController(m);
    EXPECT_NE(c, nullptr);
    PrvDisposeMovieController(c);
    EXPECT_EQ(c, nullptr);
    PrvDisposeMovieController(c);
    PrvDisposeMovie(m);
    EXPECT_EQ(m, nullptr);
}

}  // namespace

// Saving a temporary picture draws into its own buffer and leaves the port
// the caller drew into current.
TEST_F(MovieMaking, SavingATemporaryPictureKeepsTheCurrentPort) {
    GWorldPtr eigen = nullptr;
    ASSERT_EQ(PrvNewGWorld(&eigen, 8, 8, 32, nullptr), 0);
    CGrafPtr vorher = nullptr;
    GDHandle vorhergeraet = nullptr;
    GetGWorld(&vorher, &vorhergeraet);
    SetGWorld(eigen, nullptr);
    Picture(0, 0x336699, 16, 12);
    CGrafPtr jetzt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&jetzt, &geraet);
    EXPECT_EQ(jetzt, eigen);
    SetGWorld(vorher, vorhergeraet);
    PrvDisposeGWorld(&eigen);
    PrvDeleteTempPicts(1);
}
