// Uploads of files and folders to a server (libcurl): SFTP, FTP with TLS
// required (addresses "ftps://", explicit AUTH TLS) and HTTPS (PUT, folders
// by MKCOL) only. Certificates and SSH host keys are always verified.
#pragma once

#include <functional>
#include <string>

#include "platform/MacTypes.h"

namespace pv::bridges {

// The statuses of a refused upload, as the upload command reports them.
inline constexpr OSErr kUploadDestinationExistsErr = -30772;
inline constexpr OSErr kUploadInvalidAddressErr = -30773;
inline constexpr OSErr kUploadAuthenticationErr = -30776;
inline constexpr OSErr kUploadFailedErr = -30788;

// True for an address the upload takes (sftp, ftps or https, any case).
bool UploadAddressAllowed(const std::string& address);

// The address the Upload dialog starts with: the stored one, except that a
// bare scheme the upload does not take (the settings' default "ftp://", or
// "http://") becomes "sftp://", so that the dialog never offers an address
// it refuses.
std::string UploadAddressShown(const std::string& stored);

// A name as it goes into an address: every byte but letters, digits and
// "-._~" percent-encoded.
std::string UrlEncodeName(const std::string& name);

// Uploads the local file (or, with a folder, the folder with everything in
// it) to `url` (the folder's address for a folder). Without `overwrite` an
// item that exists on the server is not replaced (kUploadDestinationExistsErr).
// `progress` (may be empty) receives the share done (0..1) and returns true
// to stop. noErr, or one of the statuses above (`detail` gets the network
// library's text for kUploadFailedErr), userCanceledErr when stopped.
OSErr UploadItem(const std::string& url, const std::string& localPath, const std::string& user,
                 const std::string& password, bool overwrite, const std::function<bool(double)>& progress,
                 std::string* detail = nullptr);

namespace detail {
// Test hook: a PEM file of the certificates to trust instead of the
// system's (empty: the system's).
void SetUploadTrustedCertificates(const std::string& pemFile);
}  // namespace detail

}  // namespace pv::bridges
