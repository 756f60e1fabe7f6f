// Opening an image from a web address against a small HTTPS server started
// here with a certificate made for the test: the image lands on the desktop
// (beside, never over, a file of that name) and opens; a redirect to a file
// address, a body above the size limit, a scheme other than http and https
// and an untrusted server are refused and leave nothing on the desktop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvDownload.h"
#include "fileio/OpenFromURL.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/https_server.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// The handler of the server (pvtest::Httpsserverskript).
constexpr char kHandler[] = R"(image = open(sys.argv[3], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith('/pics/red.png'):
            self.send_response(200)
            self.send_header('Content-Length', str(len(image)))
            self.end_headers()
            self.wfile.write(image)
        elif self.path == '/moved.png':
            self.send_response(302)
            self.send_header('Location', '/pics/red.png')
            self.end_headers()
        elif self.path == '/local.png':
            self.send_response(302)
            self.send_header('Location', 'file://' + sys.argv[3])
            self.end_headers()
        elif self.path == '/big.png':
            self.send_response(200)
            self.end_headers()
            try:
                for i in range(64):
                    self.wfile.write(b'x' * 65536)
            except Exception:
                pass
        else:
            self.send_response(404)
            self.end_headers()
    def log_message(self, *args):
        pass
)";

// Each test gets its own server, certificate and image in the sandbox. base_ is the server's
// address, put in front of the paths the handler knows.
class OpenFromUrl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden("/usr/bin/openssl") || !pvtool::Vorhanden("/usr/bin/python3") ||
            !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "openssl, python3 or ImageMagick is missing";
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Displayrememberrecentfiles = 0;
        G_origingParameterPtr->Editshowpicturetools = 0;
        cert_ = box_.Path("work/cert.pem");
        key_ = box_.Path("work/key.pem");
        ASSERT_TRUE(pvtest::Testzertifikat(cert_, key_));
        image_ = box_.Path("work/red.png");
        // Width and height differ, so swapping them would show in the test that opens the image.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "12x7", "xc:red", "PNG24:" + image_}));
        pvtest::FileSandbox::Write(box_.Path("work/server.py"), pvtest::Httpsserverskript(kHandler));
        base_ = Serve();
        ASSERT_FALSE(base_.empty());
        // Makes the downloads accept the test's own certificate. With another certificate file
        // set, the same server is refused, as the refusal test shows.
        pv::bridges::detail::SetTrustedCertificates(cert_);
        // Only the path is set; the folder is not created here, and a test that needs it
        // beforehand makes it itself.
        desktop_ = box_.Path("home/Desktop");
    }
    void TearDown() override {
        server_.Stop();
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            // A window that refuses to close stays in the list, so without this the loop would
            // never end.
            if (refused) break;
        }
        pv::bridges::detail::SetTrustedCertificates("");
        // The limit lives outside the fixture, so the 100000 bytes set by the refusal test must
        // not stay in force for the next one.
        pv::fileio::detail::SetUrlDownloadLimit(0);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    // The order of the arguments matters: the handler reads the image's path from sys.argv[3],
    // after the certificate and the key.
    std::string Serve() { return server_.Start(box_.Path("work/server.py"), {cert_, key_, image_}); }
    std::vector<std::string> DesktopFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a desktop folder that does not exist gives an empty list instead of
        // an exception.
        for (const auto& e : std::filesystem::directory_iterator(desktop_, ec))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified. Sorted by bytes, "red 2.png" comes before "red.png",
        // because a space is lower than a dot.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The head of the list is not an image, so the first one follows it; null means no image is
    // open.
    static Bildrec* Front() { return G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; }
    static int ImageCount() {
        int n = 0;
        for (Bildrec* b = Front(); b; b = b->Naechstes) ++n;
        return n;
    }
    SInt16 Open(const std::string& url) {
        // A Str255 holds at most 255 bytes, so the addresses used here have to stay within that.
        Str255 u(url);
        testing::internal::CaptureStderr();
        const SInt16 status = OpenFromURL(u, true);
        testing::internal::GetCapturedStderr();
        return status;
    }

    pvtest::FileSandbox box_;
    Parameterrec saved_{};
    std::string cert_, key_, image_, base_, desktop_;
    pvtest::Httpsserver server_;
};

TEST_F(OpenFromUrl, TheImageLandsOnTheDesktopBesideAnExistingFileAndOpens) {
    pvtest::FileSandbox::Mkdir(desktop_);
    pvtest::FileSandbox::Write(desktop_ + "/red.png", "mine");
    // The query and the fragment do not become part of the name. That leaves red.png, which is
    // taken, so the download becomes "red 2.png".
    EXPECT_EQ(Open(base_ + "/pics/red.png?size=large#top"), 0);
    EXPECT_EQ(pvtest::FileSandbox::Read(desktop_ + "/red.png"), "mine");  // never replaced
    EXPECT_EQ(pvtest::FileSandbox::Read(desktop_ + "/red 2.png"), pvtest::FileSandbox::Read(image_));
    // Fatal on failure, because Front() is dereferenced next.
    ASSERT_EQ(ImageCount(), 1);
    EXPECT_EQ(Front()->Bildbreite, 12);
    EXPECT_EQ(Front()->Bildhoehe, 7);
    // A redirect to another http(s) address is followed.
    EXPECT_EQ(Open(base_ + "/moved.png"), 0);
    EXPECT_EQ(ImageCount(), 2);
    // The redirected image is named after the address asked for, moved.png, and not after the
    // red.png it led to.
    EXPECT_EQ(DesktopFiles(), (std::vector<std::string>{"moved.png", "red 2.png", "red.png"}));
}

TEST_F(OpenFromUrl, RefusedAddressesLeaveNothingBehind) {
    // The handler sends big.png without a Content-Length, 64 * 65536 = 4194304 bytes, so the limit
    // has to act on the bytes as they arrive.
    pv::fileio::detail::SetUrlDownloadLimit(100000);
    const struct {
        std::string url;
        SInt16 status;
    } cases[] = {
        {base_ + "/local.png", pv::bridges::kDownloadFailedErr},   // redirect to file://
        {base_ + "/big.png", pv::bridges::kDownloadTooLargeErr},  // 4 MiB above a 100 KB cap
        {"file://" + image_, paramErr},
        {"ftp://127.0.0.1/red.png", paramErr},
        {base_ + "/missing.png", pv::bridges::kDownloadFailedErr},
    };
    for (const auto& c : cases) EXPECT_EQ(Open(c.url), c.status) << c.url;
    // A file that takes no more bytes (a full disk): a failure, at once.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // Where the system has no /dev/full, this step is left out.
    if (full >= 0) {
        // Calls the download directly with the open descriptor, because OpenFromURL chooses its
        // own file.
        EXPECT_EQ(pv::bridges::DownloadToFile(base_ + "/pics/red.png", full), pv::bridges::kDownloadFailedErr);
        ::close(full);
    }
    // Nothing creates this file, so the server's certificate is no longer covered. The address
    // itself is good: the first test loads it.
    pv::bridges::detail::SetTrustedCertificates(box_.Path("work/none.pem"));
    EXPECT_NE(Open(base_ + "/pics/red.png"), 0) << "an untrusted certificate";
    // Checked once, after all the refusals, so it covers each of them.
    EXPECT_EQ(ImageCount(), 0);
    EXPECT_TRUE(DesktopFiles().empty());
    // Nothing stays in the private temporary folder either.
    std::vector<std::string> left;
    std::error_code ec;
    // Searches the whole sandbox; rfind with position 0 matches only names that begin with the
    // prefix.
    for (const auto& e : std::filesystem::recursive_directory_iterator(box_.Path(""), ec))
        if (e.path().filename().string().rfind("pv-download-", 0) == 0) left.push_back(e.path());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(OpenFromUrl, TheDesktopNameComesFromTheAddress) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://example.org/a/photo.jpg", "photo.jpg"},
        {"https://example.org/a/b/", "b"},
        {"https://example.org/", "download"},
        {"https://example.org/x/..", "download"},
        {"https://example.org/my%20pic%2Fx.png?q=1", "my pic_x.png"},
        {"https://example.org/caf%C3%A9.png", "caf\xC3\xA9.png"},
    };
    // The last path segment that is not empty gives the name, and "download" stands in when there
    // is none or it is "..". Escapes are decoded, but a decoded slash becomes "_", so
    // "my%20pic%2Fx.png" gives "my pic_x.png" and cannot name a subfolder.
    for (const auto& c : cases) EXPECT_EQ(pv::fileio::detail::UrlFileName(c.url), c.name) << c.url;
    // 300 characters are cut to 255, the usual longest file name.
    EXPECT_EQ(pv::fileio::detail::UrlFileName("https://h/" + std::string(300, 'a')).size(), 255u);
}

}  // namespace
