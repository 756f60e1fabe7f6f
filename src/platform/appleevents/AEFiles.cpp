// File objects in descriptors: alias records, FSSpecs, file
// references, file URLs and paths as text all name a POSIX path; the
// coercions between them go through that path.
//
// Alias records are the application's stored form (signature 'PVal',
// version 1; the layout is documented with the alias routines of the
// application): the header of 90 bytes, then the absolute path. Made here,
// a record carries the run stamp 0, which no running application uses, so
// it is resolved by its path.

#include <cctype>
#include <cstring>

#include "platform/appleevents/AEInternal.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/text/TextEncoding.h"

using namespace pv::ae::detail;

namespace {

constexpr OSType kAliasSignature = FourCC("PVal");
constexpr UInt16 kAliasVersion = 1;
// Also the offset of the path: the fields before it always fill 90 bytes, because the name is
// padded to a fixed width.
constexpr std::size_t kAliasHeaderSize = 90;
// Keeps the record's size within its 16-bit field: at most 90 + 4096 = 4186.
constexpr std::size_t kAliasMaxPathLength = 4096;
// The part of an FSSpec that a record of the toolbox's 70 bytes holds.
constexpr std::size_t kMinSpecBytes = 70;

// The rule for every path that enters or leaves these coercions. A NUL is refused because system
// calls would stop reading there and use a different, shorter path. Whether the item exists is not
// checked.
bool ValidPath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.size() <= kAliasMaxPathLength &&
           path.find('\0') == std::string::npos;
}

// Reads the fields in the order in which PathToFileDesc writes them. Only the stored path is used;
// the volume, folder and node numbers are passed over.
bool AliasPath(std::span<const UInt8> bytes, std::string& path) {
    pv::bytes::ByteReader r(bytes);
    if (r.fourcc() != kAliasSignature || r.u16be() != kAliasVersion) return false;
    const UInt16 size = r.u16be();
    const UInt16 kind = r.u16be();
    // Volume, parent folder, node ID and run stamp: 14 bytes, from offset 10 to the name's length
    // byte at 24.
    r.skip(2 + 4 + 4 + 4);
    const UInt8 nameLength = r.u8();
    // The name field is 63 bytes wide whatever its length, which puts the path length at offset
    // 88.
    r.skip(63);
    const UInt16 pathLength = r.u16be();
    if (!r.ok() || nameLength > 63 || kind > 1) return false;
    // The two lengths must agree: a path of 2 bytes needs a size field of 92.
    if (pathLength == 0 || pathLength > kAliasMaxPathLength || size != kAliasHeaderSize + pathLength) return false;
    const auto p = r.view(pathLength);
    if (!r.ok()) return false;
    path.assign(reinterpret_cast<const char*>(p.data()), p.size());
    return ValidPath(path);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool UrlPath(std::string_view url, std::string& path) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    url.remove_prefix(scheme.size());
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    // This also rejects other hosts, since after the optional "localhost" the next character must
    // begin the path.
    if (url.empty() || url[0] != '/') return false;
    path.clear();
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%') {
            // Both hex digits must be there: "%4" at the end of the URL fails.
            if (i + 2 >= url.size()) return false;
            const int hi = HexValue(url[i + 1]), lo = HexValue(url[i + 2]);
            if (hi < 0 || lo < 0) return false;
            path.push_back(char(hi << 4 | lo));
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    // Drops one trailing slash, as folder URLs have, but leaves the root "/" whole. ValidPath then
    // catches a NUL that came in as "%00".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return ValidPath(path);
}

std::string PathUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

// A path given as text: a POSIX path, or a colon path that starts with the
// volume's name.
bool TextPath(const std::string& text, std::string& path) {
    if (!text.empty() && text[0] == '/') {
        path = text;
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        return ValidPath(path);
    }
    // The colon belongs to the prefix, so the volume's name alone is not taken as a path.
    const std::string volume = std::string(kPVVolumeName) + ":";
    if (text.compare(0, volume.size(), volume) != 0) return false;
    path.clear();
    std::size_t at = volume.size();
    while (at < text.size()) {
        std::size_t colon = text.find(':', at);
        if (colon == std::string::npos) colon = text.size();
        std::string part = text.substr(at, colon - at);
        // An empty part would come from a double colon, and "." or ".." would gain a meaning in
        // the POSIX path that they lack in a colon path. A single colon at the end is fine,
        // because the loop stops there.
        if (part.empty() || part == "." || part == "..") return false;
        // A slash is an ordinary character in a colon path, and its POSIX counterpart is a colon.
        // After the volume's name, "a/b:c" becomes "/a:b/c".
        for (char& c : part)
            if (c == '/') c = ':';
        path += "/" + part;
        at = colon + 1;
    }
    // Only the volume was named, which is the root.
    if (path.empty()) path = "/";
    return ValidPath(path);
}

}  // namespace

namespace pv::ae::detail {

// Covers the types that always mean a file. Text types are left out, although FileDescToPath can
// read a path from them.
bool IsFileType(DescType type) {
    return type == typeAlias || type == typeFSS || type == typeFSRef || type == typeFileURL;
}

// On failure path may have been changed and must not be used. The optional status is written only
// on failure.
bool FileDescToPath(DescType type, std::span<const UInt8> data, std::string& path, OSErr* status) {
    OSErr err = errAECoercionFail;
    bool ok = false;
    switch (type) {
    case typeAlias:
        ok = AliasPath(data, path);
        break;
    case typeFSS: {
        // Accepts the toolbox's size up to the size of the FSSpec used here.
        if (data.size() < kMinSpecBytes || data.size() > sizeof(FSSpec)) break;
        FSSpec spec;
        std::memcpy(&spec, data.data(), data.size());
        // The name's length byte must fit in the bytes received, or the name would run into a part
        // of the spec that the copy did not fill.
        if (spec.name.data[0] > data.size() - offsetof(FSSpec, name) - 1) break;
        err = pv::files::SpecToPath(spec, path);
        ok = err == noErr;
        break;
    }
    case typeFSRef: {
        if (data.size() != sizeof(FSRef)) break;
        FSRef ref;
        std::memcpy(&ref, data.data(), sizeof ref);
        err = pv::files::RefToPath(ref, path);
        ok = err == noErr;
        break;
    }
    case typeFileURL:
        ok = UrlPath(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), path);
        break;
    case typeChar:
    case typeUTF8Text:
    case typeUnicodeText:
    case typeUTF16ExternalRepresentation:
    case typeIntlText: {
        AEDesc utf8;
        // All text types are brought to UTF-8 first, so TextPath has to know only one encoding.
        if (AECoercePtr(type, data.data(), Size(data.size()), typeUTF8Text, &utf8) != noErr) break;
        std::string text(std::size_t(AEGetDescDataSize(&utf8)), '\0');
        AEGetDescData(&utf8, text.data(), Size(text.size()));
        AEDisposeDesc(&utf8);
        ok = TextPath(text, path);
        break;
    }
    default:
        break;
    }
    // Makes sure that a failure is never reported as noErr. Cases that left by break without a
    // file error still have the initial errAECoercionFail.
    if (!ok && status) *status = err == noErr ? OSErr(errAECoercionFail) : err;
    return ok;
}

// The reverse of FileDescToPath. FSRefs and aliases need an item that exists; an FSSpec may name a
// missing one, and URLs and text are made from the path alone.
OSErr PathToFileDesc(const std::string& path, DescType toType, AEDesc* result) {
    if (!ValidPath(path)) return errAECoercionFail;
    switch (toType) {
    case typeFSS: {
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(path, spec);
        // An FSSpec may name an item that does not exist yet.
        if (err != noErr && err != fnfErr) return err;
        return AECreateDesc(typeFSS, &spec, sizeof spec, result);
    }
    case typeFSRef: {
        FSRef ref;
        const OSErr err = pv::files::PathToRef(path, ref);
        if (err != noErr) return err;
        return AECreateDesc(typeFSRef, &ref, sizeof ref, result);
    }
    case typeFileURL: {
        const std::string url = PathUrl(path);
        return AECreateDesc(typeFileURL, url.data(), Size(url.size()), result);
    }
    case typeAlias: {
        FSSpec spec;
        FSRef ref;
        OSErr err = pv::files::PathToSpec(path, spec);
        if (err == noErr) err = pv::files::PathToRef(path, ref);
        // Unlike the FSSpec case, fnfErr is final here: the record stores the item's node ID and
        // whether it is a folder.
        if (err != noErr) return err;
        FSCatalogInfo info;
        err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
        if (err != noErr) return err;
        pv::bytes::ByteWriter w;
        w.fourcc(kAliasSignature);                                    // 0
        w.u16be(kAliasVersion);                                       // 4
        w.u16be(UInt16(kAliasHeaderSize + path.size()));              // 6
        w.u16be((info.nodeFlags & kFSNodeIsDirectoryMask) ? 1 : 0);  // 8
        w.s16be(spec.vRefNum);                                        // 10
        w.s32be(spec.parID);                                          // 12
        w.u32be(info.nodeID);                                         // 16
        w.u32be(0);                                                   // 20 run stamp: none
        const std::string_view name = spec.name.view();
        w.u8(UInt8(name.size()));                                     // 24
        w.bytes(name.data(), name.size());
        // Pads the name to 63 bytes, so a name of 5 gets 58 zeros and the path length lands at 88.
        // The subtraction relies on the name having at most 63 bytes.
        w.zeros(63 - name.size());
        w.u16be(UInt16(path.size()));                                 // 88
        w.bytes(path.data(), path.size());                            // 90
        return AECreateDesc(typeAlias, w.span().data(), Size(w.size()), result);
    }
    case typeChar:
    case typeUTF8Text:
    case typeUnicodeText:
    case typeUTF16ExternalRepresentation:
    case typeIntlText:
        return AECoercePtr(typeUTF8Text, path.data(), Size(path.size()), toType, result);
    default:
        return errAECoercionFail;
    }
}

}  // namespace pv::ae::detail
