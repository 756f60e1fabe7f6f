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

namespace detail {
// Test hook: a PEM file of the certificates to trust instead of the
// system's (empty: the system's).
void SetTrustedCertificates(const std::string& pemFile);
}  // namespace detail

}  // namespace pv::bridges
