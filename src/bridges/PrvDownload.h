// Downloads of short texts over HTTPS (libcurl): the version check's only
// use of the network. Plain HTTP and every other scheme are refused, the
// server's certificate is always verified, redirects are not followed, and
// the text is cut off (as a failure) beyond a size limit.
#pragma once

#include <string>

#include "platform/MacTypes.h"

namespace pv::bridges {

struct DownloadLimits {
    long timeoutSeconds = 15;        // the whole transfer
    long connectTimeoutSeconds = 8;  // reaching the server
    std::size_t maxBytes = 65536;    // a longer text fails
};

// Fetches the whole text at the https address. noErr with the text; paramErr
// for an address that is no https address; the server's answer other than
// 200, an unreachable server or an untrusted certificate: a negative status
// (kDownloadFailedErr).
inline constexpr OSErr kDownloadFailedErr = -3252;
OSErr DownloadText(const std::string& url, std::string& text, const DownloadLimits& limits = {});

// Downloads of files (opening an image from a web address): http and https
// only, redirects followed only to http and https (at most five), the
// certificate of an https server always verified, the body cut off (as a
// failure) beyond maxBytes. The bytes go to the open file descriptor `fd`.
struct FileDownloadLimits {
    long connectTimeoutSeconds = 20;
    long stallSeconds = 60;                        // fails when nothing arrives for this long
    unsigned long long maxBytes = 1ull << 30;     // 1 GiB
};
// noErr; paramErr for an address that is no http or https address; a body
// beyond the limit: kDownloadTooLargeErr; any other failure (an answer other
// than 200, a redirect elsewhere, an unreachable server, an untrusted
// certificate, a failed write) kDownloadFailedErr.
inline constexpr OSErr kDownloadTooLargeErr = -3253;
OSErr DownloadToFile(const std::string& url, int fd, const FileDownloadLimits& limits = {});

namespace detail {
// Test hook: a PEM file of the certificates to trust instead of the
// system's (empty: the system's).
void SetTrustedCertificates(const std::string& pemFile);
}  // namespace detail

}  // namespace pv::bridges
