// Start-up of the program on a real X screen: how long from starting
// `pixvane image.bmp` until its window appears, and until the image's pixels
// are on the screen. Runs its own virtual screen (Xvfb) so that nothing else
// draws; the image is a 64 x 48 BMP of one colour that nothing else uses.
//
//   bench_startup [--runs n] [--program path]
//
// Prints each run and the median of both times.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The benchmarks time the outside programs too: never their cached answers.
#define PV_NO_JUDGE_CACHE
#include "../tests/support/process.h"
#include "../tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kW = 64, kH = 48;
// ProbePixels looks for exactly these values, so a picture that is scaled with smoothing or
// colour-converted on its way to the screen would not be counted.
constexpr unsigned kR = 12, kG = 200, kB = 34;

// Low byte first, as BMP stores its numbers. Only 16 bits are written, so Le32 splits its value
// into two halves, the lower one first.
void Le16(std::ofstream& o, unsigned v) { o.put(char(v & 255)).put(char(v >> 8)); }
void Le32(std::ofstream& o, unsigned v) { Le16(o, v & 0xFFFF), Le16(o, v >> 16); }

// A 24-bit BMP of one colour.
void WriteProbe(const std::string& path) {
    std::ofstream o(path, std::ios::binary);
    // BMP rows are padded to a multiple of 4 bytes. Here 64 * 3 = 192 needs no padding; a width of
    // 65 would give 195, rounded up to 196. The 54 is the 14-byte file header plus the 40-byte
    // info header.
    const unsigned row = (kW * 3 + 3) & ~3u, size = 54 + row * kH;
    o.put('B').put('M');
    Le32(o, size), Le32(o, 0), Le32(o, 54), Le32(o, 40), Le32(o, kW), Le32(o, kH);
    Le16(o, 1), Le16(o, 24), Le32(o, 0), Le32(o, row * kH), Le32(o, 2835), Le32(o, 2835), Le32(o, 0), Le32(o, 0);
    for (int y = 0; y < kH; ++y) {
        // Pixels are stored blue first, red last.
        for (int x = 0; x < kW; ++x) o.put(char(kB)).put(char(kG)).put(char(kR));
        for (unsigned p = kW * 3; p < row; ++p) o.put(0);
    }
}

// A non-negative `fd3` is a descriptor of this process that the child gets as its descriptor 3. An
// empty `env` leaves the environment option unset.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int fd3 = -1) {
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    options.out = options.err = pvtest::Stream::Null();
    options.searchPath = true;
    if (!env.empty()) options.environment = &env;
    if (fd3 >= 0) options.descriptors = {{fd3, 3}};
    return pvtest::SpawnProcess(args, options);
}

// Polls for up to 100 * 20 ms = 2 s after SIGTERM, then kills and waits, so no zombie stays. The
// guard matters because kill() takes 0 or a negative pid as a whole group of processes.
void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool TopWindowShown(Display* dpy) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return false;
    bool shown = false;
    for (unsigned i = 0; i < n && !shown; ++i) {
        XWindowAttributes a;
        // A window can vanish after XQueryTree listed it; the query then fails and the window is
        // skipped. The size test passes over small helper windows.
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && a.width >= 64 && a.height >= 64)
            shown = true;
    }
    if (children) XFree(children);
    return shown;
}

// The number of screen pixels of the probe's colour.
long ProbePixels(Display* dpy) {
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, root, &a);
    XImage* img = XGetImage(dpy, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img) return 0;
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, the usual
            // layout of the 24-bit screen that main asks for.
            if (((p >> 16) & 255) == kR && ((p >> 8) & 255) == kG && (p & 255) == kB) ++n;
        }
    XDestroyImage(img);
    return n;
}

// Windows come and go while the screen is read: such errors are expected.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: of 4 runs, the third smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string program = fs::canonical("/proc/self/exe").parent_path().string() + "/pixvane";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
    }
    const pvtest::TempDir folder("pv-bench-startup");
    if (!folder.Made()) return 2;
    const fs::path tmp = folder.Path();
    fs::create_directories(tmp / "run");
    fs::permissions(tmp / "run", fs::perms::owner_all);
    const std::string probe = (tmp / "probe.bmp").string();
    WriteProbe(probe);

    int pipefd[2];
    if (pipe(pipefd) != 0) return 2;
    // With -displayfd the server picks a free display and writes its number to descriptor 3 once
    // it is ready, so the read below also waits for the start.
    const pid_t xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {},
                             pipefd[1]);
    // While this process held the write end open, the read would never see end of file if Xvfb
    // died early.
    close(pipefd[1]);
    char number[32] = {};
    const ssize_t got = xvfb > 0 ? read(pipefd[0], number, sizeof number - 1) : -1;
    close(pipefd[0]);
    if (got <= 0) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
        End(xvfb);
        return 2;
    }
    const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));
    // Xlib's default handler would end the program on the first such error.
    XSetErrorHandler(IgnoreXError);
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        End(xvfb);
        return 2;
    }

    std::vector<double> windows, pictures;
    for (int r = 0; r < runs; ++r) {
        // A new home for each run, so settings saved by one run cannot affect the next.
        const fs::path home = tmp / ("home" + std::to_string(r));
        fs::create_directories(home);
        const std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + home.string(),
                                              "XDG_CONFIG_HOME=" + (home / "config").string(),
                                              "XDG_RUNTIME_DIR=" + (tmp / "run").string(), "PATH=/usr/bin:/bin"};
        const auto t0 = Clock::now();
        const pid_t app = Spawn({program, probe}, env);
        double window = -1, picture = -1;
        while (Clock::now() - t0 < std::chrono::seconds(20)) {
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            if (window < 0 && TopWindowShown(dpy)) window = t;
            // The whole screen is fetched only once a window is up, and the picture counts when
            // all 64 * 48 = 3072 pixels are there. Fetching takes time, so the clock is read again
            // afterwards.
            if (window >= 0 && ProbePixels(dpy) >= kW * kH) {
                picture = std::chrono::duration<double>(Clock::now() - t0).count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        End(app);
        std::printf("run %d: window %.3f s, first picture %.3f s (%.3f s after the window)\n", r + 1, window, picture,
                    picture - window);
        windows.push_back(window);
        pictures.push_back(picture);
    }
    std::printf("median: window %.3f s, first picture %.3f s\n", Median(windows), Median(pictures));
    // The connection closes while the server still runs; losing the server first would be a fatal
    // I/O error in Xlib.
    XCloseDisplay(dpy);
    End(xvfb);
    return 0;
}
