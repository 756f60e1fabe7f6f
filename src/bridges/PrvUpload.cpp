// Uploads to a server (see PrvUpload.h).
#include "bridges/PrvUpload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

// Guards the certificate path, which may be set on one thread while another prepares a request.
std::mutex g_uploadsperre;
std::string g_uploadvertraut;  // guarded by g_uploadsperre

// A lower-case copy for comparing schemes. The cast matters because tolower is undefined for
// negative char values, which bytes above 127 can be.
std::string Klein(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The progress of one UploadItem call, shared by its files. erledigt and gesamt are bytes; gesamt
// stays 0 for a single file, and the callback then uses libcurl's own figures.
struct Uploadlauf {
    const std::function<bool(double)>* fortschritt = nullptr;
    double erledigt = 0, gesamt = 0;
    bool gestoppt = false;
};

// Called by libcurl during the transfer. A result other than 0 makes the request end with
// CURLE_ABORTED_BY_CALLBACK, which Uploadstatus turns into userCanceledErr.
int Uploadfortschritt(void* p, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* lauf = static_cast<Uploadlauf*>(p);
    if (!lauf->fortschritt || !*lauf->fortschritt) return 0;
    // In a folder of 400 bytes with 100 done and 50 sent of the current file the share is 150 /
    // 400 = 0.375. For a single file it is sent by total, and 0 until the total is known. The cap
    // at 1.0 below covers files that grew after they were measured.
    const double anteil = lauf->gesamt > 0 ? (lauf->erledigt + double(ulnow)) / lauf->gesamt : (ultotal > 0 ? double(ulnow) / double(ultotal) : 0);
    if ((*lauf->fortschritt)(std::min(anteil, 1.0))) {
        lauf->gestoppt = true;
        return 1;
    }
    return 0;
}

// What a server answers is not kept.
size_t Uploadverwerfen(char*, size_t groesse, size_t anzahl, void*) { return groesse * anzahl; }

// One request on a prepared handle; the address's scheme decides the rest.
CURL* Uploadhandle(const std::string& url, const std::string& user, const std::string& password, std::string& echt) {
    // The caller owns the handle and must end it with curl_easy_cleanup; nullptr means that none
    // could be made. echt receives the address really used.
    CURL* curl = curl_easy_init();
    if (!curl) return nullptr;
    echt = url;
    // Only the scheme tests use this copy; the address sent keeps its spelling, since paths may
    // depend on case.
    const std::string k = Klein(url);
    if (k.rfind("ftps://", 0) == 0) {
        // Explicit TLS on the ordinary FTP port, required for the whole session.
        echt = "ftp://" + url.substr(7);
        // With this setting a server that does not offer TLS makes the request fail instead of
        // continuing in plain text.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    }
    curl_easy_setopt(curl, CURLOPT_URL, echt.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, k.rfind("ftps://", 0) == 0 ? "ftp" : (k.rfind("sftp://", 0) == 0 ? "sftp" : "https"));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Without a write function libcurl would print the answer to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Uploadverwerfen);
    // The first option checks the certificate chain, the second that the certificate names this
    // host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Twenty seconds for connecting only; the transfer itself has no limit here.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // FTP and SFTP uploads make the folders on their path themselves, which is why UploadItem
    // sends folder requests for HTTPS only.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    if (const char* home = std::getenv("HOME"))
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, (std::string(home) + "/.ssh/known_hosts").c_str());
    // Empty values are not set, so a request without a login stays without one.
    if (!user.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    if (!password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    {
        // libcurl copies the string, so the lock is needed only while the option is set.
        std::lock_guard<std::mutex> lock(g_uploadsperre);
        if (!g_uploadvertraut.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, g_uploadvertraut.c_str());
    }
    return curl;
}

// Judges the transfer first and then the server's answer. It reads the response code from the
// handle, so it must run before the cleanup.
OSErr Uploadstatus(CURL* curl, CURLcode r, std::string* detail) {
    long antwort = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &antwort);
    if (r == CURLE_OK) {
        // CURLE_OK only means that an answer arrived, since libcurl is not told to fail on HTTP
        // errors. So 403 becomes the authentication status, and 507 the general failure with "HTTP
        // 507" as detail.
        if (antwort == 401 || antwort == 403) return pv::bridges::kUploadAuthenticationErr;
        if (antwort >= 400) {
            if (detail) *detail = "HTTP " + std::to_string(antwort);
            return pv::bridges::kUploadFailedErr;
        }
        return noErr;
    }
    switch (r) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return pv::bridges::kUploadInvalidAddressErr;
        case CURLE_LOGIN_DENIED: return pv::bridges::kUploadAuthenticationErr;
        case CURLE_ABORTED_BY_CALLBACK: return userCanceledErr;
        default:
            if (detail) *detail = curl_easy_strerror(r);
            return pv::bridges::kUploadFailedErr;
    }
}

// Whether the item at the address exists on the server.
bool Uploadvorhanden(const std::string& url, const std::string& user, const std::string& password) {
    std::string echt;
    CURL* curl = Uploadhandle(url, user, password, echt);
    if (!curl) return false;
    // Asks without fetching the content; over HTTPS this is a HEAD request.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // Takes back the handle's setting, so that a mere look does not create folders on the server.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    const CURLcode r = curl_easy_perform(curl);
    long antwort = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &antwort);
    curl_easy_cleanup(curl);
    if (r != CURLE_OK) return false;
    // Over HTTPS a 404 also arrives as CURLE_OK, so the code must lie in 200 to 299. For the other
    // protocols success alone is enough.
    return Klein(url).rfind("https://", 0) != 0 || (antwort >= 200 && antwort < 300);
}

OSErr Uploaddatei(const std::string& url, const std::string& pfad, const std::string& user,
                  const std::string& password, bool ueberschreiben, Uploadlauf& lauf, std::string* detail) {
    // Without overwriting, the server is asked first, at the price of one more request per file.
    if (!ueberschreiben && Uploadvorhanden(url, user, password)) return pv::bridges::kUploadDestinationExistsErr;
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return fnfErr;
    std::error_code fehler;
    const auto groesse = std::filesystem::file_size(pfad, fehler);
    std::string echt;
    CURL* curl = Uploadhandle(url, user, password, echt);
    if (!curl) {
        std::fclose(f);
        return memFullErr;
    }
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // No read function is set, so libcurl reads from this FILE itself; it must stay open until the
    // request is over.
    curl_easy_setopt(curl, CURLOPT_READDATA, f);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(fehler ? 0 : groesse));
    // Progress is off by default, and the callback would not run without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Uploadfortschritt);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &lauf);
    const CURLcode r = curl_easy_perform(curl);
    const OSErr status = Uploadstatus(curl, r, detail);
    curl_easy_cleanup(curl);
    std::fclose(f);
    // Counted whatever the outcome, so the next file's share starts where this one ended.
    if (!fehler) lauf.erledigt += double(groesse);
    return status;
}

// A folder on an HTTPS server (WebDAV): made by MKCOL; an existing one is fine.
OSErr Uploadwebordner(const std::string& url, const std::string& user, const std::string& password,
                      std::string* detail) {
    std::string echt;
    CURL* curl = Uploadhandle(url, user, password, echt);
    if (!curl) return memFullErr;
    // Replaces the HEAD that CURLOPT_NOBODY alone would send; no body of the answer is awaited.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MKCOL");
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode r = curl_easy_perform(curl);
    long antwort = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &antwort);
    OSErr status = Uploadstatus(curl, r, detail);
    // WebDAV answers 405 to MKCOL when the address already exists, which Uploadstatus would report
    // as a failure.
    if (r == CURLE_OK && antwort == 405) status = noErr;  // already there
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace

namespace pv::bridges {

bool UploadAddressAllowed(const std::string& address) {
    const std::string k = Klein(address);
    for (const char* s : {"sftp://", "ftps://", "https://"})
        if (k.rfind(s, 0) == 0 && k.size() > std::char_traits<char>::length(s)) return true;
    return false;
}

std::string UploadAddressShown(const std::string& stored) {
    const std::string k = Klein(stored);
    if (k.empty() || k == "ftp://" || k == "http://") return "sftp://";
    return stored;
}

// Works on bytes, so a UTF-8 "ä" becomes "%C3%A4" and a space "%20". A slash is encoded too, so a
// path must be passed one name at a time.
std::string UrlEncodeName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

OSErr UploadItem(const std::string& url, const std::string& localPath, const std::string& user,
                 const std::string& password, bool overwrite, const std::function<bool(double)>& progress,
                 std::string* detail) {
    // Checked before anything else, so the helpers above see one of the three schemes only.
    if (!UploadAddressAllowed(url)) return kUploadInvalidAddressErr;
    Uploadlauf lauf;
    lauf.fortschritt = &progress;
    std::error_code fehler;
    if (!std::filesystem::is_directory(localPath, fehler))
        return Uploaddatei(url, localPath, user, password, overwrite, lauf, detail);
    // A folder: its files in order, the server's folders made on the way.
    const bool web = Klein(url).rfind("https://", 0) == 0;
    // The slash lets relative names be appended directly.
    std::string basis = url;
    if (basis.back() != '/') basis += '/';
    // A first pass adds up the file sizes, so that the progress runs once from 0 to 1 over the
    // whole folder rather than per file.
    for (auto it = std::filesystem::recursive_directory_iterator(localPath, fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler)) {
        if (it->is_regular_file(fehler)) lauf.gesamt += double(it->file_size(fehler));
    }
    // The top folder comes first, since MKCOL needs an existing parent.
    if (web) {
        const OSErr s = Uploadwebordner(basis, user, password, detail);
        if (s != noErr) return s;
    }
    std::vector<std::filesystem::path> eintraege;
    for (auto it = std::filesystem::recursive_directory_iterator(localPath, fehler);
         !fehler && it != std::filesystem::recursive_directory_iterator(); it.increment(fehler))
        eintraege.push_back(it->path());
    // Sorted paths put a folder before its contents ("a" before "a/b"), so each parent is made
    // before what lies in it.
    std::sort(eintraege.begin(), eintraege.end());
    for (const auto& p : eintraege) {
        // Each part is encoded by itself and joined with plain slashes: "My Pics/a b.jpg" becomes
        // "My%20Pics/a%20b.jpg".
        std::string rel;
        for (const auto& teil : std::filesystem::relative(p, localPath, fehler)) {
            if (!rel.empty()) rel += '/';
            rel += UrlEncodeName(teil.string());
        }
        if (std::filesystem::is_directory(p, fehler)) {
            if (web) {
                const OSErr s = Uploadwebordner(basis + rel + "/", user, password, detail);
                if (s != noErr) return s;
            }
            continue;
        }
        if (!std::filesystem::is_regular_file(p, fehler)) continue;
        const OSErr s = Uploaddatei(basis + rel, p.string(), user, password, overwrite, lauf, detail);
        // The first failure ends the upload; files already sent stay on the server.
        if (s != noErr) return s;
    }
    return noErr;
}

namespace detail {
// Applies to requests prepared from now on; a running one keeps its setting.
void SetUploadTrustedCertificates(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_uploadsperre);
    g_uploadvertraut = pemFile;
}
}  // namespace detail

}  // namespace pv::bridges
