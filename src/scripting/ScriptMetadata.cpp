// The metadata commands of scripts: EXIF of an image window, IPTC, EXIF,
// file information and DPX metadata of files, and path texts turned into
// FSSpecs.
#include <mntent.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvFiles.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "fileio/FileIO.h"
#include "formats/rare/Dpx.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/WindowLookup.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "scripting/ScriptFileCommands.h"
#include "scripting/ScriptFrame.h"
#include "windows/CloseImage.h"

namespace {

constexpr OSErr kNoMetadata = -2;             // the file holds none of what was asked for
constexpr std::size_t kJoinedListMax = 10240;  // bytes of a joined 'gipt' list
constexpr std::size_t kFieldTextMax = 32000;   // bytes of one 'sipt' text
constexpr std::size_t kWordMax = 255;          // bytes of one 'sipt' list item
constexpr SInt32 kWordsMax = 2000;             // items of one 'sipt' list
constexpr std::size_t kPathTextMax = 4096;     // bytes of a path text
// Length of both kItems and the reply list of 'gipt'. A 'sipt' list may be shorter, and what it
// holds past this number is ignored.
constexpr SInt32 kIptcItems = 24;
constexpr SInt16 kColourModeNames = 148;       // string list of the colour-mode names
// This text and kNoExif are sent as ordinary reply texts, not as errors, whereas the commands that
// read a file return kNoMetadata when they find nothing.
constexpr const char* kNoTag = "requested EXIF tag not available";
constexpr const char* kNoExif = "the file contains no exif data";

// ---- Texts

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number n of continuation bytes that must follow: 0xC3 (>> 5 is
        // 6) gives 1. A byte that fits no pattern gives 4, which stands for invalid, as 0x8E does,
        // the "é" of Mac Roman.
        const std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        // The last continuation byte, at i + n, must still lie inside the text: 0xC3 as the final
        // byte makes i + 1 equal to the size and is refused.
        if (n == 4 || i + n >= s.size() + (n == 0)) return n == 0;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text reply: plain 'TEXT' (Mac Roman); a UTF-8 text that has no Mac Roman
// form goes as 'utf8' so that nothing is lost.
OSErr TextDesc(std::string_view text, AEDesc* desc) {
    // Bytes that do not form UTF-8 are taken to be Mac Roman already and go out unchanged; running
    // them through the conversion below would spoil them.
    if (IsAscii(text) || !IsUtf8(text)) return AECreateDesc(typeChar, text.data(), Size(text.size()), desc);
    bool lossless = false;
    // The converted text is used only when it is lossless, so no '?' put in by this conversion
    // reaches the script.
    const std::string mr = pv::text::Utf8ToMacRoman(text, '?', &lossless);
    if (lossless) return AECreateDesc(typeChar, mr.data(), Size(mr.size()), desc);
    return AECreateDesc(typeUTF8Text, text.data(), Size(text.size()), desc);
}

OSErr PutText(AEDesc* reply, std::string_view text) {
    if (!reply) return paramErr;
    // The old content is released before the new is made, so reply has to be an initialised
    // descriptor, if only a null one.
    AEDisposeDesc(reply);
    return TextDesc(text, reply);
}

OSErr AppendText(AEDescList* list, std::string_view text) {
    AEDesc item;
    AEInitializeDesc(&item);
    OSErr err = TextDesc(text, &item);
    // Index 0 appends at the end. The list takes its own copy, so item is released here whether or
    // not this succeeded.
    if (err == noErr) err = AEPutDesc(list, 0, &item);
    AEDisposeDesc(&item);
    return err;
}

// Cuts a UTF-8 text to at most `max` bytes at a character boundary.
void CutUtf8(std::string& s, std::size_t max) {
    if (s.size() <= max) return;
    // s[n] is the first byte to be dropped. While it is a continuation byte, the cut would split a
    // character and n moves back: "aé" (61 C3 A9) with max 2 starts on A9, steps to C3 and leaves
    // "a".
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

std::string Trimmed(std::string_view s) {
    const auto erst = s.find_first_not_of(" \t\r\n");
    // A text of blanks alone becomes empty, which ListItems drops and Urgency reads as "none".
    if (erst == std::string_view::npos) return {};
    const auto letzt = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(erst, letzt - erst + 1));
}

// ---- Files

// 0 when the file exists and is no folder; else the file system's status.
OSErr FileThere(const FSSpec& file, std::string* path = nullptr) {
    std::string p;
    OSErr err = pv::files::SpecToPath(file, p);
    if (err != noErr) return err;
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is refused as a folder, and a link whose
    // target is gone counts as a missing file.
    if (::stat(p.c_str(), &st) != 0) return pv::files::ErrnoToOSErr(errno);
    if (S_ISDIR(st.st_mode)) return notAFileErr;
    // Handed over on success alone; after an error the caller's string is as it was.
    if (path) *path = p;
    return noErr;
}

// ---- The IPTC list of 'gipt' and 'sipt'

enum class Kind { text, date, list, urgency };
struct Item {
    Kind kind;
    Ptr Iptcrec::*text;
    Handle Iptcrec::*list;
    SInt32 Iptcrec::*count;
};
constexpr Item T(Ptr Iptcrec::*t) { return {Kind::text, t, nullptr, nullptr}; }
constexpr Item L(Handle Iptcrec::*l, SInt32 Iptcrec::*n) { return {Kind::list, nullptr, l, n}; }

// The order is the interface to scripts: entry i is item i + 1 of the lists that 'gipt' returns
// and 'sipt' takes. The urgency must stay at index 16, because PasSetFileIPTC checks texte[16]
// before it walks the table.
constexpr Item kItems[kIptcItems] = {
    T(&Iptcrec::Caption),
    T(&Iptcrec::Captionwriter),
    T(&Iptcrec::Headline),
    T(&Iptcrec::Specialinstructions),
    T(&Iptcrec::Byline),
    T(&Iptcrec::Bylinetitle),
    T(&Iptcrec::Credit),
    T(&Iptcrec::Source),
    T(&Iptcrec::Objectname),
    {Kind::date, &Iptcrec::Datecreated, nullptr, nullptr},
    T(&Iptcrec::City),
    T(&Iptcrec::State),
    T(&Iptcrec::Country),
    T(&Iptcrec::Reference),
    T(&Iptcrec::Category),
    L(&Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl),
    {Kind::urgency, nullptr, nullptr, nullptr},
    L(&Iptcrec::Keywords, &Iptcrec::Keywordanzahl),
    T(&Iptcrec::Copyright),
    T(&Iptcrec::Url),
    T(&Iptcrec::Event),
    L(&Iptcrec::Contacts, &Iptcrec::Contactanzahl),
    T(&Iptcrec::Status),
    T(&Iptcrec::Location),
};

// The text of one item of the list: lists joined with ";" (items that do
// not fit the cap are left off), the urgency in decimal.
std::string ItemText(const Iptcrec& r, const Item& item) {
    switch (item.kind) {
        case Kind::text:
        case Kind::date:
            return pv::iptc::Text(r.*item.text);
        case Kind::list: {
            std::string s;
            const SInt32 n = r.*item.count;
            for (SInt32 i = 0; i < n; ++i) {
                const std::string teil = pv::iptc::Listitem(r.*item.list, n, i);
                // The extra 1 counts the ";" that goes before every item but the first: "sea" and
                // "sky" make "sea;sky", 3 + 3 + 1 = 7 bytes. The first item that does not fit ends
                // the list, so shorter ones behind it are left off too and no word is cut in half.
                if (s.size() + teil.size() + (i > 0 ? 1 : 0) > kJoinedListMax) break;
                if (i > 0) s += ';';
                s += teil;
            }
            return s;
        }
        case Kind::urgency:
            // A record without an urgency gives "-1", a text that Urgency accepts, so a list from
            // 'gipt' can be handed back to 'sipt' unchanged.
            return std::to_string(r.Urgency);
    }
    return {};
}

bool Filled(const Iptcrec& r, const Item& item) {
    if (item.kind == Kind::list) return r.*item.count > 0;
    // 0 is a real urgency, so -1 is the value that means none.
    if (item.kind == Kind::urgency) return r.Urgency != -1;
    return !pv::iptc::Text(r.*item.text).empty();
}

// Items of a list text: separated by "," and ";" (never by spaces, so that
// "New York" stays one keyword), blanks around an item dropped, each item
// cut to its cap, at most kWordsMax items.
std::vector<std::string> ListItems(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    // i may equal the size, which gives one last empty piece that is dropped below; after it i is
    // size + 1 and the loop ends. "New York, sea;;sky" gives "New York", "sea" and "sky", and an
    // empty text gives no items.
    while (i <= text.size() && SInt32(items.size()) < kWordsMax) {
        std::size_t ende = text.find_first_of(",;", i);
        if (ende == std::string_view::npos) ende = text.size();
        std::string item = Trimmed(text.substr(i, ende - i));
        // Cut after trimming, so that blanks around the item do not use up its 255 bytes.
        CutUtf8(item, kWordMax);
        if (!item.empty()) items.push_back(std::move(item));
        i = ende + 1;
    }
    return items;
}

// The urgency of a text: empty gives -1 (none); otherwise a decimal number
// from 0 to 9 (IIM's single digit). False for any other text.
bool Urgency(std::string_view text, SInt32& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) {
        value = -1;
        return true;
    }
    SInt32 v = 0;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the whole trimmed text: " 5 " gives 5, while "5a", "+5" and "10" are
    // refused. "-1" passes and means none, like an empty text. On a refusal value is left alone.
    if (fehler != std::errc() || ende != t.data() + t.size() || v < -1 || v > 9) return false;
    value = v;
    return true;
}

// The item's text as UTF-8; false when it cannot be had as text.
bool ItemUtf8(const AEDescList* list, long index, std::string& text) {
    AEDesc desc;
    AEInitializeDesc(&desc);
    AEKeyword kw = 0;
    // The index counts from 1. Asking for typeUTF8Text makes the Apple Event Manager coerce an
    // item of another type; when it cannot, the item is refused.
    if (AEGetNthDesc(list, index, typeUTF8Text, &kw, &desc) != noErr) return false;
    text.assign(static_cast<std::size_t>(AEGetDescDataSize(&desc)), '\0');
    const OSErr err = text.empty() ? noErr : AEGetDescData(&desc, text.data(), Size(text.size()));
    AEDisposeDesc(&desc);
    return err == noErr;
}

// The record, packet and object of a file, released together.
struct Metadata {
    Handle iptc = nullptr;
    Handle packet = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    // Gathers the file's metadata in one go. The file's comment comes along with the rest but is
    // not needed here, so its handle is disposed at once.
    explicit Metadata(const FSSpec& file) {
        Handle comment = nullptr;
        ReadFileMetadata(file, iptc, packet, xmp, comment, format);
        if (comment) DisposeHandle(comment);
        // A second source, asked only when the first reading brought no IPTC handle; a handle
        // already found is not replaced.
        if (!iptc) Anparesourceauswerten(file, iptc, 4, Str255(file.name));
    }
    ~Metadata() {
        Exitiptchdl(iptc);
        if (packet) DisposeHandle(packet);
        if (xmp) XMPDispose(xmp);
    }
    // A copy would release the same handles and the XMP object a second time in its destructor.
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;
};

// ---- Path texts

// The mount point of a volume name: the root volume is "/", others are
// mounted file systems whose folder has that name.
bool MountPoint(const std::string& volume, std::string& path) {
    Str255 root;
    SInt16 vref = 0;
    SInt32 big = 0, locked = 0;
    // Used when the system gives no name for volume 1. Even when it does give one, kPVVolumeName
    // is still accepted as a name of the root below.
    std::string rootName = kPVVolumeName;
    if (PrvGetIndVolumeInfo(1, root.data, vref, big, locked) == noErr && !root.empty())
        rootName = pv::text::MacRomanToUtf8(root.str());
    if (volume == rootName || volume == kPVVolumeName) {
        path = "/";
        return true;
    }
    bool found = false;
    if (FILE* f = ::setmntent("/proc/self/mounts", "r")) {
        while (mntent* m = ::getmntent(f)) {
            const std::string dir = m->mnt_dir;
            // A volume is known by the last part of its mount folder, compared exactly, case
            // included: "/media/usb/CARD" answers to "CARD". If two mounts end in the same name,
            // the first in the table wins. The root is skipped because it was dealt with above.
            if (dir == "/" || dir.substr(dir.find_last_of('/') + 1) != volume) continue;
            path = dir;
            found = true;
            break;
        }
        ::endmntent(f);
    }
    return found;
}

// The POSIX path of a path text: "/..." as it stands, else an HFS path
// ("Volume:folder:name") with the volume at its mount point.
OSErr PathOfText(const std::string& text, std::string& path) {
    // A NUL is refused because the path later goes to C functions, which would stop there and act
    // on a shorter path.
    if (text.empty() || text.size() > kPathTextMax || text.find('\0') != std::string::npos) return bdNamErr;
    if (text[0] == '/') {
        path = text;
        return noErr;
    }
    std::vector<std::string> parts;
    std::size_t i = 0;
    // Splits at every colon and keeps empty parts, since the checks after the loop depend on them:
    // "CARD:DCIM:" gives "CARD", "DCIM" and "", and ":a" gives "" and "a".
    while (true) {
        const std::size_t ende = text.find(':', i);
        parts.push_back(text.substr(i, ende == std::string::npos ? std::string::npos : ende - i));
        if (ende == std::string::npos) break;
        i = ende + 1;
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "Volume:folder:" names the folder
    if (parts.front().empty()) return bdNamErr;                       // a relative path names nothing here
    // Sets path to the mount point, to which the loop below adds names. A later refusal leaves
    // path partly built, so callers must look at the result first.
    if (!MountPoint(parts.front(), path)) return nsvErr;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        std::string name = parts[k];
        // "::" (the parent in HFS) and the POSIX "." and ".." are refused.
        if (name.empty() || name == "." || name == "..") return bdNamErr;
        // With CARD mounted at /media/usb/CARD, "CARD:DCIM:a/b.jpg" becomes
        // "/media/usb/CARD/DCIM/a:b.jpg". Left in place, the "/" would start a new folder level.
        std::replace(name.begin(), name.end(), '/', ':');  // a Mac name's "/" is ":" on disk
        // The root's path already ends in "/", so no second one is added there.
        if (path.back() != '/') path += '/';
        path += name;
    }
    return noErr;
}

}  // namespace

SInt16 PasGetEXIF(WindowRef window, SInt16 tag, AEDesc* reply, bool withName) {
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild) return errAENoSuchObject;
    std::string antwort = kNoTag;
    if (ExifInfo* info = bild->Exifdaten) {
        // The text lines are made on first use and kept in the record, so later queries for the
        // same image skip this step.
        if (info->textLineCount == 0 && info->tagCount > 0) ExifTagsToText(info);
        Str255 text;
        // Scripts pass the tag as a signed 16-bit number, so tags from 0x8000 up arrive negative:
        // 0x829A comes as -32102, and the cast turns it back into 33434.
        if (withName) ExifGetTextForTag(info, UInt16(tag), text);
        else ExifGetTextValueForTag(info, UInt16(tag), text);
        antwort = text.str();
    }
    return PutText(reply, antwort);
}

SInt16 PasGetEXIFAsText(WindowRef window, AEDesc* reply) {
    Bildrec* bild = nullptr;
    if (!window || !Bildfenstersuchen(bild, window) || !bild) return errAENoSuchObject;
    ExifInfo* info = bild->Exifdaten;
    if (info && info->textLineCount == 0 && info->tagCount > 0) ExifTagsToText(info);
    // Capped at kExifMaxTextLines whatever the count says, so that the loop asks for no line
    // beyond it.
    const SInt32 n = std::min(ExifTextLineCount(info), kExifMaxTextLines);
    if (n <= 0) return PutText(reply, kNoExif);
    std::string block;
    for (SInt32 i = 0; i < n; ++i) {
        Str255 name, value;
        ExifGetTextLine(info, i, name, value);
        // One line is name, tab, value and a carriage return, the classic Mac line end. Directory
        // headings are kept here, whereas PasGetFileEXIFText leaves them out.
        block += name.str();
        block += '\t';
        block += value.str();
        block += '\r';
    }
    return PutText(reply, block);
}

SInt16 PasGetFileIPTC(const FSSpec& file, AEDesc* reply) {
    if (!reply) return paramErr;
    OSErr err = FileThere(file);
    if (err != noErr) return err;
    // Held until the function returns, which keeps r valid; the destructor releases everything on
    // each way out.
    Metadata m(file);
    const Iptcrec* r = Iptcrecholen(m.iptc);
    if (!r) return kNoMetadata;
    AEDescList list;
    AEInitializeDesc(&list);
    err = AECreateList(nullptr, 0, false, &list);
    for (SInt32 i = 0; i < kIptcItems && err == noErr; ++i) {
        const std::string text = ItemText(*r, kItems[i]);
        // Empty fields are put in as empty texts, so that every item keeps its position in the
        // list. The texts go as UTF-8 throughout, without the Mac Roman form that TextDesc
        // prefers.
        err = AEPutPtr(&list, 0, typeUTF8Text, text.data(), Size(text.size()));
    }
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    // reply is touched only once the list is complete. The assignment hands the list over, so it
    // is not disposed here.
    AEDisposeDesc(reply);
    *reply = list;
    return noErr;
}

SInt16 PasSetFileIPTC(const FSSpec& file, const AEDesc* list) {
    OSErr err = FileThere(file);
    if (err != noErr) return err;
    long anzahl = 0;
    if (!list || AECountItems(list, &anzahl) != noErr) return errAEWrongDataType;
    // Fields past the end of a shorter list stay as the file has them; an empty item, by contrast,
    // clears its field.
    anzahl = std::min<long>(anzahl, kIptcItems);

    // Every item is read and checked before anything changes.
    std::vector<std::string> texte(static_cast<std::size_t>(anzahl));
    for (long i = 0; i < anzahl; ++i)
        if (!ItemUtf8(list, i + 1, texte[std::size_t(i)])) return errAECoercionFail;
    SInt32 dringlichkeit = -1;
    // Index 16 is the urgency in kItems. It is the one item whose content can be wrong, so it is
    // checked here, before the file's metadata is even read.
    if (anzahl > 16 && !Urgency(texte[16], dringlichkeit)) return errAECoercionFail;

    Metadata m(file);
    // A file without IPTC starts from a fresh record, so the command can also add IPTC to it.
    if (!m.iptc) Initiptchdl(m.iptc);
    Iptcrec* r = Iptcrecholen(m.iptc);
    if (!r) return memFullErr;
    // The fields the list empties, as they were: their XMP properties go.
    Handle geleert = nullptr;
    // A second, empty record. Each field that was filled and is now being emptied gets an entry
    // here, and XMPDeleteClearedIPTC later receives it beside the new record. Where alt is null,
    // the notes are skipped and the edit itself goes on.
    Initiptchdl(geleert);
    Iptcrec* alt = Iptcrecholen(geleert);

    // Only the fields the list reaches change; rating and label are no items.
    for (long i = 0; i < anzahl; ++i) {
        const Item& item = kItems[i];
        std::string text = texte[std::size_t(i)];
        bool leer = false;
        switch (item.kind) {
            case Kind::date:
                // "2024-03-09" becomes "20240309", the form IIM uses for dates. Any other text is
                // stored as it was given.
                if (text.size() == 10 && text[4] == '-' && text[7] == '-')
                    text = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
                [[fallthrough]];
            case Kind::text:
                CutUtf8(text, kFieldTextMax);
                leer = text.empty();
                // Has to come before the next statement, which overwrites the old text.
                if (leer && alt && Filled(*r, item)) pv::iptc::Textsetzen(alt->*item.text, pv::iptc::Text(r->*item.text));
                pv::iptc::Textsetzen(r->*item.text, text);
                break;
            case Kind::list: {
                const std::vector<std::string> woerter = ListItems(text);
                // Only the fact that the list was filled is noted, by a single item "x"; the old
                // words are not copied.
                if (woerter.empty() && alt && Filled(*r, item))
                    pv::iptc::Listeanhaengen(alt->*item.list, alt->*item.count, "x");
                // The new words replace the old ones; without this they would be added behind
                // them.
                pv::iptc::Listeleeren(r->*item.list, r->*item.count);
                for (const std::string& w : woerter) pv::iptc::Listeanhaengen(r->*item.list, r->*item.count, w);
                break;
            }
            case Kind::urgency:
                if (dringlichkeit == -1 && alt && Filled(*r, item)) alt->Urgency = r->Urgency;
                r->Urgency = dringlichkeit;
                break;
        }
    }
    // The steps build on each other: first the properties of emptied fields go from the XMP, then
    // the remaining record is written into it and the packet, and only then is the file updated
    // from both.
    XMPDeleteClearedIPTC(m.xmp, geleert, m.iptc);
    Exitiptchdl(geleert);
    IPTCToXMP(m.xmp, m.iptc, m.packet, Str255(), 0, 0, 0);
    Str255 endung;
    Endunguppercaseholen(Str255(file.name), endung);
    return Iptcmetadatenaktualisieren(file, m.format, endung, m.iptc, m.packet, true, true);
}

SInt16 PasGetFileEXIFText(const FSSpec& file, AEDesc* reply) {
    if (!reply) return paramErr;
    OSErr err = FileThere(file);
    if (err != noErr) return err;
    ExifInfo* info = nullptr;
    ExifReadFromFile(file, info);
    // A file with an empty tag table is treated like one without EXIF, and its record is still
    // released.
    if (!info || info->tagCount <= 0) {
        ExifDisposeInfo(info);
        return kNoMetadata;
    }
    ExifTagsToText(info);
    AEDescList list;
    AEInitializeDesc(&list);
    err = AECreateList(nullptr, 0, false, &list);
    const SInt32 n = std::min(ExifTextLineCount(info), kExifMaxTextLines);
    for (SInt32 i = 0; i < n && err == noErr; ++i) {
        const ExifTextLine& zeile = info->textLines[i];
        if (zeile.tag == 0) continue;  // a heading of a directory
        char ifd[5], tag[5];
        // Four hex digits and a NUL, hence the arrays of 5. With ifd 0, tag 0x0112, name N and
        // value V the item reads "$0000,$0112,N,V". The value stands last, so commas inside it do
        // not shift the other fields.
        FormatHex4(UInt16(zeile.ifd), ifd);
        FormatHex4(UInt16(zeile.tag), tag);
        Str255 name, value;
        ExifGetTextLine(info, i, name, value);
        std::string text = "$";
        text += ifd;
        text += ",$";
        text += tag;
        text += ',';
        text += name.str();
        text += ',';
        text += value.str();
        err = AppendText(&list, text);
    }
    // The texts have been copied into the list by now, so the record goes before the error check
    // and is released either way.
    ExifDisposeInfo(info);
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    AEDisposeDesc(reply);
    *reply = list;
    return noErr;
}

SInt16 PasGetFileInfo(const FSSpec& file, AEDesc* reply) {
    if (!reply) return paramErr;
    OSErr err = FileThere(file);
    if (err != noErr) return err;
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, file, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild) {
        // A failed load can still leave a record behind, which is released here.
        if (bild) Fensterinhaltloeschen(bild);
        return kNoMetadata;
    }
    auto zahl = [](double v) {
        char puffer[64];
        // to_chars ignores the locale, so scripts see a point as the decimal sign: 72 gives
        // "72.00". A number too long for the buffer gives "0.00".
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, v, std::chars_format::fixed, 2);
        return fehler == std::errc() ? std::string(puffer, ende) : std::string("0.00");
    };
    // In the string list the names for images with an alpha channel stand five places after those
    // without: mode 3 uses entry 3, or entry 8 with alpha.
    const SInt32 modus = bild->Farbmodus + (bild->Alphagworld ? 5 : 0);
    Str255 modusname;
    PVGetIndString(modusname, kColourModeNames, SInt16(modus));
    // The order is what scripts rely on: width, height, horizontal and vertical resolution, mode
    // name, depth, format name. Everything is copied into strings here because the record is
    // released on the next statement.
    const std::vector<std::string> items = {
        std::to_string(bild->Bildbreite), std::to_string(bild->Bildhoehe), zahl(bild->Aufloesungx),
        zahl(bild->Aufloesungy),          modusname.str(),                 std::to_string(bild->Bildtiefe),
        bild->Formatname.str()};
    Fensterinhaltloeschen(bild);
    AEDescList list;
    AEInitializeDesc(&list);
    err = AECreateList(nullptr, 0, false, &list);
    for (const std::string& s : items)
        if (err == noErr) err = AEPutPtr(&list, 0, typeChar, s.data(), Size(s.size()));
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    AEDisposeDesc(reply);
    *reply = list;
    return noErr;
}

SInt16 PasGetDPXMetadata(const FSSpec& file, AEDesc* reply) {
    if (!reply) return paramErr;
    std::string pfad;
    OSErr err = FileThere(file, &pfad);
    if (err != noErr) return err;
    // A file that cannot be read, or is no DPX file, has no DPX metadata to
    // answer with.
    unsigned char kennung[4] = {0, 0, 0, 0};
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return pv::files::ErrnoToOSErr(errno);
    const std::size_t gelesen = std::fread(kennung, 1, sizeof kennung, f);
    // Asked before fclose, after which the stream may no longer be used. It tells a failed read
    // (ioErr) from a file that is merely shorter than four bytes (kNoMetadata).
    const bool lesefehler = std::ferror(f) != 0;
    std::fclose(f);
    if (lesefehler) return ioErr;
    // DPX files start with "SDPX" in big-endian and "XPDS" in little-endian byte order; both are
    // accepted.
    if (gelesen < 4 || (std::memcmp(kennung, "SDPX", 4) != 0 && std::memcmp(kennung, "XPDS", 4) != 0))
        return kNoMetadata;

    Handle kommentar = nullptr;
    Str255 zeitcode, userbits;
    Dpxgetmetadata(file, kommentar, zeitcode, userbits);
    std::string kopf;
    if (kommentar) {
        // The handle's bytes are no C string, so the length comes from its size. The copy is made
        // before the handle is disposed.
        kopf.assign(reinterpret_cast<const char*>(*kommentar), std::size_t(GetHandleSize(kommentar)));
        DisposeHandle(kommentar);
    }
    AEDescList list;
    AEInitializeDesc(&list);
    err = AECreateList(nullptr, 0, false, &list);
    // The list has three items in any case, header text, time code and user bits; a missing one is
    // an empty text, so positions stay fixed.
    for (const std::string& s : {kopf, zeitcode.str(), userbits.str()})
        if (err == noErr) err = AppendText(&list, s);
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    AEDisposeDesc(reply);
    *reply = list;
    return noErr;
}

SInt16 CoercePathTextToFSSpec(Handle text, AEDesc* result) {
    if (!text || !*text || !result) return errAECoercionFail;
    const Size groesse = GetHandleSize(text);
    if (groesse <= 0 || std::size_t(groesse) > kPathTextMax) return bdNamErr;
    // The byte 0x8E alone is no UTF-8 and is converted from Mac Roman to "é", while C3 A9 already
    // is that letter in UTF-8 and stays.
    std::string roh(reinterpret_cast<const char*>(*text), std::size_t(groesse));
    // 'TEXT' is Mac Roman; a text that is UTF-8 already is taken as it is.
    const std::string utf8 = IsAscii(roh) || IsUtf8(roh) ? roh : pv::text::MacRomanToUtf8(roh);
    std::string pfad;
    OSErr err = PathOfText(utf8, pfad);
    if (err != noErr) return err;
    FSSpec spec{};
    err = pv::files::PathToSpec(pfad, spec);
    // fnfErr is let through because a script may name a file that does not exist yet. The result
    // then holds the FSSpec and the function still returns fnfErr, so a caller must not take that
    // code to mean that there is no result.
    if (err != noErr && err != fnfErr) return err;
    AEDisposeDesc(result);
    const OSErr gemacht = AECreateDesc(typeFSS, &spec, Size(sizeof spec), result);
    return gemacht != noErr ? gemacht : err;
}

OSErr PutReplyErrorNumber(AppleEvent* reply, OSErr error) {
    // A null reply means that the sender wants no answer. For error 0 no number is put in, as its
    // presence would signal a failure.
    if (!reply || reply->descriptorType == typeNull || error == 0) return noErr;
    // Widened from 16 bits to match typeSInt32; the parameter is read from memory with the size of
    // code.
    const SInt32 code = error;
    return AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &code, sizeof code);
}
