// The command-line converter beside libvips, ImageMagick and GraphicsMagick
// on the same photos, in one run: six tasks, each timed for every program
// as processes (wall clock, CPU time, peak resident memory), the median of
// several rounds taking turns; then per task the ratio of our time to the
// fastest other program's and the output sizes (ours against that program's
// and against libvips's).
//
//   1. 8 x 12 MP JPEG -> PNG
//   2. 8 x 12 MP JPEG -> TIFF, LZW with the horizontal predictor
//   3. 8 x 12 MP JPEG -> half size, JPEG quality 90: the example action
//      (scaling method 1, the nearest pixel), and again with Lanczos 3
//      (method 10)
//   4. one 48 MP JPEG -> PNG
//   5. 100 x 2 MP JPEG -> PNG, ours in one process
//   6. one 1 MP JPEG -> PNG
//
// The sources are made at run time by ImageMagick (a plasma fractal with
// Gaussian noise, photo-like, saved as JPEG quality 90). The others run as
// their command lines do it: `vips copy in out` and `vipsthumbnail` once
// per file, `mogrify` (ImageMagick's) and `gm mogrify` once over all files.
// Our program runs with a private settings folder (the settings a first run
// wrote, with "save tiff method" 4 for the TIFF task) and the example action
// lists; PIXVANE_THREADS passes through.
//
// Usage: bench_peer_convert [--rounds n] [--scale f] [--only k] [--keep]
//   --rounds  rounds per program and task (default 3; the median counts)
//   --scale   side factor of every source (default 1; 0.5 for a quick run)
//   --only    run task k (1..7, 7 being task 3 with Lanczos 3) alone
//   --keep    leave the temporary folder

#include <fcntl.h>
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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/make-example-actions/ExampleActions.h"
#include "BenchSupport.h"
#include "ExampleActionsFile.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Aktionen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Timing {
    double wall = 0, cpu = 0, rssMiB = 0;
    bool ok = true;
};

// Runs a program, its output to /dev/null; wall, CPU and peak memory.
Timing RunOne(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Timing t;
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = pvbench::Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        t.ok = false;
        return t;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.wall = pvbench::SecondsSince(start);
    t.cpu = pvbench::CpuSeconds(usage);
    t.rssMiB = double(usage.ru_maxrss) / 1024.0;
    t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return t;
}

// Several runs one after the other (one per file) as one timing: the sums
// of wall and CPU time, the largest peak memory.
Timing RunAll(const std::vector<std::vector<std::string>>& runs, const std::vector<std::string>& env) {
    Timing all;
    for (const auto& args : runs) {
        const Timing t = RunOne(args, env);
        all.wall += t.wall;
        all.cpu += t.cpu;
        all.rssMiB = std::max(all.rssMiB, t.rssMiB);
        all.ok = all.ok && t.ok;
    }
    return all;
}

std::uintmax_t BytesIn(const fs::path& dir) {
    std::uintmax_t n = 0;
    if (!fs::exists(dir)) return 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0) n += e.file_size();
    return n;
}

fs::path Beside(const char* name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(name) : self.parent_path() / name;
}

// A photo-like JPEG of w x h made by ImageMagick.
bool MakePhoto(const fs::path& path, long w, long h, int seed) {
    return pvbench::Run({"/usr/bin/convert", "-seed", std::to_string(seed), "-size",
                         std::to_string(w) + "x" + std::to_string(h), "plasma:fractal", "-attenuate", "0.25",
                         "+noise", "Gaussian", "-quality", "90", path.string()},
                        nullptr, {}, true);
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

// The half-size example list with another scaling method, written as an action file.
bool WriteScaleActions(const fs::path& path, SInt32 method) {
    FSSpec spec;
    const OSErr err = pv::files::PathToSpec(path.string(), spec);
    if ((err != noErr && err != fnfErr) ||
        !pv::examples::BuildExampleList(pv::examples::ExampleActionFile::List::scaleHalfJpeg))
        return false;
    if (Aktionrec* a = G_anfaktionhdl) a->Ganz[40] = method;
    Aktionensave(spec);
    Aktionenloeschen();
    return fs::exists(path);
}

struct Program {
    std::string name;
    // The runs of one round into `out` (made empty before).
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> env;
    fs::path out;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, only = 0;
    double scale = 1.0;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else
            rounds = 0;
    }
    if (rounds < 1 || rounds > 99 || !(scale > 0.05 && scale <= 2)) {
        std::fprintf(stderr, "usage: %s [--rounds n] [--scale f] [--only k] [--keep]\n", argv[0]);
        return 2;
    }
    const fs::path pixvane = Beside("pixvane");
    for (const char* tool : {"/usr/bin/convert", "/usr/bin/mogrify", "/usr/bin/gm", "/usr/bin/vips",
                             "/usr/bin/vipsthumbnail"})
        if (access(tool, X_OK) != 0) {
            std::fprintf(stderr, "%s is needed (scripts/setup installs it)\n", tool);
            return 2;
        }
    if (access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is needed\n", pixvane.c_str());
        return 2;
    }

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir folder("pv-peer-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const auto side = [&](long v) { return std::max(16L, long(std::lround(v * scale))); };

    // ---- Sources
    std::printf("making the sources ...\n");
    struct Set {
        std::string name;
        long w, h;
        int count;
        std::vector<std::string> files;
    };
    Set large{"12mp", side(4000), side(3000), 8, {}}, huge{"48mp", side(8000), side(6000), 1, {}},
        small{"2mp", side(1632), side(1224), 100, {}}, one{"1mp", side(1152), side(864), 1, {}};
    for (Set* s : {&large, &huge, &small, &one}) {
        const fs::path d = dir / ("src-" + s->name);
        fs::create_directories(d);
        const fs::path first = d / (s->name + "-000.jpg");
        if (!MakePhoto(first, s->w, s->h, int(s->w))) {
            std::fprintf(stderr, "could not make %s\n", first.c_str());
            return 2;
        }
        s->files.push_back(first.string());
        for (int i = 1; i < s->count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s-%03d.jpg", s->name.c_str(), i);
            fs::copy_file(first, d / name);
            s->files.push_back((d / name).string());
        }
        std::printf("  %d x %s (%ld x %ld, %.2f MiB each)\n", s->count, s->name.c_str(), s->w, s->h,
                    double(fs::file_size(first)) / 1048576.0);
    }

    // ---- Our settings and action files
    const fs::path settings = dir / "settings", tiffSettings = dir / "settings-tiff";
    fs::create_directories(settings);
    const fs::path png = dir / "save-as-png.actions", half = dir / "scale-50-save-as-jpeg.actions",
                   lanczos = dir / "scale-50-lanczos3-save-as-jpeg.actions", tiff = dir / "save-as-tiff.actions";
    if (!pvbench::WriteExampleActions(png) ||
        !pvbench::WriteExampleActions(half, pv::examples::ExampleActionFile::List::scaleHalfJpeg) ||
        !WriteScaleActions(lanczos, 10)) {
        std::fprintf(stderr, "could not write the action files\n");
        return 2;
    }
    {
        // The TIFF list: the target format action alone.
        FSSpec spec;
        pv::files::PathToSpec(tiff.string(), spec);
        Aktionenloeschen();
        if (!pv::examples::AppendTargetFormat(pv::examples::kSaveCodeTiff)) return 2;
        Aktionensave(spec);
        Aktionenloeschen();
    }
    auto ourEnv = [&](const fs::path& home) {
        std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                                        "PATH=/usr/bin:/bin"};
        if (const char* t = std::getenv("PIXVANE_THREADS")) env.push_back(std::string("PIXVANE_THREADS=") + t);
        return env;
    };
    {
        // A first run writes the settings.
        const fs::path out = dir / "first";
        fs::create_directories(out);
        RunOne({pixvane.string(), "-c", png.string(), one.files[0], out.string()}, ourEnv(settings));
        fs::remove_all(out);
        fs::path plist;
        for (const auto& e : fs::recursive_directory_iterator(settings))
            if (e.path().extension() == ".plist") plist = e.path();
        if (plist.empty()) {
            std::fprintf(stderr, "no settings were written\n");
            return 2;
        }
        fs::copy(settings, tiffSettings, fs::copy_options::recursive);
        if (!SetSettings(tiffSettings / fs::relative(plist, settings), {{"save tiff method", 4}})) {
            std::fprintf(stderr, "could not set the TIFF method\n");
            return 2;
        }
    }

    // ---- The tasks
    struct Task {
        int number;
        std::string name;
        const Set* set;
        fs::path actions, home;
        std::string ext;  // of the peers' outputs
        bool thumbnail;   // half size JPEG
        std::string vipsSuffix;
    };
    const std::vector<Task> tasks = {
        {1, "8 x 12 MP JPEG -> PNG", &large, png, settings, "png", false, ""},
        {2, "8 x 12 MP JPEG -> TIFF LZW", &large, tiff, tiffSettings, "tif", false, "[compression=lzw]"},
        {3, "8 x 12 MP JPEG -> half JPEG q90 (method 1)", &large, half, settings, "jpg", true, ""},
        {7, "8 x 12 MP JPEG -> half JPEG q90 (Lanczos 3)", &large, lanczos, settings, "jpg", true, ""},
        {4, "one 48 MP JPEG -> PNG", &huge, png, settings, "png", false, ""},
        {5, "100 x 2 MP JPEG -> PNG", &small, png, settings, "png", false, ""},
        {6, "one 1 MP JPEG -> PNG", &one, png, settings, "png", false, ""},
    };
    bool allOk = true;
    struct Row {
        std::string task;
        double ratio, sizeRatio, sizeToVips;
        std::string fastest;
    };
    std::vector<Row> summary;
    for (const Task& task : tasks) {
        if (only != 0 && only != task.number) continue;
        std::vector<Program> programs;
        auto outOf = [&](const std::string& who) { return dir / ("out-" + std::to_string(task.number) + "-" + who); };
        {
            Program p{"pixvane", {}, ourEnv(task.home), outOf("pixvane")};
            std::vector<std::string> args{pixvane.string(), "-c", task.actions.string()};
            args.insert(args.end(), task.set->files.begin(), task.set->files.end());
            args.push_back(p.out.string());
            p.runs.push_back(args);
            programs.push_back(p);
        }
        {
            Program p{task.thumbnail ? "vipsthumbnail" : "vips", {}, {}, outOf("vips")};
            for (const std::string& f : task.set->files) {
                const std::string stem = fs::path(f).stem().string();
                if (task.thumbnail)
                    p.runs.push_back({"/usr/bin/vipsthumbnail", f, "--size",
                                      std::to_string(task.set->w / 2) + "x" + std::to_string(task.set->h / 2), "-o",
                                      (p.out / (stem + ".jpg[Q=90]")).string()});
                else
                    p.runs.push_back({"/usr/bin/vips", "copy", f,
                                      (p.out / (stem + "." + task.ext + task.vipsSuffix)).string()});
            }
            programs.push_back(p);
        }
        for (const std::string who : {"imagemagick", "graphicsmagick"}) {
            const bool gm = who == "graphicsmagick";
            Program p{gm ? "gm mogrify" : "mogrify", {}, {}, outOf(who)};
            std::vector<std::string> args;
            if (gm)
                // gm keeps each source's path below the output folder.
                args = {"/usr/bin/gm", "mogrify", "-create-directories", "-output-directory", p.out.string()};
            else
                args = {"/usr/bin/mogrify", "-path", p.out.string()};
            if (task.thumbnail) args.insert(args.end(), {"-resize", "50%", "-quality", "90"});
            if (task.ext == "tif") args.insert(args.end(), {"-compress", "LZW"});
            args.insert(args.end(), {"-format", task.ext});
            args.insert(args.end(), task.set->files.begin(), task.set->files.end());
            p.runs.push_back(args);
            programs.push_back(p);
        }
        std::vector<std::vector<Timing>> timings(programs.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t i = 0; i < programs.size(); ++i) {
                fs::remove_all(programs[i].out);
                fs::create_directories(programs[i].out);
                timings[i].push_back(RunAll(programs[i].runs, programs[i].env));
            }
        std::printf("\n%d. %s, median of %d:\n  %-16s %9s %9s %10s %11s\n", task.number, task.name.c_str(), rounds,
                    "", "wall", "cpu", "peak RSS", "output");
        std::vector<double> walls(programs.size()), sizes(programs.size());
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
            sizes[i] = double(BytesIn(programs[i].out));
            std::printf("  %-16s %7.2f s %7.2f s %6.0f MiB %7.1f MiB%s\n", programs[i].name.c_str(), walls[i],
                        Median(c), Median(m), sizes[i] / 1048576.0, ok ? "" : "  (failed)");
            allOk = allOk && ok;
            succeeded[i] = ok;
        }
        // The fastest other program among those that did the work.
        std::size_t fastest = 0;
        for (std::size_t i = 1; i < programs.size(); ++i)
            if (succeeded[i] && (fastest == 0 || walls[i] < walls[fastest])) fastest = i;
        if (fastest == 0) continue;
        const Row row{task.name, walls[0] / walls[fastest], sizes[0] / std::max(1.0, sizes[fastest]),
                      sizes[0] / std::max(1.0, sizes[1]), programs[fastest].name};
        std::printf("  ours / fastest peer (%s): time %.2f, output size %.2f (to libvips's %.2f)\n",
                    row.fastest.c_str(), row.ratio, row.sizeRatio, row.sizeToVips);
        summary.push_back(row);
        if (!keep)
            for (const Program& p : programs) fs::remove_all(p.out);
    }
    std::printf("\n%-46s %-15s %6s %6s %9s\n", "task", "fastest peer", "time", "size", "to vips");
    for (const Row& r : summary)
        std::printf("%-46s %-15s %6.2f %6.2f %9.2f\n", r.task.c_str(), r.fastest.c_str(), r.ratio, r.sizeRatio,
                    r.sizeToVips);
    if (keep) {
        folder.Keep();
        std::printf("files kept in %s\n", dir.c_str());
    }
    return allOk ? 0 : 1;
}
