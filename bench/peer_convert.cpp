// The command-line converter beside libvips, ImageMagick, GraphicsMagick and
// libwmf, each in the form its users run a batch: ours as one
// `pixvane -c actions <files> <folder>` over all files of a task (it spreads
// the files over processes itself), every other program once per file,
// as many at a time as the benchmark has processors, at most eight (what
// `xargs -P 8` does). Per task and program: the wall time of the whole
// batch (median of the rounds, the programs taking turns in every round),
// the CPU time of all its processes, the largest peak resident memory of one
// process, the size of what it wrote; then our wall time over the fastest
// other program's. The tasks:
//
//   1. 8 x 12 MP JPEG -> PNG
//   2. 8 x 12 MP JPEG -> TIFF, LZW with the horizontal predictor
//   3. 8 x 12 MP JPEG -> half-size JPEG, nearest pixel
//   4. the same with Lanczos 3
//   5. 100 x 2 MP JPEG -> PNG
//   6. one 24 MP JPEG -> unsharp mask (2 px, 50 %) -> JPEG
//   7. one 2048 x 2048 RGBA PNG -> DDS DXT5
//   8. 120 WMF -> PNG (beside wmf2gd)
//   9. one 1 x 1 PNG -> PNG (the fixed cost of a run)
//  10. 100 PNG frames of 640 x 480 -> one motion-JPEG movie (beside ffmpeg)
//  11. 8 x 12 MP JPEG -> PNG at the default settings (no row filters)
//
// Tasks 1, 3, 4, 5, 6 and 11 run on up to four kinds of sources: "real",
// a real photograph (ImageMagick's built-in photo of a rose enlarged to the
// set's size with Lanczos 3, a quality-90 JPEG, as a camera file of that
// size would be), "camera", the same made of the portrait photograph of
// the plotting library's sample data (python-matplotlib-data, 512 x 600:
// a photo with skin, cloth and a grainy background), "plasma", the bare
// JPEGs ImageMagick writes, and "photo", the same JPEGs as a photo manager
// exports them, with an EXIF block (camera, dates, orientation 1, a
// thumbnail), an sRGB ICC profile and a 36 KB XMP packet of keywords,
// history and develop settings (bench/PhotoMetadata.h, written by exiftool
// from an XMP file the benchmark writes). Every program keeps the metadata
// as it does by default (libvips and ImageMagick copy the EXIF block, the
// profile and the packet as they are, GraphicsMagick too but for the packet
// of a PNG; ours writes the EXIF block updated with a new thumbnail, the
// profile, the IPTC block the packet's keywords fill and the packet as the
// XMP toolkit writes it, into a PNG the profile and the packet). The final
// tables give both kinds: the full figures, then per task the ratio to the
// fastest other program of each kind and our CPU time per file of each.
//
// The JPEG quality and chroma subsampling of the other programs are set to
// what ours writes (read back from a first run with `identify`), their PNGs
// to zlib level 6 with adaptive row filters, as ours are; wmf2gd draws the
// metafiles at the size ours does (read from a first run). The photos are made at
// run time by ImageMagick (a plasma fractal with Gaussian noise, JPEG
// quality 90), the metafiles by the benchmark. Our program runs with a
// private settings folder (the settings a first run wrote; "save tiff
// method" 4 for the TIFF task, "save dds method" 3 for the DDS task);
// PIXVANE_THREADS passes through.
//
// With --toll it measures only what the photo metadata costs ours: one
// 12 MP JPEG halved (the list of task 3), bare, with EXIF and profile, and
// with EXIF, profile and XMP packet, the three runs taking turns; the median
// wall and CPU time of each and the differences.
//
// Usage: bench_peer_convert [--rounds n] [--scale f] [--quick] [--only k[,k...]] [--kind k] [--toll] [--keep]
//   --rounds  rounds (default 5; the median counts)
//   --scale   side factor of every source (default 1)
//   --quick   --scale 0.25 --rounds 3
//   --only    run task k (1..11) alone, or the tasks of the list (1,5,10)
//   --kind    plasma, photo, real (a real photograph), camera (the portrait
//             photograph), both (plasma and photo, the default) or all, for
//             tasks 1, 3, 4, 5, 6 and 11
//   --toll    the photo toll of ours alone (default 11 rounds)
//   --keep    leave the temporary folder

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/make-example-actions/ExampleActions.h"
#include "BenchSupport.h"
#include "ExampleActionsFile.h"
#include "PhotoMetadata.h"
#include "WmfSource.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SaveCodes.h"
#include "records/Aktionen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Timing {
    double wall = 0, cpu = 0, rssMiB = 0;
    bool ok = true;
};

// Runs the processes `jobs`, at most `parallel` at a time, their output to
// /dev/null: the wall time of all, the CPU time of all (each with its own
// children), the largest peak resident memory of one of them.
Timing RunPool(const std::vector<std::vector<std::string>>& jobs, int parallel, const std::vector<std::string>& env) {
    Timing t;
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = pvbench::Clock::now();
    std::size_t next = 0;
    int running = 0;
    while (next < jobs.size() || running > 0) {
        while (next < jobs.size() && running < parallel) {
            std::vector<char*> argv;
            for (const std::string& a : jobs[next]) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            pid_t pid = -1;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0)
                t.ok = false;
            else
                ++running;
            ++next;
        }
        if (running == 0) break;
        int status = 0;
        rusage usage{};
        if (wait4(-1, &status, 0, &usage) < 0) break;
        --running;
        t.cpu += pvbench::CpuSeconds(usage);
        t.rssMiB = std::max(t.rssMiB, double(usage.ru_maxrss) / 1024.0);
        t.ok = t.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    t.wall = pvbench::SecondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

std::uintmax_t BytesIn(const fs::path& dir) {
    std::uintmax_t n = 0;
    if (!fs::exists(dir)) return 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0) n += e.file_size();
    return n;
}

std::size_t FilesIn(const fs::path& dir) {
    std::size_t n = 0;
    if (!fs::exists(dir)) return 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        n += e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0;
    return n;
}

// A photo-like JPEG of w x h made by ImageMagick.
bool MakePhoto(const fs::path& path, long w, long h, int seed) {
    return pvbench::Run({"/usr/bin/convert", "-seed", std::to_string(seed), "-size",
                         std::to_string(w) + "x" + std::to_string(h), "plasma:fractal", "-attenuate", "0.25",
                         "+noise", "Gaussian", "-quality", "90", path.string()},
                        nullptr, {}, true);
}

// The real photograph: ImageMagick's built-in "rose:" (a 70 x 46 photo)
// enlarged to w x h with Lanczos 3, a quality-90 JPEG.
bool MakeRealPhoto(const fs::path& path, long w, long h) {
    return pvbench::Run({"/usr/bin/convert", "rose:", "-filter", "Lanczos", "-resize",
                         std::to_string(w) + "x" + std::to_string(h) + "!", "-quality", "90", path.string()},
                        nullptr, {}, true);
}

// The portrait photograph of the plotting library's sample data.
constexpr char kCameraPhoto[] = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// The portrait photograph enlarged with Lanczos 3 to cover w x h, cut to
// w x h about its centre, a quality-90 JPEG.
bool MakeCameraPhoto(const fs::path& path, long w, long h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    return pvbench::Run({"/usr/bin/convert", kCameraPhoto, "-filter", "Lanczos", "-resize", size + "^", "-gravity",
                         "center", "-extent", size, "-quality", "90", path.string()},
                        nullptr, {}, true);
}

// What a program prints on standard output, or "" when it fails.
std::string Output(const std::vector<std::string>& args, const fs::path& scratch) {
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::File(scratch.string());
    options.err = pvtest::Stream::Null();
    const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
    if (!result.Ok()) return {};
    std::ifstream in(scratch);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets integer settings in the property list our program wrote.
bool SetSettings(const fs::path& plist, const std::vector<std::pair<std::string, int>>& values) {
    std::ifstream in(plist);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [key, value] : values) {
        const std::regex pattern("(<key>" + key + "</key>\\s*<integer>)-?\\d+(</integer>)");
        if (!std::regex_search(s, pattern)) return false;
        // $01 and $02: a group number of two digits, so that the value's digits follow it.
        s = std::regex_replace(s, pattern, "$01" + std::to_string(value) + "$02");
    }
    std::ofstream(plist) << s;
    return true;
}

bool SaveActions(const fs::path& path) {
    FSSpec spec;
    const OSErr err = pv::files::PathToSpec(path.string(), spec);
    if (err != noErr && err != fnfErr) return false;
    Aktionensave(spec);
    Aktionenloeschen();
    return fs::exists(path);
}

// The half-size example list with another scaling method, written as an action file.
bool WriteScaleActions(const fs::path& path, SInt32 method) {
    if (!pv::examples::BuildExampleList(pv::examples::ExampleActionFile::List::scaleHalfJpeg)) return false;
    if (Aktionrec* a = G_anfaktionhdl) a->Ganz[40] = method;
    return SaveActions(path);
}

// The target format action alone.
bool WriteFormatActions(const fs::path& path, SInt32 code) {
    Aktionenloeschen();
    return pv::examples::AppendTargetFormat(code) && SaveActions(path);
}

// The unsharp mask (radius and amount as the action keeps them: pixels and
// per cent, fixed point), then the target format JPEG.
bool WriteUnsharpActions(const fs::path& path, double radius, double percent) {
    constexpr SInt16 kUnsharpMaskAction = 37;
    Aktionenloeschen();
    Aktionrec* a = Aktionneu(kUnsharpMaskAction);
    if (!a) return false;
    a->Ganz[40] = SInt32(std::lround(radius * 65536.0));
    a->Ganz[41] = SInt32(std::lround(percent * 65536.0));
    a->Ganz[42] = 0;
    Aktionanhaengen(a);
    return pv::examples::AppendTargetFormat(pv::examples::kSaveCodeJpeg) && SaveActions(path);
}

struct Program {
    std::string name;
    std::vector<std::vector<std::string>> jobs;  // the processes of one round
    int parallel = 1;
    std::vector<std::string> env;
    fs::path out;  // made empty before each round
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A command line as shown: the benchmark's folder as $D.
std::string Shown(const std::vector<std::string>& args, const fs::path& dir) {
    std::string s;
    for (const std::string& a : args) {
        std::string b = a;
        for (std::size_t at; (at = b.find(dir.string())) != std::string::npos;) b.replace(at, dir.string().size(), "$D");
        if (!s.empty()) s += ' ';
        s += b.find_first_of(" []()%") == std::string::npos ? b : "'" + b + "'";
    }
    return s;
}

int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 0;
    std::vector<int> onlyTasks;  // empty: every task
    double scale = 1.0;
    bool keep = false, usage = false, toll = false, plasmaKind = true, photoKind = true, realKind = true,
         cameraKind = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--kind" && i + 1 < argc) {
            const std::string k = argv[++i];
            plasmaKind = k == "plasma" || k == "both" || k == "all";
            photoKind = k == "photo" || k == "both" || k == "all";
            realKind = k == "real" || k == "all";
            cameraKind = k == "camera" || k == "all";
            usage = usage || !(plasmaKind || photoKind || realKind || cameraKind);
        } else if (a == "--toll")
            toll = true;
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (a == "--quick")
            scale = 0.25, rounds = rounds ? rounds : 3;
        else if (a == "--only" && i + 1 < argc) {
            std::istringstream list(argv[++i]);
            for (std::string k; std::getline(list, k, ',');) {
                const int n = std::atoi(k.c_str());
                usage = usage || n < 1 || n > 11;
                onlyTasks.push_back(n);
            }
        }
        else if (a == "--keep")
            keep = true;
        else
            usage = true;
    }
    if (rounds == 0) rounds = toll ? 11 : 5;
    if (usage || rounds < 1 || rounds > 99 || !(scale > 0.05 && scale <= 2) || false) {
        std::fprintf(stderr,
                     "usage: %s [--rounds n] [--scale f] [--quick] [--only k[,k...]] [--kind plasma|photo|real|camera|both|all] [--toll] "
                     "[--keep]\n",
                     argv[0]);
        return 2;
    }
    const fs::path pixvane = pvbench::ProgramBeside("pixvane");
    for (const char* tool : {"/usr/bin/convert", "/usr/bin/identify", "/usr/bin/gm", "/usr/bin/vips",
                             "/usr/bin/vipsthumbnail", "/usr/bin/wmf2gd", "/usr/bin/ffmpeg", pvbench::photo::kExiftool,
                             pvbench::photo::kSrgbProfile})
        if (access(tool, tool == pvbench::photo::kSrgbProfile ? R_OK : X_OK) != 0) {
            std::fprintf(stderr, "%s is needed (scripts/setup installs it)\n", tool);
            return 2;
        }
    if (access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is needed\n", pixvane.c_str());
        return 2;
    }
    const int parallel = std::min(8, Processors());

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir folder("pv-peer-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const auto side = [&](long v) { return std::max(16L, long(std::lround(v * scale))); };

    // ---- Sources
    std::printf("sources (in $D = %s):\n", dir.c_str());
    struct Set {
        std::string name;
        long w, h;
        int count;
        // plasma, photo (the same pixels with the metadata), real (the rose),
        // camera (the portrait)
        std::vector<std::string> files, photos, reals, cameras;
    };
    Set large{"12mp", side(4000), side(3000), 8, {}, {}}, small{"2mp", side(1632), side(1224), 100, {}, {}},
        big{"24mp", side(6000), side(4000), 1, {}, {}}, rgba{"rgba", side(2048), side(2048), 1, {}, {}},
        wmf{"wmf", side(1600), side(1200), 120, {}, {}}, tiny{"1x1", 1, 1, 1, {}, {}},
        frames{"frames", 640, 480, 100, {}, {}};
    // The photo manager's packet, as an XMP file for exiftool.
    const fs::path xmpFile = dir / "photo.xmp";
    {
        const std::string packet = pvbench::photo::XmpPacket();
        std::ofstream(xmpFile, std::ios::binary) << packet;
    }
    // The sets' first file made, then copied under numbered names.
    auto copies = [](const fs::path& first, const fs::path& d, const Set& set, std::vector<std::string>& files) {
        files.push_back(first.string());
        for (int i = 1; i < set.count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s-%03d.jpg", set.name.c_str(), i);
            fs::copy_file(first, d / name);
            files.push_back((d / name).string());
        }
    };
    for (Set* s : {&large, &small, &big}) {
        if (toll && s != &large) continue;
        const fs::path d = dir / ("src-" + s->name), dp = dir / ("src-" + s->name + "-photo");
        fs::create_directories(d);
        const fs::path first = d / (s->name + "-000.jpg");
        if (!MakePhoto(first, s->w, s->h, int(s->w))) {
            std::fprintf(stderr, "could not make %s\n", first.c_str());
            return 2;
        }
        copies(first, d, *s, s->files);
        if (!photoKind && !toll) continue;
        fs::create_directories(dp);
        const fs::path photo = dp / first.filename();
        fs::copy_file(first, photo);
        if (!pvbench::photo::AddMetadata(photo, dir, &xmpFile)) {
            std::fprintf(stderr, "could not give %s its metadata with exiftool\n", photo.c_str());
            return 2;
        }
        copies(photo, dp, *s, s->photos);
    }
    // The real photograph: ImageMagick's built-in photo of a rose, enlarged
    // to each set's size with Lanczos 3 and saved as a quality-90 JPEG, as a
    // camera file of that size would be.
    if (realKind && !toll)
        for (Set* s : {&large, &small, &big}) {
            const fs::path d = dir / ("src-" + s->name + "-real");
            fs::create_directories(d);
            const fs::path first = d / (s->name + "-000.jpg");
            if (!MakeRealPhoto(first, s->w, s->h)) {
                std::fprintf(stderr, "could not make %s\n", first.c_str());
                return 2;
            }
            copies(first, d, *s, s->reals);
        }
    // The portrait photograph, enlarged the same way.
    if (cameraKind && !toll) {
        if (access(kCameraPhoto, R_OK) != 0) {
            std::fprintf(stderr, "%s is needed (python-matplotlib-data; scripts/setup installs it)\n", kCameraPhoto);
            return 2;
        }
        for (Set* s : {&large, &small, &big}) {
            const fs::path d = dir / ("src-" + s->name + "-camera");
            fs::create_directories(d);
            const fs::path first = d / (s->name + "-000.jpg");
            if (!MakeCameraPhoto(first, s->w, s->h)) {
                std::fprintf(stderr, "could not make %s\n", first.c_str());
                return 2;
            }
            copies(first, d, *s, s->cameras);
        }
    }
    if (!toll) {
        const fs::path d = dir / "src-rgba", png = d / "rgba.png";
        fs::create_directories(d);
        const std::string size = std::to_string(rgba.w) + "x" + std::to_string(rgba.h);
        if (!pvbench::Run({"/usr/bin/convert", "-seed", "5", "-size", size, "plasma:fractal", "(", "-size", size,
                           "gradient:", ")", "-alpha", "off", "-compose", "copy_opacity", "-composite",
                           "PNG32:" + png.string()},
                          nullptr, {}, true)) {
            std::fprintf(stderr, "could not make %s\n", png.c_str());
            return 2;
        }
        rgba.files.push_back(png.string());
        const fs::path one = dir / "src-1x1" / "one.png";
        fs::create_directories(one.parent_path());
        if (!pvbench::Run({"/usr/bin/convert", "-size", "1x1", "xc:#336699", one.string()}, nullptr, {}, true)) return 2;
        tiny.files.push_back(one.string());
        // The movie's frames: 640 x 480 views of the real photograph enlarged
        // to 1000 x 700, each moved by 3 and 2 pixels.
        const fs::path f = dir / "src-frames", big = dir / "frames-source.png";
        fs::create_directories(f);
        if (!pvbench::Run({"/usr/bin/convert", "rose:", "-filter", "Lanczos", "-resize", "1000x700!", big.string()},
                          nullptr, {}, true))
            return 2;
        for (int i = 0; i < frames.count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%03d.png", i);
            const std::string crop = "640x480+" + std::to_string(3 * i) + "+" + std::to_string(2 * i);
            if (!pvbench::Run({"/usr/bin/convert", big.string(), "-crop", crop, "+repage", (f / name).string()},
                              nullptr, {}, true))
                return 2;
            frames.files.push_back((f / name).string());
        }
        const fs::path w = dir / "src-wmf";
        fs::create_directories(w);
        for (int i = 0; i < wmf.count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "drawing-%03d.wmf", i);
            const std::vector<UInt8> data = pvbench::wmf::Metafile(1500, wmf.w, wmf.h, 1000u + unsigned(i));
            std::ofstream(w / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                            std::streamsize(data.size()));
            wmf.files.push_back((w / name).string());
        }
    }
    for (const Set* s : {&large, &small, &big, &rgba, &wmf, &tiny, &frames}) {
        if (s->files.empty()) continue;
        std::printf("  %3d x %-5s %ld x %ld, %.2f MiB each", s->count, s->name.c_str(), s->w, s->h,
                    double(fs::file_size(s->files[0])) / 1048576.0);
        if (!s->photos.empty())
            std::printf("; photo: %.2f MiB each (%s)", double(fs::file_size(s->photos[0])) / 1048576.0,
                        Shown({s->photos[0]}, dir).c_str());
        if (!s->reals.empty())
            std::printf("; real: %.2f MiB each", double(fs::file_size(s->reals[0])) / 1048576.0);
        if (!s->cameras.empty())
            std::printf("; camera: %.2f MiB each", double(fs::file_size(s->cameras[0])) / 1048576.0);
        std::printf("\n");
    }
    if (photoKind || toll)
        std::printf("  photo metadata: EXIF with a %s thumbnail, the sRGB profile %s, the XMP packet of %s (%.1f KB)\n",
                    "160 x 120", pvbench::photo::kSrgbProfile, Shown({xmpFile.string()}, dir).c_str(),
                    double(fs::file_size(xmpFile)) / 1000.0);

    // ---- Our settings and action files
    const fs::path settings = dir / "settings", tiffSettings = dir / "settings-tiff", ddsSettings = dir / "settings-dds",
                   movieSettings = dir / "settings-movie", defaultSettings = dir / "settings-default";
    fs::create_directories(settings);
    const fs::path png = dir / "save-as-png.actions", half = dir / "scale-50-save-as-jpeg.actions",
                   lanczos = dir / "scale-50-lanczos3-save-as-jpeg.actions", tiff = dir / "save-as-tiff.actions",
                   unsharp = dir / "unsharp-save-as-jpeg.actions", dds = dir / "save-as-dds.actions",
                   movie = dir / "to-movie.actions";
    if (!pvbench::WriteExampleActions(png) ||
        !pvbench::WriteExampleActions(half, pv::examples::ExampleActionFile::List::scaleHalfJpeg) ||
        !WriteScaleActions(lanczos, 10) || !WriteFormatActions(tiff, pv::examples::kSaveCodeTiff) ||
        !WriteFormatActions(dds, kDdscode) || !WriteUnsharpActions(unsharp, 2.0, 50.0) ||
        !WriteFormatActions(movie, kFilmcode)) {
        std::fprintf(stderr, "could not write the action files\n");
        return 2;
    }
    auto ourEnv = [&](const fs::path& home) {
        std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                                        "XDG_RUNTIME_DIR=" + (home / "run").string(), "PATH=/usr/bin:/bin"};
        if (const char* t = std::getenv("PIXVANE_THREADS")) env.push_back(std::string("PIXVANE_THREADS=") + t);
        return env;
    };
    // The other programs' JPEG settings: those of the file ours writes.
    std::string quality = "90", sampling = "2x2";
    {
        // A first run writes the settings and a JPEG to read them from.
        const fs::path out = dir / "first";
        fs::create_directories(out);
        fs::create_directories(settings / "run");
        fs::permissions(settings / "run", fs::perms::owner_all, fs::perm_options::replace);
        RunPool({{pixvane.string(), "-c", half.string(), large.files[0], out.string()}}, 1, ourEnv(settings));
        fs::path written;
        for (const auto& e : fs::directory_iterator(out)) written = e.path();
        const std::string probe =
            written.empty() ? std::string()
                            : Output({"/usr/bin/identify", "-format", "%Q %[jpeg:sampling-factor]", written.string()},
                                     dir / "identify.txt");
        std::istringstream fields(probe);
        std::string q, f;
        if (!(fields >> q >> f)) {
            std::fprintf(stderr, "the first run wrote no JPEG to read its settings from\n");
            return 2;
        }
        quality = q;
        sampling = f.substr(0, f.find(','));  // the luma factors, "2x1" for 4:2:2
        fs::remove_all(out);
        fs::path plist;
        for (const auto& e : fs::recursive_directory_iterator(settings))
            if (e.path().extension() == ".plist") plist = e.path();
        if (plist.empty()) {
            std::fprintf(stderr, "no settings were written\n");
            return 2;
        }
        // The settings as a first run left them: PNG without row filters
        // (task 11).
        fs::copy(settings, defaultSettings, fs::copy_options::recursive);
        // Adaptive row filters on both sides: "save png filter" 5 for ours
        // (its default is 0, no filters, as libvips' default).
        if (!SetSettings(plist, {{"save png filter", 5}})) {
            std::fprintf(stderr, "could not set the PNG filter\n");
            return 2;
        }
        fs::copy(settings, tiffSettings, fs::copy_options::recursive);
        fs::copy(settings, ddsSettings, fs::copy_options::recursive);
        fs::copy(settings, movieSettings, fs::copy_options::recursive);
        // TIFF in strips a reader can take one at a time ("save tiff use
        // striping": strips of about 8 KB, here one row each).
        if (!SetSettings(tiffSettings / fs::relative(plist, settings),
                         {{"save tiff method", 4}, {"save tiff use striping", 1}}) ||
            !SetSettings(ddsSettings / fs::relative(plist, settings), {{"save dds method", 3}}) ||
            !SetSettings(movieSettings / fs::relative(plist, settings),
                         {{"save movie kind", 1}, {"save movie width", int(frames.w)}, {"save movie height", int(frames.h)}})) {
            std::fprintf(stderr, "could not set the TIFF or DDS method\n");
            return 2;
        }
    }
    if (toll) {
        // One 12 MP picture halved by ours: bare, with the EXIF block and the
        // profile, with the XMP packet besides.
        const fs::path d = dir / "src-toll", out = dir / "out-toll";
        fs::create_directories(d);
        const fs::path noXmp = d / "12mp-exif-icc.jpg";
        fs::copy_file(large.files[0], noXmp);
        if (!pvbench::photo::AddMetadata(noXmp, dir, nullptr)) {
            std::fprintf(stderr, "could not give %s its metadata with exiftool\n", noXmp.c_str());
            return 2;
        }
        const std::vector<std::pair<std::string, fs::path>> cases = {
            {"plasma", large.files[0]}, {"EXIF + ICC", noXmp}, {"EXIF + ICC + XMP", large.photos[0]}};
        std::printf("\nthe photo toll: one %ld x %ld JPEG halved (nearest), median of %d rounds, the three in turn:\n",
                    large.w, large.h, rounds);
        std::vector<std::vector<Timing>> t(cases.size());
        for (const auto& [name, file] : cases)
            std::printf("  %-17s %.2f MiB  pixvane %s\n", name.c_str(), double(fs::file_size(file)) / 1048576.0,
                        Shown({"-c", half.string(), file.string(), out.string()}, dir).c_str());
        bool ok = true;
        for (int r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < cases.size(); ++i) {
                fs::remove_all(out);
                fs::create_directories(out);
                t[i].push_back(RunPool({{pixvane.string(), "-c", half.string(), cases[i].second.string(), out.string()}},
                                       1, ourEnv(settings)));
                ok = ok && t[i].back().ok && FilesIn(out) == 1;
            }
        fs::remove_all(out);
        std::printf("  %-17s %9s %9s %12s %14s\n", "", "wall", "CPU", "peak", "CPU over bare");
        double bare = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            std::vector<double> w, c, m;
            for (const Timing& x : t[i]) w.push_back(x.wall), c.push_back(x.cpu), m.push_back(x.rssMiB);
            if (i == 0) bare = Median(c);
            std::printf("  %-17s %7.3f s %7.3f s %8.1f MiB %+12.3f s\n", cases[i].first.c_str(), Median(w), Median(c),
                        Median(m), Median(c) - bare);
        }
        if (!ok) std::printf("  (a run failed)\n");
        if (keep) {
            folder.Keep();
            std::printf("files kept in %s\n", dir.c_str());
        }
        return ok ? 0 : 1;
    }

    // libvips has 4:4:4 ("off") and 4:2:0 ("on") only.
    const std::string vipsSubsample = sampling == "1x1" ? "off" : "on";
    const std::string vipsJpeg = "[Q=" + quality + ",subsample-mode=" + vipsSubsample + "]";
    const std::string vipsPng = "[compression=6,filter=all]";
    std::printf("\nJPEG quality %s, sampling factor %s (libvips: subsample-mode %s); PNG zlib level 6, adaptive filters (ours: \"save png filter\" 5)\n",
                quality.c_str(), sampling.c_str(), vipsSubsample.c_str());
    std::printf("others: one process per file, %d at a time (the benchmark may use %d processors); ours: one run\n",
                parallel, Processors());

    // The size ours renders the metafiles at (the "open maximum metafile
    // import size" of the settings), read from the PNG a first run writes:
    // wmf2gd is asked for the same, so both draw and encode as many pixels.
    std::string wmfWidth, wmfHeight;
    const auto wanted = [&](int task) {
        return onlyTasks.empty() || std::find(onlyTasks.begin(), onlyTasks.end(), task) != onlyTasks.end();
    };
    if (wanted(8)) {
        const fs::path out = dir / "first-wmf";
        fs::create_directories(out);
        RunPool({{pixvane.string(), "-c", png.string(), wmf.files[0], out.string()}}, 1, ourEnv(settings));
        fs::path written;
        for (const auto& e : fs::directory_iterator(out)) written = e.path();
        std::istringstream fields(written.empty() ? std::string()
                                                  : Output({"/usr/bin/identify", "-format", "%w %h", written.string()},
                                                           dir / "identify.txt"));
        unsigned long width = 0, height = 0;
        if (!(fields >> width >> height) || width == 0 || height == 0) {
            std::fprintf(stderr, "ours wrote no PNG of %s\n", wmf.files[0].c_str());
            return 2;
        }
        wmfWidth = std::to_string(width);
        wmfHeight = std::to_string(height);
        std::printf("metafiles: drawn at %s x %s by every program (wmf2gd: --maxwidth, --maxheight, --maxpect)\n",
                    wmfWidth.c_str(), wmfHeight.c_str());
    }

    // ---- The tasks
    enum class Peer { vips, vipsthumbnail, convert, gm, wmf2gd, ffmpeg };
    struct Task {
        int number;
        std::string name;
        const Set* set;
        fs::path actions, home;
        std::string ext;  // of the others' outputs
        std::vector<Peer> peers;
        bool photo;  // also run on the photo, real and camera kinds
        std::size_t outputs = 0;  // the files a run writes (0: one per source)
    };
    const std::vector<Peer> all = {Peer::vips, Peer::convert, Peer::gm};
    const std::vector<Task> tasks = {
        {1, "8 x 12 MP JPEG -> PNG", &large, png, settings, "png", all, true},
        {2, "8 x 12 MP JPEG -> TIFF LZW (predictor)", &large, tiff, tiffSettings, "tif", all, false},
        {3, "8 x 12 MP -> half-size JPEG, nearest", &large, half, settings, "jpg", all, true},
        {4, "8 x 12 MP -> half-size JPEG, Lanczos 3", &large, lanczos, settings, "jpg",
         {Peer::vips, Peer::vipsthumbnail, Peer::convert, Peer::gm}, true},
        {5, "100 x 2 MP JPEG -> PNG", &small, png, settings, "png", all, true},
        {6, "24 MP unsharp mask (2 px, 50 %) -> JPEG", &big, unsharp, settings, "jpg", all, true},
        {7, "2048 x 2048 RGBA -> DDS DXT5", &rgba, dds, ddsSettings, "dds", {Peer::convert}, false},
        {8, "120 WMF -> PNG", &wmf, png, settings, "png", {Peer::wmf2gd}, false},
        {9, "one 1 x 1 PNG -> PNG (fixed cost)", &tiny, png, settings, "png", all, false},
        {10, "100 PNG frames 640 x 480 -> MJPEG movie", &frames, movie, movieSettings, "mov", {Peer::ffmpeg}, false, 1},
        {11, "8 x 12 MP JPEG -> PNG, default settings (no row filters)", &large, png, defaultSettings, "png", all, true},
    };
    const std::string q = quality, sf = sampling;
    // The command of one file for a peer.
    auto peerJob = [&](const Task& task, Peer peer, const std::string& in, const fs::path& out) {
        const std::string stem = fs::path(in).stem().string();
        const std::string target = (out / (stem + "." + task.ext)).string();
        const std::string halfW = std::to_string(task.set->w / 2), halfH = std::to_string(task.set->h / 2);
        const bool gm = peer == Peer::gm;
        std::vector<std::string> im = gm ? std::vector<std::string>{"/usr/bin/gm", "convert", in}
                                         : std::vector<std::string>{"/usr/bin/convert", in};
        const std::vector<std::string> imJpeg = {"-quality", q, "-sampling-factor", sf};
        switch (peer) {
            case Peer::ffmpeg:
                return std::vector<std::string>{"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "10", "-i",
                                                (fs::path(in).parent_path() / "%03d.png").string(), "-c:v", "mjpeg",
                                                (out / "Movie.mov").string()};
            case Peer::wmf2gd:
                return std::vector<std::string>{"/usr/bin/wmf2gd", "-t", "png", "--maxwidth=" + wmfWidth,
                                                "--maxheight=" + wmfHeight, "--maxpect", "-o", target, in};
            case Peer::vipsthumbnail:
                return std::vector<std::string>{"/usr/bin/vipsthumbnail", in, "--size", halfW + "x" + halfH, "-o",
                                                target + vipsJpeg};
            case Peer::vips:
                switch (task.number) {
                    case 1: case 5: case 9:
                        return std::vector<std::string>{"/usr/bin/vips", "copy", in, target + vipsPng};
                    case 11:
                        // libvips' own default: no row filters.
                        return std::vector<std::string>{"/usr/bin/vips", "copy", in, target + "[compression=6]"};
                    case 2:
                        return std::vector<std::string>{"/usr/bin/vips", "copy", in,
                                                        target + "[compression=lzw,predictor=horizontal]"};
                    case 3: case 4:
                        return std::vector<std::string>{"/usr/bin/vips", "resize", in, target + vipsJpeg, "0.5",
                                                        "--kernel", task.number == 3 ? "nearest" : "lanczos3"};
                    default:
                        // Sharpening of the lightness, the same slope on flat and jagged parts.
                        return std::vector<std::string>{"/usr/bin/vips", "sharpen", in, target + vipsJpeg,
                                                        "--sigma", "2", "--x1", "0", "--m1", "0.5", "--m2", "0.5"};
                }
            case Peer::convert:
            case Peer::gm:
                switch (task.number) {
                    case 1: case 5: case 9: im.insert(im.end(), {"-quality", "65"}); break;
                    case 11: im.insert(im.end(), {"-quality", "60"}); break;  // level 6, no filters
                    case 2:
                        im.insert(im.end(), {"-compress", "LZW", "-define", "tiff:predictor=2"});
                        break;
                    case 3: im.insert(im.end(), {"-sample", "50%"}); break;
                    case 4: im.insert(im.end(), {"-filter", "Lanczos", "-resize", "50%"}); break;
                    case 6: im.insert(im.end(), {"-unsharp", "0x2+0.5+0"}); break;
                    case 7:
                        im.insert(im.end(), {"-define", "dds:compression=dxt5", "-define", "dds:mipmaps=0"});
                        break;
                    default: break;
                }
                if (task.ext == "jpg") im.insert(im.end(), imJpeg.begin(), imJpeg.end());
                im.push_back(target);
                return im;
        }
        return std::vector<std::string>{};
    };
    auto peerName = [](Peer p) -> std::string {
        switch (p) {
            case Peer::vips: return "vips";
            case Peer::vipsthumbnail: return "vipsthumbnail";
            case Peer::convert: return "convert";
            case Peer::gm: return "gm convert";
            case Peer::wmf2gd: return "wmf2gd";
            case Peer::ffmpeg: return "ffmpeg";
        }
        return "";
    };

    bool allOk = true;
    struct Row {
        std::string task;
        int number;
        int kind;  // 0 plasma, 1 photo, 2 real, 3 camera
        std::size_t files;
        double ours, oursCpu, oursPeak, peer, peerCpu, peerPeak, ratio, sizeRatio;
        std::string fastest;
        // libvips' figures where it ran (wall 0: not)
        double vips = 0, vipsCpu = 0, vipsSize = 0, oursSize = 0;
    };
    std::vector<Row> summary;
    for (const Task& task : tasks)
        for (const int kind : {0, 1, 2, 3}) {
            if (!wanted(task.number)) continue;
            // Tasks of one kind of source run once, whatever the kinds asked for.
            const bool kindWanted[] = {plasmaKind, photoKind, realKind, cameraKind};
            if (kind == 0 ? task.photo && !plasmaKind : !(task.photo && kindWanted[kind])) continue;
            const char* const kindNames[] = {"plasma", "photo", "real", "camera"};
            const std::vector<std::string>& files = kind == 0   ? task.set->files
                                                    : kind == 1 ? task.set->photos
                                                    : kind == 2 ? task.set->reals
                                                                : task.set->cameras;
            const std::size_t outputs = task.outputs ? task.outputs : files.size();
            std::vector<Program> programs;
            auto outOf = [&](const std::string& who) {
                return dir / ("out-" + std::to_string(task.number) + (kind ? std::string("-") + kindNames[kind] : "") +
                              "-" + who);
            };
            {
                Program p{"pixvane", {}, 1, ourEnv(task.home), outOf("pixvane")};
                std::vector<std::string> args{pixvane.string(), "-c", task.actions.string()};
                args.insert(args.end(), files.begin(), files.end());
                args.push_back(p.out.string());
                p.jobs.push_back(args);
                programs.push_back(p);
            }
            for (const Peer peer : task.peers) {
                std::string who = peerName(peer);
                std::replace(who.begin(), who.end(), ' ', '-');
                Program p{peerName(peer), {}, parallel, {}, outOf(who)};
                if (task.outputs == 1)
                    p.jobs.push_back(peerJob(task, peer, files[0], p.out));
                else
                    for (const std::string& f : files) p.jobs.push_back(peerJob(task, peer, f, p.out));
                programs.push_back(p);
            }
            std::printf("\n%d. %s (%zu files%s), median of %d rounds:\n", task.number, task.name.c_str(), files.size(),
                        task.photo ? (std::string(", ") + kindNames[kind]).c_str() : "", rounds);
            for (const Program& p : programs) {
                std::vector<std::string> shown = p.jobs[0];
                if (p.name == "pixvane" && files.size() > 2) {
                    // The sources' list shortened: the first, "...", the destination.
                    shown.erase(shown.begin() + 4, shown.end() - 1);
                    shown.insert(shown.end() - 1, "...");
                }
                shown[0] = fs::path(shown[0]).filename().string();
                std::printf("  %-14s %s%s\n", p.name.c_str(), Shown(shown, dir).c_str(),
                            p.name == "pixvane" ? "" : "   (per file)");
            }
            std::vector<std::vector<Timing>> timings(programs.size());
            for (int r = 0; r < rounds; ++r)
                for (std::size_t i = 0; i < programs.size(); ++i) {
                    fs::remove_all(programs[i].out);
                    fs::create_directories(programs[i].out);
                    timings[i].push_back(RunPool(programs[i].jobs, programs[i].parallel, programs[i].env));
                }
            std::printf("  %-14s %9s %9s %14s %11s %6s %9s\n", "", "wall", "CPU", "peak/process", "output", "files",
                        "/fastest");
            std::vector<double> walls(programs.size()), cpus(programs.size()), peaks(programs.size()),
                sizes(programs.size());
            std::vector<bool> succeeded(programs.size(), true);
            for (std::size_t i = 0; i < programs.size(); ++i) {
                std::vector<double> w, c, m;
                bool ok = true;
                for (const Timing& t : timings[i]) {
                    w.push_back(t.wall);
                    c.push_back(t.cpu);
                    m.push_back(t.rssMiB);
                    ok = ok && t.ok;
                }
                walls[i] = Median(w);
                cpus[i] = Median(c);
                peaks[i] = Median(m);
                sizes[i] = double(BytesIn(programs[i].out));
                succeeded[i] = ok && FilesIn(programs[i].out) == outputs;
                allOk = allOk && succeeded[i];
            }
            std::size_t fastest = 0;
            for (std::size_t i = 1; i < programs.size(); ++i)
                if (succeeded[i] && (fastest == 0 || walls[i] < walls[fastest])) fastest = i;
            for (std::size_t i = 0; i < programs.size(); ++i) {
                char ratio[32] = "";
                if (fastest != 0) std::snprintf(ratio, sizeof ratio, "%.2f", walls[i] / walls[fastest]);
                std::printf("  %-14s %7.3f s %7.2f s %10.1f MiB %7.2f MiB %6zu %9s%s\n", programs[i].name.c_str(),
                            walls[i], cpus[i], peaks[i], sizes[i] / 1048576.0, FilesIn(programs[i].out), ratio,
                            succeeded[i] ? "" : "  (failed)");
            }
            if (fastest != 0) {
                summary.push_back({task.name + (task.photo ? std::string(" (") + kindNames[kind] + ")" : ""), task.number, kind,
                                   files.size(), walls[0], cpus[0], peaks[0], walls[fastest], cpus[fastest],
                                   peaks[fastest], walls[0] / walls[fastest], sizes[0] / std::max(1.0, sizes[fastest]),
                                   programs[fastest].name});
                for (std::size_t i = 1; i < programs.size(); ++i)
                    if (programs[i].name == "vips" && succeeded[i]) {
                        summary.back().vips = walls[i];
                        summary.back().vipsCpu = cpus[i];
                        summary.back().vipsSize = sizes[i];
                        summary.back().oursSize = sizes[0];
                    }
            }
            if (task.outputs == 1 && task.set == &frames && frames.files.size() > 50)
                // Equal quality: the PSNR of frame 50 of each movie against its source.
                for (const Program& p : programs) {
                    const fs::path stats = dir / "psnr.txt";
                    fs::remove(stats);
                    Output({"/usr/bin/ffmpeg", "-loglevel", "error", "-i", (p.out / "Movie.mov").string(), "-i",
                            frames.files[50], "-lavfi",
                            "[0:v]select=eq(n\\,50),setpts=PTS-STARTPTS,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=" +
                                stats.string(),
                            "-f", "null", "-"},
                           dir / "ffmpeg.txt");
                    std::ifstream in(stats);
                    std::string line;
                    std::getline(in, line);
                    const std::size_t at = line.find("psnr_avg:");
                    std::printf("  %-14s frame 50: PSNR %s dB\n", p.name.c_str(),
                                at == std::string::npos ? "?" : line.substr(at + 9, line.find(' ', at) - at - 9).c_str());
                }
            if (!keep)
                for (const Program& p : programs) fs::remove_all(p.out);
        }
    std::printf("\n| task | pixvane wall / CPU / peak | fastest other | its wall / CPU / peak | ratio time | ratio "
                "size |\n|---|---|---|---|---|---|\n");
    for (const Row& r : summary)
        std::printf("| %s | %.2f s / %.2f s / %.0f MiB | %s | %.2f s / %.2f s / %.0f MiB | %.2f | %.2f |\n",
                    r.task.c_str(), r.ours, r.oursCpu, r.oursPeak, r.fastest.c_str(), r.peer, r.peerCpu, r.peerPeak,
                    r.ratio, r.sizeRatio);
    // Against libvips alone, where it ran: the ratios of wall and CPU time
    // and of the bytes written.
    bool vipsRan = false;
    for (const Row& r : summary) vipsRan = vipsRan || r.vips > 0;
    if (vipsRan) {
        std::printf("\n| task | pixvane wall / CPU | libvips wall / CPU | ratio to libvips wall / CPU | size ours / "
                    "libvips |\n|---|---|---|---|---|\n");
        for (const Row& r : summary)
            if (r.vips > 0)
                std::printf("| %s | %.2f / %.2f s | %.2f / %.2f s | %.2f / %.2f | %.2f / %.2f MiB (%+.2f %%) |\n",
                            r.task.c_str(), r.ours, r.oursCpu, r.vips, r.vipsCpu, r.ours / r.vips,
                            r.oursCpu / std::max(0.001, r.vipsCpu), r.oursSize / 1048576.0, r.vipsSize / 1048576.0,
                            100.0 * (r.oursSize / std::max(1.0, r.vipsSize) - 1.0));
    }
    // The kinds side by side: the ratio to the fastest other program of
    // each, our CPU time per file of each.
    bool several = false;
    for (const Row& r : summary) several = several || r.kind != 0;
    if (several) {
        std::printf("\n| task | ratio time plasma | photo | real | camera | pixvane CPU per file plasma | photo | real | "
                    "camera |\n|---|---|---|---|---|---|---|---|---|\n");
        for (const Task& task : tasks) {
            const Row* rows[4] = {nullptr, nullptr, nullptr, nullptr};
            for (const Row& r : summary)
                if (r.number == task.number) rows[r.kind] = &r;
            if (!task.photo || !(rows[0] || rows[1] || rows[2] || rows[3])) continue;
            auto ratio = [](const Row* r) {
                char t[64] = "-";
                if (r) std::snprintf(t, sizeof t, "%.2f (%s, size %.2f)", r->ratio, r->fastest.c_str(), r->sizeRatio);
                return std::string(t);
            };
            auto perFile = [](const Row* r) {
                char t[32] = "-";
                if (r) std::snprintf(t, sizeof t, "%.3f s", r->oursCpu / double(std::max<std::size_t>(1, r->files)));
                return std::string(t);
            };
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", task.name.c_str(), ratio(rows[0]).c_str(),
                        ratio(rows[1]).c_str(), ratio(rows[2]).c_str(), ratio(rows[3]).c_str(),
                        perFile(rows[0]).c_str(), perFile(rows[1]).c_str(), perFile(rows[2]).c_str(),
                        perFile(rows[3]).c_str());
        }
    }
    if (keep) {
        folder.Keep();
        std::printf("files kept in %s\n", dir.c_str());
    }
    return allOk ? 0 : 1;
}
