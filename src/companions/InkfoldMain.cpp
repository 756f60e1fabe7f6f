// inkfold: one SVG file into one PDF file, for the application's SVG import.
//
//   inkfold [-maxw W] [-maxh H] [-time S] [--] input.svg [output.pdf]
//
// The page size comes from the drawing's root element (codecs/InkfoldSize.h),
// in points, a user unit and a px being one point each; W and H (default
// 500 points) stand in when it names none. A drawing whose width or height
// comes to 0 ("0", "auto", a length that cannot be read) is refused.
// librsvg draws the drawing on cairo's PDF surface at 72 pixels to the
// inch, so a length means the same to both. librsvg runs in its default
// mode: no network, and outside files only from the SVG's own folder; the
// images it leaves out are named on standard error. The PDF is written to
// a new file beside the output (with the permissions the user's umask
// gives a new file) and linked to its name only when whole; an output that
// exists is never replaced. Every failure is named on standard error.
//
// Exit status (as the shell sees it, see kHelp).
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "codecs/InkfoldSize.h"

namespace {

constexpr char kHelp[] =
    "usage: inkfold [-maxw WIDTH] [-maxh HEIGHT] [-time SECONDS] [--] INPUT.svg [OUTPUT.pdf]\n"
    "\n"
    "Writes the SVG drawing INPUT as a one-page PDF (OUTPUT, else INPUT with the\n"
    "extension pdf). The page has the width and height of the drawing's root\n"
    "element (a user unit and a px are one point each); -maxw and -maxh (points,\n"
    "default 500) stand in when it names none, and for a percentage. -time\n"
    "waits that many seconds before writing.\n"
    "\n"
    "Exit status:\n"
    "  0    the PDF was written\n"
    "  255  the SVG cannot be drawn (not readable, a width or height of 0)\n"
    "       or the PDF cannot be written; nothing is written\n"
    "  213  the input file does not exist\n"
    "  208  the output file exists already (it is never replaced)\n"
    "  206  bad command line\n";

constexpr int kWritten = 0;
constexpr int kFailed = -1;
constexpr int kNoInput = -43;
constexpr int kOutputExists = -48;
constexpr int kBadCommandLine = -50;
// Larger inputs are not drawn.
constexpr std::uintmax_t kLargestInput = 256u * 1024 * 1024;

struct Options {
    double maxWidth = pv::inkfold::kDefaultMaximum;
    double maxHeight = pv::inkfold::kDefaultMaximum;
    double time = 0;
    std::string input, output;
};

int ParseCommandLine(int argc, char** argv, Options& o, std::string& why) {
    bool haveW = false, haveH = false, haveT = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.empty() || a[0] != '-') break;
        double* target = nullptr;
        bool* seen = nullptr;
        if (a == "-maxw") target = &o.maxWidth, seen = &haveW;
        else if (a == "-maxh") target = &o.maxHeight, seen = &haveH;
        else if (a == "-time") target = &o.time, seen = &haveT;
        else {
            why = "unknown option " + a;
            return kBadCommandLine;
        }
        if (*seen) {
            why = "the option " + a + " is given twice";
            return kBadCommandLine;
        }
        if (i + 1 >= argc) {
            why = "the option " + a + " needs a value";
            return kBadCommandLine;
        }
        double v = 0;
        if (!pv::inkfold::ParseOptionNumber(argv[++i], v) || v < 0) {
            why = "the value of " + a + " is not a number of 0 or more: " + argv[i];
            return kBadCommandLine;
        }
        *target = v;
        *seen = true;
    }
    if (i >= argc || argv[i][0] == '\0') {
        why = "no input file is named";
        return kBadCommandLine;
    }
    o.input = argv[i++];
    if (i < argc) o.output = argv[i];
    return kWritten;
}

// Names a failure on standard error and gives its status.
int Fail(int status, const std::string& text) {
    std::fprintf(stderr, "inkfold: %s\n", text.c_str());
    if (status == kBadCommandLine) std::fputs("usage: inkfold [-maxw WIDTH] [-maxh HEIGHT] [-time SECONDS] [--] "
                                              "INPUT.svg [OUTPUT.pdf] (inkfold --help tells more)\n", stderr);
    return status;
}

std::string Standardized(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? std::string() : p.lexically_normal().string();
}

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kLargestInput) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.resize(std::size_t(size));
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return ok;
}

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= unsigned(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

// Draws the drawing into the open file: a page of the size in points, the
// drawing's pixels (72 to the inch, one point each) drawn on it.
bool WritePdf(int fd, RsvgHandle* handle, const pv::inkfold::PageSize& page) {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteToFd, &fd, page.width, page.height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, pv::inkfold::kPointsPerPixel, pv::inkfold::kPointsPerPixel);
    const RsvgRectangle viewport{0, 0, page.width / pv::inkfold::kPointsPerPixel,
                                 page.height / pv::inkfold::kPointsPerPixel};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    cairo_show_page(cr);
    ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// The permissions of a new file as the user's umask leaves them.
mode_t NewFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes through a new file in the output's folder, given the output's
// name only when whole; kOutputExists when the name was taken meanwhile.
int WriteAtomically(const std::string& output, RsvgHandle* handle, const pv::inkfold::PageSize& page) {
    const std::string folder = std::filesystem::path(output).parent_path().string();
    std::string temp = folder + "/.inkfold-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return kFailed;
    bool ok = ::fchmod(fd, NewFileMode()) == 0 && WritePdf(fd, handle, page) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    int result = kFailed;
    if (ok) {
        if (::link(temp.c_str(), output.c_str()) == 0) result = kWritten;
        else if (errno == EEXIST) result = kOutputExists;
    }
    ::unlink(temp.c_str());
    return result;
}

int Run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? kWritten : kFailed;
    }
    Options o;
    std::string why;
    if (ParseCommandLine(argc, argv, o, why) != kWritten) return Fail(kBadCommandLine, why);
    const std::string given = o.input;
    o.input = Standardized(o.input);
    if (o.input.empty()) return Fail(kBadCommandLine, "the input name cannot be used: " + given);
    if (o.output.empty()) o.output = std::filesystem::path(o.input).replace_extension("pdf").string();
    const std::string givenOutput = o.output;
    o.output = Standardized(o.output);
    if (o.output.empty()) return Fail(kBadCommandLine, "the output name cannot be used: " + givenOutput);
    struct stat st {};
    if (::stat(o.input.c_str(), &st) != 0) return Fail(kNoInput, "the input file does not exist: " + o.input);
    if (::lstat(o.output.c_str(), &st) == 0)
        return Fail(kOutputExists, "the output file exists already (it is never replaced): " + o.output);

    std::vector<std::uint8_t> bytes;
    if (!ReadAll(o.input, bytes))
        return Fail(kFailed, "the input cannot be read (a folder, no permission, or larger than 256 MB): " + o.input);
    pv::inkfold::PageSize page;
    if (!pv::inkfold::ReadPageSize(bytes.data(), bytes.size(), o.maxWidth, o.maxHeight, page, &why))
        return Fail(kFailed, o.input + " is not an SVG drawing: " + why + "; nothing written");
    // A page without width or height holds nothing: no PDF.
    if (!(page.width > 0 && page.height > 0)) {
        std::fprintf(stderr, "inkfold: the drawing's width or height is 0 (%g x %g points): nothing written\n",
                     page.width, page.height);
        return kFailed;
    }
    // librsvg reads no file outside the drawing's folder and nothing over
    // the network: say which images are left out.
    for (const std::string& ref : pv::inkfold::RefusedReferences(bytes.data(), bytes.size()))
        std::fprintf(stderr, "inkfold: image left out (only files in the drawing's folder are read): %s\n",
                     ref.c_str());

    GFile* file = g_file_new_for_path(o.input.c_str());
    GError* error = nullptr;
    // Default flags: librsvg's limits stay on.
    RsvgHandle* handle = rsvg_handle_new_from_gfile_sync(file, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(file);
    if (!handle) {
        const std::string reason = error && error->message ? error->message : "librsvg cannot read it";
        if (error) g_error_free(error);
        return Fail(kFailed, o.input + " cannot be drawn: " + reason + "; nothing written");
    }
    rsvg_handle_set_dpi(handle, pv::inkfold::kPixelsPerInch);
    if (o.time > 0) std::this_thread::sleep_for(std::chrono::duration<double>(o.time));
    const int result = WriteAtomically(o.output, handle, page);
    g_object_unref(handle);
    if (result == kOutputExists)
        return Fail(result, "the output file was made by another program meanwhile (it is never replaced): " +
                                o.output);
    if (result != kWritten)
        return Fail(result, "the PDF cannot be written (the drawing cannot be drawn, or the folder is not "
                            "writable or full): " + o.output);
    return result;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
