/*
 * Fetches a web address with libcurl, either into a string or into an open file descriptor. Both
 * routines check the address, copy the certificate path under the lock, run one blocking transfer
 * on a handle of their own and turn the outcome into an error code. The body arrives piece by
 * piece in a write callback, whose sink enforces the size limit and records why it stopped.
 */
#include "bridges/PrvDownload.h"

#include <curl/curl.h>

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace pv::bridges {

namespace {

std::mutex g_mutex;
std::string g_trusted;  // guarded by g_mutex

// curl's global setup must come before the first handle and run once, even when two threads start
// downloads together.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* text;
    std::size_t limit;
    bool tooLong = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the text never exceeds the limit. With a limit of 65536 and
    // 65000 bytes held, 536 more still fit, while 537 end the transfer.
    if (sink->text->size() + n > sink->limit) {
        sink->tooLong = true;
        return 0;  // ends the transfer with an error
    }
    sink->text->append(data, n);
    return n;
}

}  // namespace

OSErr DownloadText(const std::string& url, std::string& text, const DownloadLimits& limits) {
    text.clear();
    // The comparison is case-sensitive, and the bare 8-character scheme without a host is refused
    // too.
    if (url.rfind("https://", 0) != 0 || url.size() <= 8) return paramErr;
    // Spaces, control characters and non-ASCII bytes are refused, so callers must percent-encode
    // them beforehand.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return paramErr;
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return memFullErr;
    std::string trusted;
    {
        // Held just for the copy; the transfer itself runs unlocked and keeps its own path.
        std::lock_guard<std::mutex> lock(g_mutex);
        trusted = g_trusted;
    }
    Sink sink{&text, limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // safe on a background thread
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pixvane version check");
    if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Redirects are not followed, so a 301 ends with CURLE_OK and is caught by the status test.
    // Clearing drops any partial text or error page.
    if (code != CURLE_OK || status != 200 || sink.tooLong) {
        text.clear();
        return kDownloadFailedErr;
    }
    return noErr;
}

namespace {

struct FileSink {
    int fd;
    unsigned long long limit;
    unsigned long long written = 0;
    bool tooLong = false;
    bool writeFailed = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const std::size_t n = size * count;
    // The whole piece is refused before any of it is written, which keeps the file within the
    // limit.
    if (sink->written + n > sink->limit) {
        sink->tooLong = true;
        return 0;
    }
    std::size_t done = 0;
    // write() may take only part of the piece or be interrupted by a signal, so the loop goes on
    // from `done` until all bytes are out.
    while (done < n) {
        const ssize_t w = ::write(sink->fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            sink->writeFailed = true;
            return 0;
        }
        done += std::size_t(w);
    }
    sink->written += n;
    return n;
}

}  // namespace

// The descriptor stays open and belongs to the caller. After a failure it may already hold part of
// a body, or the page sent with a 404, so its contents count only with noErr.
OSErr DownloadToFile(const std::string& url, int fd, const FileDownloadLimits& limits) {
    const bool http = url.rfind("http://", 0) == 0 && url.size() > 7;
    const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
    if (!http && !https) return paramErr;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return paramErr;
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return memFullErr;
    std::string trusted;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        trusted = g_trusted;
    }
    FileSink sink{fd, limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    // There is no limit on the total time, so a large file may take long; only a transfer below 1
    // byte per second for stallSeconds is given up.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // Lets curl refuse early when the server announces its size; WriteToFile covers bodies of
    // unannounced length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pixvane");
    if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Tested first, because stopping in the callback also sets `code` to a write error, which
    // would otherwise be reported as a general failure.
    if (sink.tooLong || code == CURLE_FILESIZE_EXCEEDED) return kDownloadTooLargeErr;
    if (code != CURLE_OK || status != 200 || sink.writeFailed) return kDownloadFailedErr;
    return noErr;
}

namespace detail {
void SetTrustedCertificates(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_trusted = pemFile;
}
}  // namespace detail

}  // namespace pv::bridges
