// The SVG-to-PDF converter: its size reading (the root element's lengths),
// and the program as a shell runs it: exit statuses, page sizes judged by
// pdfinfo, colours judged by pdftoppm, and no reads beyond the SVG's folder
// or over the network.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "codecs/InkfoldSize.h"
#include "metadata/OutsideTools.h"
#include "platform/files/Files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using pv::inkfold::PageSize;

std::string Inkfold() { return std::string(PV_BINARY_DIR) + "/inkfold"; }

void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

int RunInkfold(const std::vector<std::string>& args) {
    std::vector<std::string> all = {Inkfold()};
    all.insert(all.end(), args.begin(), args.end());
    return pvtest::detail::RunProcessUncached(all, {}).ExitCode();
}

std::string PageSizeLine(const std::string& pdf) {
    const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/pdfinfo", pdf}, {.out = pvtest::Stream::Capture()});
    const std::size_t at = r.out.find("Page size:");
    if (at == std::string::npos) return {};
    std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    // "Page size:       283.5 x 141.75 pts" (pdfinfo pads with blanks).
    std::string squeezed;
    for (char c : line)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    return squeezed;
}

TEST(InkfoldLength, UnitsAndRejections) {
    struct Case {
        const char* text;
        bool ok;
        double points;
    } const cases[] = {
        // User units and px are one point each; cm and mm by the unit
        // table's 28.35 and 2.835; a percentage is the default length
        // whatever its number.
        {"12", true, 12},      {"12pt", true, 12},       {"12 pt", true, 12},    {"12px", true, 12},
        {"2pc", true, 24},     {"10cm", true, 283.5},    {"10mm", true, 28.35},  {"2in", true, 144},
        {"1em", true, 16},     {"1ex", true, 8},         {"50%", true, 500},     {"100%", true, 500},
        {"1.5e1", true, 15},   {"-4", true, -4},         {"12ptx", false, 0},    {"auto", false, 0},
        {" 12", false, 0},     {"12 ", false, 0},        {"12pp", false, 0},     {"12 p t", false, 0},
        {"", false, 0},        {"pt", false, 0},         {"12%%", false, 0},     {"1e999", false, 0},
        {"12mi", false, 0},    {"12\n pt", true, 12},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(pv::inkfold::ParseLength(c.text, 500, v), c.ok) << c.text;
        if (c.ok) EXPECT_NEAR(v, c.points, 1e-9) << c.text;
        else EXPECT_EQ(v, -1) << c.text << ": left untouched";
    }
}

TEST(InkfoldLength, RootElementGivesThePage) {
    struct Case {
        const char* svg;
        bool ok;
        double w, h;
    } const cases[] = {
        {R"(<svg width="10cm" height="5cm"/>)", true, 283.5, 141.75},
        {R"(<svg width="200px" height="100"/>)", true, 200, 100},
        {R"(<svg/>)", true, 800, 600},
        {R"(<svg width="auto" height="12ptx"/>)", true, 0, 0},
        {R"(<svg width="50%" height="100%"/>)", true, 800, 600},
        {R"(<svg width="-5" height="1e9"/>)", true, 0, pv::inkfold::kLargestSide},
        {R"(<?xml version="1.0"?><!DOCTYPE svg><s:svg xmlns:s="http://www.w3.org/2000/svg" width="8pt"/>)", true, 8, 600},
        {R"(<g><svg width="3pt" height="4pt"/></g>)", true, 3, 4},
        {R"(<g/>)", false, 0, 0},
        {R"(<svg width="1pt" height="2pt">)", true, 1, 2},  // read up to the root only
        {"not xml", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string s = c.svg;
        PageSize page{-1, -1};
        EXPECT_EQ(pv::inkfold::ReadPageSize(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), 800, 600, page),
                  c.ok)
            << s;
        if (!c.ok) continue;
        EXPECT_NEAR(page.width, c.w, 1e-9) << s;
        EXPECT_NEAR(page.height, c.h, 1e-9) << s;
    }
}

class InkfoldProgram : public ::testing::Test {
protected:
    pvtest::TempDir dir{"pv-inkfold"};
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(InkfoldProgram, ExitStatusesAsTheShellSeesThem) {
    Write(dir / "a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10cm" height="5cm"/>)");
    Write(dir / "broken.svg", "<svg");
    Write(dir / "html.svg", "<html><body/></html>");
    Write(dir / "-dash.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    EXPECT_EQ(RunInkfold({Path("a.svg")}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.pdf"));
    // Every failure has its status and a line on standard error that
    // names it; a success is silent.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;  // part of the message on standard error
    } const cases[] = {
        {{Path("a.svg")}, 208, "inkfold: the output file exists already (it is never replaced): " + Path("a.pdf")},
        {{Path("missing.svg"), Path("m.pdf")}, 213, "inkfold: the input file does not exist: " + Path("missing.svg")},
        {{Path("broken.svg"), Path("b.pdf")}, 255,
         "inkfold: " + Path("broken.svg") + " is not an SVG drawing: not well-formed XML (line 1: "},
        {{Path("html.svg"), Path("b.pdf")}, 255, "is not an SVG drawing: no svg element (the document is a html)"},
        {{"-maxw", "300", "-maxw", "400", Path("a.svg"), Path("c.pdf")}, 206,
         "inkfold: the option -maxw is given twice"},
        {{"-maxw", "3x", Path("a.svg"), Path("c.pdf")}, 206, "inkfold: the value of -maxw is not a number of 0 or more: 3x"},
        {{"-maxw"}, 206, "inkfold: the option -maxw needs a value"},
        {{"-zoom", "2", Path("a.svg"), Path("c.pdf")}, 206, "inkfold: unknown option -zoom\nusage: inkfold"},
        {{}, 206, "inkfold: no input file is named"},
        {{"--", Path("-dash.svg"), Path("-dash out.pdf")}, 0, ""},  // a leading dash, after "--"
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {Inkfold()};
        all.insert(all.end(), c.args.begin(), c.args.end());
        const pvtest::ProcessResult r =
            pvtest::detail::RunProcessUncached(all, {.out = pvtest::Stream::Capture(), .err = pvtest::Stream::Capture()});
        const std::string shown = c.args.empty() ? std::string("(none)") : c.args.front();
        EXPECT_EQ(r.ExitCode(), c.status) << shown;
        EXPECT_EQ(r.out, "") << shown;
        if (c.said.empty()) EXPECT_EQ(r.err, "") << shown;
        else EXPECT_NE(r.err.find(c.said), std::string::npos) << shown << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pdf")) << "no partial PDF";
    // Nothing but the output appeared in the folder: the temporary files went.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"-dash out.pdf", "-dash.svg", "a.pdf", "a.svg", "broken.svg", "html.svg"}));
}

TEST_F(InkfoldProgram, PageSizesAndAnEmptyPage) {
    Write(dir / "cm.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10cm" height="5cm"/>)");
    Write(dir / "none.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
    Write(dir / "pct.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="25%"/>)");
    Write(dir / "auto.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="auto" height="5furlong"/>)");
    ASSERT_EQ(RunInkfold({Path("cm.svg")}), 0);
    EXPECT_EQ(PageSizeLine(Path("cm.pdf")), "Page size: 283.5 x 141.75 pts");
    ASSERT_EQ(RunInkfold({"-maxw", "800", "-maxh", "600", Path("none.svg")}), 0);
    EXPECT_EQ(PageSizeLine(Path("none.pdf")), "Page size: 800 x 600 pts");
    // A percentage gives the maximum, whatever its number.
    ASSERT_EQ(RunInkfold({"-maxw", "800", "-maxh", "600", Path("pct.svg")}), 0);
    EXPECT_EQ(PageSizeLine(Path("pct.pdf")), "Page size: 800 x 600 pts");
    // Sides of 0 are refused: status -1 and nothing written.
    EXPECT_EQ(RunInkfold({Path("auto.svg")}), 255);
    EXPECT_FALSE(std::filesystem::exists(dir / "auto.pdf"));
}

// The page sizes of a drawing whose content is in user units, against
// librsvg's own (rsvg-convert at 72 pixels to the inch, where a user unit
// is a point as it is here): the same page where the drawing has a size of
// its own (200 px makes 200 points, not 150), the content drawn alike (not
// cut off); where librsvg has none (a percentage, "auto") rsvg-convert
// falls back to the content's bounds, and inkfold to the maxima (a
// percentage) or refuses (auto); a width of 0 is refused by both.
TEST_F(InkfoldProgram, SizesAgainstLibrsvg) {
    auto svg = [](const std::string& width) {
        // A red band 200 user units wide: inside a 3 in (216 pt) page.
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + width +
               R"(" height="1in"><rect x="0" y="0" width="200" height="72" fill="#ff0000"/></svg>)";
    };
    auto rsvg = [&](const std::string& name) {
        const pvtest::ProcessResult r = pvtest::detail::RunProcessUncached(
            {"/usr/bin/rsvg-convert", "-d", "72", "-p", "72", "-f", "pdf", "-o", Path(name + "-rsvg.pdf"),
             Path(name + ".svg")},
            {.out = pvtest::Stream::Capture(), .err = pvtest::Stream::Capture()});
        return r.ExitCode() == 0 ? PageSizeLine(Path(name + "-rsvg.pdf")) : std::string("refused");
    };
    int run = 0;
    auto ours = [&](const std::string& name, std::vector<std::string> options = {}) {
        const std::string pdf = Path(name + "-" + std::to_string(++run) + ".pdf");
        options.push_back(Path(name + ".svg"));
        options.push_back(pdf);
        const int status = RunInkfold(options);
        if (status != 0) {
            EXPECT_FALSE(std::filesystem::exists(pdf)) << name;
            return "status " + std::to_string(status);
        }
        return PageSizeLine(pdf);
    };
    Write(dir / "in.svg", svg("3in"));
    Write(dir / "px.svg", svg("300"));
    Write(dir / "pxunit.svg", svg("200px"));
    Write(dir / "pct.svg", svg("100%"));
    Write(dir / "zero.svg", svg("0"));
    Write(dir / "auto.svg", svg("auto"));
    EXPECT_EQ(rsvg("in"), "Page size: 216 x 72 pts");
    EXPECT_EQ(ours("in"), rsvg("in"));
    EXPECT_EQ(ours("px"), rsvg("px"));
    EXPECT_EQ(ours("px"), "Page size: 300 x 72 pts");
    EXPECT_EQ(ours("pxunit"), rsvg("pxunit"));
    EXPECT_EQ(ours("pxunit"), "Page size: 200 x 72 pts");
    // librsvg has no width of its own: the content's 200 px.
    EXPECT_EQ(rsvg("pct"), "Page size: 200 x 72 pts");
    EXPECT_EQ(ours("pct"), "Page size: 500 x 72 pts");
    EXPECT_EQ(ours("pct", {"-maxw", "200"}), "Page size: 200 x 72 pts") << "with librsvg's width as the maximum";
    EXPECT_EQ(rsvg("zero"), "refused");
    EXPECT_EQ(ours("zero"), "status 255");
    EXPECT_EQ(rsvg("auto"), "Page size: 200 x 72 pts");
    EXPECT_EQ(ours("auto"), "status 255");

    // The 3 in page drawn alike: the band ends at 200 of 216 points, not
    // cut off.
    auto pixels = [&](const std::string& pdf, const std::string& root) {
        EXPECT_TRUE(pvtest::RunProcess({"/usr/bin/pdftoppm", "-r", "72", Path(pdf), Path(root)}).Ok());
        std::ifstream in(Path(root + "-1.ppm"), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        std::vector<unsigned char> px(std::size_t(std::max(0, w * h * 3)));
        in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
        return std::make_tuple(w, h, px);
    };
    ASSERT_EQ(RunInkfold({Path("in.svg"), Path("in.pdf")}), 0);
    const auto ours3in = pixels("in.pdf", "ours");
    const auto theirs3in = pixels("in-rsvg.pdf", "theirs");
    const int w1 = std::get<0>(ours3in), h1 = std::get<1>(ours3in);
    const int w2 = std::get<0>(theirs3in), h2 = std::get<1>(theirs3in);
    const std::vector<unsigned char>& ourPixels = std::get<2>(ours3in);
    const std::vector<unsigned char>& theirPixels = std::get<2>(theirs3in);
    ASSERT_EQ(w1, 216);
    ASSERT_EQ(h1, 72);
    ASSERT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
    int differing = 0;
    for (std::size_t i = 0; i < ourPixels.size(); ++i) differing += std::abs(ourPixels[i] - theirPixels[i]) > 8;
    EXPECT_LE(differing, 3 * 72) << "one column of edge pixels at most";
    auto red = [&](int x, int y) {
        const std::size_t i = std::size_t((y * w1 + x) * 3);
        return ourPixels[i] == 255 && ourPixels[i + 1] == 0 && ourPixels[i + 2] == 0;
    };
    EXPECT_TRUE(red(195, 36));
    EXPECT_FALSE(red(205, 36));
}

// The output gets the permissions of a new file under the user's umask.
TEST_F(InkfoldProgram, OutputFollowsTheUmask) {
    Write(dir / "a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4pt" height="4pt"/>)");
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        const mode_t old = ::umask(mask);
        const std::string out = Path("a" + std::to_string(mask) + ".pdf");
        const int status = RunInkfold({Path("a.svg"), out});
        ::umask(old);
        ASSERT_EQ(status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(InkfoldProgram, HelpNamesTheExitStatuses) {
    const pvtest::ProcessResult r =
        pvtest::detail::RunProcessUncached({Inkfold(), "--help"}, {.out = pvtest::Stream::Capture()});
    EXPECT_EQ(r.ExitCode(), 0);
    for (const char* line : {"usage: inkfold", "  0    the PDF was written", "  255  ", "  213  ", "  208  ", "  206  "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(InkfoldProgram, RedRectangleIsRed) {
    Write(dir / "red.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">
        <rect x="0" y="0" width="50" height="50" fill="#ff0000"/></svg>)");
    ASSERT_EQ(RunInkfold({Path("red.svg")}), 0);
    // At 72 dpi one pixel is one user unit: the left half red, the right white.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/pdftoppm", "-r", "72", Path("red.pdf"), Path("page")}).Ok());
    std::ifstream in(Path("page-1.ppm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 50);
    std::vector<unsigned char> px(std::size_t(w * h * 3));
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    auto at = [&](int x, int y) {
        const std::size_t i = std::size_t((y * w + x) * 3);
        return std::vector<int>{px[i], px[i + 1], px[i + 2]};
    };
    EXPECT_EQ(at(25, 25), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(75, 25), (std::vector<int>{255, 255, 255}));
}

// Started with its standard input closed (as a program may start it), the
// drawing is still written: any descriptor the system hands out serves.
TEST_F(InkfoldProgram, WritesWithItsStandardInputClosed) {
    Write(dir / "closed.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"/>)");
    const pvtest::ProcessResult r = pvtest::detail::RunProcessUncached(
        {"/bin/sh", "-c", "exec 0<&-; exec \"$0\" \"$@\"", Inkfold(), Path("closed.svg"), Path("closed.pdf")},
        {.out = pvtest::Stream::Capture(), .err = pvtest::Stream::Capture()});
    EXPECT_EQ(r.ExitCode(), 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "closed.pdf"));
}

// Names as a shell hands them over: a relative output from the working
// folder, and the default output beside an input without an extension in
// a folder whose name has a dot.
TEST_F(InkfoldProgram, NamesAsTheShellGivesThem) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4pt" height="4pt"/>)";
    std::filesystem::create_directories(dir / "work/sub");
    std::filesystem::create_directories(dir / "v1.2");
    Write(dir / "work/sub/a.svg", svg);
    Write(dir / "v1.2/drawing", svg);
    auto inFolder = [&](const std::string& folder, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", Path(folder), Inkfold()};
        all.insert(all.end(), args.begin(), args.end());
        return pvtest::detail::RunProcessUncached(all, {}).ExitCode();
    };
    EXPECT_EQ(inFolder("work", {"sub/a.svg", "b.pdf"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "work/b.pdf")) << "the output is named from the working folder";
    EXPECT_FALSE(std::filesystem::exists(dir / "work/sub/b.pdf"));
    EXPECT_EQ(inFolder("work", {"sub/a.svg"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "work/sub/a.pdf"));
    EXPECT_EQ(RunInkfold({Path("v1.2/drawing")}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "v1.2/drawing.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "v1.pdf"));
}

// An image beside the drawing is drawn, wherever the PDF goes.
TEST_F(InkfoldProgram, ImagesInItsFolderAreDrawn) {
    std::filesystem::create_directories(dir / "art");
    std::filesystem::create_directories(dir / "out");
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:blue", Path("art/pic.png")}).Ok());
    Write(dir / "art/d.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                             R"( width="20" height="20"><image x="0" y="0" width="20" height="20")"
                             R"( xlink:href="pic.png"/></svg>)");
    const pvtest::ProcessResult r = pvtest::detail::RunProcessUncached(
        {Inkfold(), Path("art/d.svg"), Path("out/d.pdf")}, {.err = pvtest::Stream::Capture()});
    ASSERT_EQ(r.ExitCode(), 0) << r.err;
    EXPECT_EQ(r.err, "") << "nothing was left out";
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/pdftoppm", "-r", "72", Path("out/d.pdf"), Path("out/page")}).Ok());
    std::ifstream in(Path("out/page-1.ppm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    ASSERT_EQ(w, 20);
    std::vector<unsigned char> px(std::size_t(w * h * 3));
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    const std::size_t at = std::size_t((10 * w + 10) * 3);
    EXPECT_EQ((std::vector<int>{px[at], px[at + 1], px[at + 2]}), (std::vector<int>{0, 0, 255}));
}

TEST_F(InkfoldProgram, ReadsNothingOutsideItsFolderNorOverTheNetwork) {
    // A listener on a local port: an image from it must never be asked for.
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    std::filesystem::create_directory(dir / "inside");
    std::filesystem::create_directory(dir / "outside");
    // A tiny PNG that would be drawn if read.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "4x4", "xc:blue", Path("outside/secret.png")}).Ok());
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, Path("outside/secret.png").c_str(), IN_OPEN | IN_ACCESS), 0);
    Write(dir / "inside/refs.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="20">
          <image x="0" y="0" width="10" height="10" xlink:href="http://127.0.0.1:)" + port + R"(/a.png"/>
          <image x="10" y="0" width="10" height="10" xlink:href="../outside/secret.png"/>
          <image x="0" y="10" width="10" height="10" xlink:href="file://)" + Path("outside/secret.png") + R"("/>
          </svg>)");
    const pvtest::ProcessResult r = pvtest::detail::RunProcessUncached(
        {Inkfold(), Path("inside/refs.svg")}, {.out = pvtest::Stream::Capture(), .err = pvtest::Stream::Capture()});
    EXPECT_EQ(r.ExitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "inside/refs.pdf"));
    // Each image left out is named on standard error, one line each.
    for (const std::string& ref : {"http://127.0.0.1:" + port + "/a.png", std::string("../outside/secret.png"),
                                   "file://" + Path("outside/secret.png")})
        EXPECT_NE(r.err.find("image left out (only files in the drawing's folder are read): " + ref + "\n"),
                  std::string::npos)
            << ref << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "the listener was called";
    char buf[4096];
    EXPECT_LT(read(watch, buf, sizeof buf), 0) << "the outside file was opened";
    close(watch);
    close(server);
}

// The application's own call of the converter: an old output is removed
// first (the converter never replaces one), and the PDF it reads back has
// the drawing's page.
TEST_F(InkfoldProgram, TheApplicationsCallReplacesAnOldOutput) {
    Write(dir / "it's a $(name).svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in"/>)");
    Write(dir / "out.pdf", "old");
    const std::string found = InkfoldPath();  // the place found for the program comes back afterwards
    SetInkfoldPath(Inkfold());
    FSSpec svg, pdf;
    ASSERT_EQ(pv::files::PathToSpec(Path("it's a $(name).svg"), svg), noErr);
    ASSERT_EQ(pv::files::PathToSpec(Path("out.pdf"), pdf), noErr);
    EXPECT_EQ(InkfoldRun(svg, pdf, false), noErr);
    EXPECT_EQ(PageSizeLine(Path("out.pdf")), "Page size: 144 x 72 pts");
    SetInkfoldPath(found);
}

}  // namespace
