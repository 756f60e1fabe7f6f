/*
 * Connects the program with its surroundings: package folders and data files, the desktop picture,
 * URLs, the version check and file dates. Folder lookups walk down from PackageContentsPath by Mac
 * names. The version check downloads a text, on a separate thread under a progress dialog when a
 * dialog id is given, and EvaluateVersionText decides whether it offers a newer version and which
 * page belongs to it. The desktop picture is set by running the tool that fits the named desktop.
 * Nothing is remembered between calls.
 */
#include "bridges/PrvBundle.h"
#include <vector>
#include <cstdlib>
#include <cctype>
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bridges/PrvDownload.h"
#include "foundation/ProgressDialog.h"
#include "bridges/PrvPackage.h"
#include "platform/resources/Resources.h"
#include "platform/memory/MacMemory.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::PrvDisplayURLDialog;

namespace {

constexpr SInt16 kEditionKeyString = 133;  // the edition's key in the version text
constexpr SInt16 kStopTitle = 1;

// The download on a thread of its own while the progress dialog turns and
// offers Stop (userCanceledErr; the download then ends by itself).
OSErr DownloadWithProgress(const std::string& url, std::string& text) {
    // Thread and caller share this through a shared_ptr, because after Stop the caller returns
    // while the download may still write here; the last holder frees it. err and text are plain
    // fields: the thread writes them before the release store to done, and they are read here only
    // after the acquire load has seen it.
    struct State {
        std::atomic<bool> done{false};
        OSErr err = noErr;
        std::string text;
    };
    auto state = std::make_shared<State>();
    try {
        // state and url are captured by copy, since the caller's url may be gone before the
        // detached thread ends.
        std::thread([state, url] {
            state->err = pv::bridges::DownloadText(url, state->text);
            state->done.store(true, std::memory_order_release);
        }).detach();
    } catch (...) {
        // No thread could be started: the download runs here instead, without dialog or Stop.
        return pv::bridges::DownloadText(url, text);
    }
    Prozentdialogrec* progress =
        Infodialogzeichnen(kStopTitle, Str255("Checking for a newer version"), Str255(), kProzentmodusnormal);
    Musterbalkenzeichnen(progress);
    bool stopped = false;
    while (!state->done.load(std::memory_order_acquire) && !stopped) {
        Musterkreiseln(progress, stopped, true, false, EventRecord{});
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    Infodialogloeschen(progress);
    // Stop wins even when the download finished during the same turn, and the caller's text is
    // then left alone.
    if (stopped) return userCanceledErr;
    text = state->text;
    return state->err;
}

std::string Join(const std::string& folder, const std::string& name) {
    // The root already ends in a slash: Join("/", "Resources") gives "/Resources", not
    // "//Resources".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Walks down from the package's contents folder through folders given by
// Mac names. After each step the FSSpec names the folder reached
// (volume and its directory id) with the step's name; a failed step leaves
// the parent's directory id with the failing name and returns the status.
OSErr WalkPackage(std::initializer_list<std::string_view> macNames, FSSpec& spec) {
    std::string current;
    OSErr err = pv::bridges::PackageContentsPath(current);
    if (err != noErr) return err;
    FSSpec folder;
    err = pv::bridges::FolderSpecOfPath(current, folder);
    if (err != noErr) return err;
    spec = folder;
    for (std::string_view macName : macNames) {
        // The name is set before the lookup and parID after it. If "Add-ons" is missing, spec
        // therefore holds the id of Resources with the name "Add-ons"; vRefNum stays that of the
        // contents folder throughout.
        spec.name.assign(macName);
        std::string diskName;
        err = pv::files::MacNameToDisk(macName, diskName);
        if (err != noErr) return err;
        const std::string next = Join(current, diskName);
        err = pv::bridges::FolderSpecOfPath(next, folder);
        if (err != noErr) return err;
        spec.parID = folder.parID;
        current = next;
    }
    return noErr;
}

// The application's own FSSpec (its executable file), or a zeroed
// one when even that cannot be made.
void OwnSpec(FSSpec& spec) {
    spec = FSSpec{};
    std::string exe;
    if (pv::bridges::ApplicationExecutablePath(exe) != noErr) return;
    FSSpec own;
    if (pv::files::PathToSpec(exe, own) == noErr) spec = own;
}

bool IsUrlSchemeAllowed(std::string_view url) {
    for (std::string_view scheme : {"http:", "https:", "ftp:", "mailto:"}) {
        // A scheme with nothing after it is refused, so "mailto:" alone fails. Capitals are folded
        // by hand, independent of the locale: "HTTPS:x" matches "https:".
        if (url.size() <= scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            same = c == scheme[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

OSErr PrvGetAddOnsFolderSpec(FSSpec& spec) {
    if (WalkPackage({"Resources", "Add-ons"}, spec) != noErr) OwnSpec(spec);
    return noErr;
}

OSErr PrvGetResourcesItemSpec(FSSpec& spec, ConstStr31Param name) {
    const std::string_view n = PStringView(name).substr(0, 31);
    return WalkPackage({"Resources", n}, spec);
}

OSErr PrvGetEdgesAndFramesFolderSpec(FSSpec& spec) {
    if (WalkPackage({"Edges and Frames"}, spec) != noErr) OwnSpec(spec);
    return noErr;
}

OSErr PrvLoadResourcesFile(ConstStr31Param name, Handle& handle) {
    handle = nullptr;
    std::string contents;
    OSErr err = pv::bridges::PackageContentsPath(contents);
    if (err != noErr) return err;
    std::string diskName;
    err = pv::files::MacNameToDisk(PStringView(name).substr(0, 31), diskName);
    if (err != noErr) return err;
    const std::string path = Join(Join(contents, "Resources"), diskName);

    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OSErr(fnfErr) : pv::files::ErrnoToOSErr(errno);
    struct stat sb;
    // Type and size are taken from the open descriptor, so they belong to the very file read below
    // even if the path is replaced meanwhile. A folder can be opened read-only too, hence the type
    // test.
    if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        close(fd);
        return notAFileErr;
    }
    Handle h = NewHandle(Size(sb.st_size));
    if (!h) {
        close(fd);
        return memFullErr;
    }
    Size got = 0;
    // read may deliver less than asked, so the loop goes on until the size is reached. An
    // interrupted call is repeated; an error or an early end leaves got short, which becomes ioErr
    // below. An empty file skips the loop and yields a handle of size 0.
    while (got < Size(sb.st_size)) {
        const ssize_t r = read(fd, *h + got, std::size_t(Size(sb.st_size) - got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    close(fd);
    if (got != Size(sb.st_size)) {
        DisposeHandle(h);
        return ioErr;
    }
    handle = h;
    return noErr;
}

OSStatus PrvURLNewReferenceWithLogin(const char*, ConstStr255Param, ConstStr255Param, URLReference& reference) {
    reference = nullptr;
    return unimpErr;
}

OSStatus PrvURLUploadFile(URLReference, const FSSpec&, SInt32, Boolean, Boolean) { return unimpErr; }

OSStatus PrvURLDisposeReference(URLReference& reference) {
    reference = nullptr;
    return noErr;
}

OSStatus PrvLaunchURL(ICInstance, const char* url, SInt32 length) {
    if (!url || length <= 0 || length > 8192) return paramErr;
    const std::string_view text(url, std::size_t(length));
    // The bytes are unsigned so that those from 0x80 up pass; a signed char would put them below
    // 0x20 and refuse them.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return paramErr;
    if (!IsUrlSchemeAllowed(text)) return paramErr;
    return pv::bridges::OpenWithDesktop(std::string(text));
}

namespace {

// The desktop's own tools, tried in the order the running desktop
// (XDG_CURRENT_DESKTOP) suggests; each gets a fixed argument vector.
enum class Desktopwerkzeug { Gnome, Plasma, Xfce };

bool SetzenGnome(const std::string& gsettings, const std::string& path) {
    // gsettings takes the picture as a URI, while the other two tools get the plain path.
    const std::string uri = pv::bridges::FileURIOfPath(path);
    const std::string schema = "org.gnome.desktop.background";
    if (pv::bridges::RunProgram(gsettings, {"gsettings", "set", schema, "picture-uri", uri}, 5000) != 0) return false;
    // Newer desktops keep a second picture for the dark style; older ones
    // lack the key, which is no failure.
    pv::bridges::RunProgram(gsettings, {"gsettings", "set", schema, "picture-uri-dark", uri}, 5000);
    return true;
}

bool SetzenPlasma(const std::string& werkzeug, const std::string& path) {
    return pv::bridges::RunProgram(werkzeug, {"plasma-apply-wallpaperimage", path}, 15000) == 0;
}

bool SetzenXfce(const std::string& xfconf, const std::string& path) {
    std::string liste;
    if (pv::bridges::RunProgramOutput(xfconf, {"xfconf-query", "-c", "xfce4-desktop", "-l"}, 5000, liste) != 0)
        return false;
    const std::vector<std::string> eigenschaften = pv::bridges::detail::XfceBildeigenschaften(liste);
    // With no property listed yet, one is created (-n, -t string) for monitor0 and workspace0, and
    // that call alone decides the result.
    if (eigenschaften.empty())
        return pv::bridges::RunProgram(xfconf, {"xfconf-query", "-c", "xfce4-desktop", "-p",
                                                "/backdrop/screen0/monitor0/workspace0/last-image", "-n", "-t",
                                                "string", "-s", path},
                                       5000) == 0;
    // One property set is enough for success, yet |= still runs the tool for each, so that every
    // listed monitor and workspace gets its try.
    bool gesetzt = false;
    for (const std::string& e : eigenschaften)
        gesetzt |= pv::bridges::RunProgram(xfconf, {"xfconf-query", "-c", "xfce4-desktop", "-p", e, "-s", path},
                                           5000) == 0;
    return gesetzt;
}

}  // namespace

namespace pv::bridges::detail {

// Splits the listing at line feeds, trims closing blanks and carriage returns, and keeps the names
// that start with /backdrop/ and end in /last-image;
// /backdrop/screen0/monitor0/workspace0/image-style is dropped.
std::vector<std::string> XfceBildeigenschaften(const std::string& liste) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < liste.size()) {
        std::size_t ende = liste.find('\n', start);
        if (ende == std::string::npos) ende = liste.size();
        std::string zeile = liste.substr(start, ende - start);
        while (!zeile.empty() && (zeile.back() == '\r' || zeile.back() == ' ')) zeile.pop_back();
        const std::string_view endung = "/last-image";
        // The length test comes before compare: a line shorter than the ending would wrap the
        // unsigned position and make compare throw.
        if (zeile.rfind("/backdrop/", 0) == 0 && zeile.size() > endung.size() &&
            zeile.compare(zeile.size() - endung.size(), endung.size(), endung) == 0)
            out.push_back(zeile);
        start = ende + 1;
    }
    return out;
}

}  // namespace pv::bridges::detail

OSStatus PrvSetDesktopPicture(AliasHandle alias, std::string* bericht) {
    FSSpec spec;
    OSErr err = pv::aliases::ResolveAliasHandle(alias, spec);
    if (err != noErr) return err;
    std::string path;
    err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;
    std::string desktop;
    if (const char* d = std::getenv("XDG_CURRENT_DESKTOP")) desktop = d;
    // tolower is undefined for most negative values, so each char goes through unsigned char.
    for (char& c : desktop) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only the running desktop's own tool: another desktop's settings can be
    // written without error where nothing shows them (gsettings under a
    // plain window manager), which would be a silent no-op.
    std::vector<Desktopwerkzeug> folge;
    if (desktop.find("kde") != std::string::npos) folge.push_back(Desktopwerkzeug::Plasma);
    if (desktop.find("xfce") != std::string::npos) folge.push_back(Desktopwerkzeug::Xfce);
    // The variable can name several desktops: "ubuntu:gnome" holds two of these words, and the
    // break keeps gsettings from being listed twice.
    for (const char* gnome : {"gnome", "unity", "ubuntu", "budgie", "pantheon"})
        if (desktop.find(gnome) != std::string::npos) {
            folge.push_back(Desktopwerkzeug::Gnome);
            break;
        }
    if (folge.empty()) {
        if (bericht)
            *bericht = (desktop.empty() ? std::string("no desktop is named (XDG_CURRENT_DESKTOP is not set)")
                                        : "the desktop \"" + std::string(std::getenv("XDG_CURRENT_DESKTOP")) +
                                              "\" has no picture setting Pixvane can change") +
                       "; GNOME, KDE Plasma and Xfce are supported";
        return unimpErr;
    }
    // Collects the tools that ran and failed. One that is not found is skipped without being
    // added, so an empty text below means that none was found.
    std::string versucht;
    for (Desktopwerkzeug w : folge) {
        const char* name = w == Desktopwerkzeug::Gnome    ? "gsettings"
                           : w == Desktopwerkzeug::Plasma ? "plasma-apply-wallpaperimage"
                                                          : "xfconf-query";
        const std::string werkzeug = pv::bridges::FindProgram(name);
        if (werkzeug.empty()) continue;
        const bool ok = w == Desktopwerkzeug::Gnome    ? SetzenGnome(werkzeug, path)
                        : w == Desktopwerkzeug::Plasma ? SetzenPlasma(werkzeug, path)
                                                       : SetzenXfce(werkzeug, path);
        if (ok) return noErr;
        if (!versucht.empty()) versucht += ", ";
        versucht += name;
    }
    if (bericht) {
        *bericht = versucht.empty() ? "the desktop's settings tool was not found (gsettings, "
                                      "plasma-apply-wallpaperimage or xfconf-query)"
                                    : versucht + " could not set it";
    }
    return unimpErr;
}

OSErr PrvOpenFileWithProcess(const ProcessSerialNumber& psn, const FSSpec& spec) { return PrvSendOpenDocument(psn, spec); }

Boolean PrvIsMacOS106OrLater() { return true; }

SInt32 PrvCheckVersionURL(SInt16 dialogID, ConstStr255Param url, StringPtr result, ConstStr255Param currentVersion) {
    return PrvCheckVersionURLForEdition(dialogID, url, result, currentVersion, PrvEditionKey());
}

std::string PrvEditionKey() {
    std::string key;
    // The resource is a length-prefixed string: byte 0 holds the length, the characters follow.
    // They are copied before the release; a missing resource gives an empty key.
    if (StringHandle h = GetString(kEditionKeyString); h && *h) {
        key.assign(reinterpret_cast<const char*>(*h) + 1, (*h)[0]);
        ReleaseResource(reinterpret_cast<Handle>(h));
    }
    return key;
}

SInt32 PrvCheckVersionURLForEdition(SInt16 dialogID, ConstStr255Param url, StringPtr result,
                                    ConstStr255Param currentVersion, const std::string& key) {
    // Emptied before any return, so the caller can tell by its length whether a page address was
    // delivered.
    if (result) result[0] = 0;
    std::string text;
    const OSErr err = dialogID != 0 ? DownloadWithProgress(std::string(PStringView(url)), text)
                                    : pv::bridges::DownloadText(std::string(PStringView(url)), text);
    if (err != noErr) return err;
    // An empty text was fetched, yet it says nothing: not a newer version.
    if (text.empty()) return eofErr;
    if (key.empty()) return 0;
    Str255 page;
    const SInt32 answer = pv::bridges::detail::EvaluateVersionText(text, currentVersion, key, page);
    if (answer != 0 || page.empty()) return answer;
    // result needs room for a full Str255, since the length byte and up to 255 characters are
    // copied. A null result only skips the copy.
    if (dialogID != 0)
        PrvDisplayURLDialog(page);
    else if (result)
        std::memcpy(result, page.data, std::size_t(page.length()) + 1);
    return 0;
}

OSErr PrvSetFileDates(const FSSpec& spec, UInt32 creationDate, UInt32 modificationDate, SInt32 setModification) {
    Str255 name(spec.name);
    CInfoPBRec pb;
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    // PBSetCatInfoSync writes the block's fields back as a set, so the block is first filled with
    // the present ones and only the dates change; without setModification the modification date
    // just read is written again.
    OSErr err = PBGetCatInfoSync(&pb);
    if (err != noErr) return err;
    pb.hFileInfo.ioFlCrDat = creationDate;
    if (setModification) pb.hFileInfo.ioFlMdDat = modificationDate;
    pb.hFileInfo.ioDirID = spec.parID;  // the read put the item's own id there
    // Name and pointer are set afresh so that the write addresses the item of spec whatever the
    // read left there.
    name = Str255(spec.name);
    pb.hFileInfo.ioNamePtr = name;
    return PBSetCatInfoSync(&pb);
}

namespace pv::bridges::detail {

SInt32 EvaluateVersionText(std::string_view text, ConstStr255Param currentVersion, std::string_view key,
                           Str255& value) {
    if (text.empty()) return 0;
    if (text.size() < 5) return 1;
    const std::string_view current = PStringView(currentVersion);
    // Positions past the end count as '0', so a current version of "2.1" is compared as 2.1.0.
    // Single characters are compared, so each part has to be one digit.
    auto digit = [&](std::size_t i) -> unsigned char {
        return i < current.size() ? static_cast<unsigned char>(current[i]) : static_cast<unsigned char>('0');
    };
    const unsigned char have[3] = {digit(0), digit(2), digit(4)};  // characters 1, 3, 5 of the length-prefixed form
    const unsigned char offered[3] = {static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[2]),
                                      static_cast<unsigned char>(text[4])};
    // Versions are digits: whatever else stands there is no newer version.
    auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    for (int i = 0; i < 3; ++i)
        if (!isDigit(offered[i]) || !isDigit(have[i])) return 1;
    bool older = false;
    // The first differing digit decides: 1.9.0 is older than 2.0.0 although 9 exceeds 0, and equal
    // versions leave older false.
    for (int i = 0; i < 3; ++i) {
        if (have[i] != offered[i]) {
            older = have[i] < offered[i];
            break;
        }
    }
    if (!older) return 1;

    if (key.empty()) return 0;
    const std::string needle = std::string(key.substr(0, 16)) + ":";
    // The strict < asks for at least one character after the colon. With the key "KEY" and the
    // text "2.1.0", a line feed and "KEY:page", the match is at 6, the value starts at 10 and
    // becomes "page".
    for (std::size_t i = 5; i + needle.size() < text.size(); ++i) {
        if (text.compare(i, needle.size(), needle) != 0) continue;
        std::size_t end = i + needle.size();
        const std::size_t start = end;
        while (end < text.size() && end - start < 255 && static_cast<unsigned char>(text[end]) >= 32 &&
               static_cast<unsigned char>(text[end]) <= 127)
            ++end;
        value.assign(text.substr(start, end - start));
        return 0;
    }
    return 1;
}

}  // namespace pv::bridges::detail
