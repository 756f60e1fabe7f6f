// The application menu, the preferences submenu, the Scripts menu, the
// environments submenu, the external editors submenu and the help menus.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvBundle.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserOpening.h"
#include "browser/PhotoLibrary.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/AboutBox.h"
#include "shell/WindowActivation.h"
#include "foundation/MenuBarModes.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/TempFiles.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/ShortSettingsDialog.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "scripting/OutgoingScripts.h"
#include "platform/text/TextEncoding.h"
#include "windows/WindowTitles.h"
#include "shell/EditorWatch.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/MoreMenuCommands.h"
#include "shell/UpdateCheck.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kFrench = 4;
constexpr SInt16 kEnvironmentMenu = 202;
constexpr SInt16 kEnvironmentNameDialog = 4018;
constexpr SInt32 kEnvironmentNameSlot = 186;
constexpr SInt16 kEnvironmentDamagedMessage = 459;
constexpr SInt16 kNoReportAddressMessage = 271;
constexpr SInt16 kNoAdditionalDocumentationMessage = 461;
constexpr SInt16 kNewestVersionMessage = 202;
constexpr SInt16 kVersionNotFetchedMessage = 205;
constexpr SInt16 kVersionCheckDialog = 139;
constexpr SInt16 kLocalisedFolderList = 9000;
// Distance between the system Help menu's numbering and this program's: item 5 there is item 1 in
// Helpmenueauswerten.
constexpr SInt16 kSystemHelpOffset = 4;
constexpr UInt16 kScriptsHelpCommandsOptionKeyBit = 0x0800;
constexpr char kEnglishFolder[] = "English.lproj";
constexpr OSType kAnyType = FourCC("****");
constexpr OSType kApplicationType = FourCC("APPL");
constexpr SInt32 kEnvironmentTagSize = 10;

// One opener shared by OpenOnDesktop, StartProgram and StartEditor. While it is empty these use
// the real desktop; once SetDesktopOpener has filled it, their calls go to it instead. Being a
// local static, it is built at first use, whatever the start order of other globals.
pv::shell::detail::DesktopOpener& Opener() {
    static pv::shell::detail::DesktopOpener opener;
    return opener;
}

// The live settings record, not a copy: writing through this reference changes the settings at
// once.
Parameterrec& P() { return *G_origingParameterPtr; }

// An empty result stands for "no path"; callers turn it into fnfErr or pass it on as it is.
std::string PathOf(const FSSpec& spec) {
    std::string path;
    if (pv::files::SpecToPath(spec, path) != noErr) path.clear();
    return path;
}

bool Exists(const FSSpec& spec) {
    FInfo info;
    return FSpGetFInfo(&spec, &info) == noErr;
}

// The Finder's opening of an item (a file or folder) in the desktop's
// application for it; failures are reported with the item's name.
void OpenItemOnDesktop(const FSSpec& item) {
    Activatefinder();
    const std::string path = PathOf(item);
    const OSErr err = path.empty() ? fnfErr : pv::shell::OpenOnDesktop(path);
    if (err != noErr) Systemalrtausfuehren(err, Str255(item.name), 0);
}

// A folder of the application's resources (English.lproj or the localised
// one): volume and the folder's own directory id; the lookup's status.
OSErr ResourcesFolder(const Str255& name, FSSpec& folder) { return PrvGetResourcesItemSpec(folder, Str31(name)); }

// The folder's name comes from the first entry of string list 9000; English.lproj steps in when
// that entry is empty, so the result is not an empty name.
Str255 LocalisedFolderName() {
    Str255 name;
    PVGetIndString(name, kLocalisedFolderList, 1);
    if (name.empty()) name = Str255(kEnglishFolder);
    return name;
}

// The file `name` in the folder whose contents (volume, directory id) the
// FSSpec addresses; the status of finding it.
OSErr FileIn(const FSSpec& folder, const Str255& name, FSSpec& file) {
    const OSErr err = FSMakeFSSpec(folder.vRefNum, folder.parID, name, &file);
    if (err != noErr) return err;
    return Exists(file) ? OSErr(noErr) : OSErr(fnfErr);
}

// Tries the places in order and opens the first file found; reports the
// last error when none is.
void OpenFirstFound(const std::vector<std::pair<const FSSpec*, Str255>>& places) {
    // Starts as fnfErr so that a list holding nothing but null folders still reports an error.
    // Null entries are skipped and leave the last real error standing.
    OSErr last = fnfErr;
    for (const auto& [folder, name] : places) {
        if (!folder) continue;
        FSSpec file;
        last = FileIn(*folder, name, file);
        if (last == noErr) {
            OpenItemOnDesktop(file);
            return;
        }
    }
    Systemalrtausfuehren(last, Str255(), 0);
}

bool DocumentationFolder(SInt32 domain, FSSpec& folder) {
    return Supportordnerda(domain, folder, kSupportDocumentation, true);
}

// Looks up a document whose names are program strings: `userName` in the user's and then the
// shared Documentation folder, `bundleName` in the localised resources folder. The order lets a
// copy in a support folder win over the one that ships with the program.
void Hilfedokumentoeffnen(SInt16 userName, SInt16 bundleName) {
    FSSpec localised;
    const OSErr lookup = ResourcesFolder(LocalisedFolderName(), localised);
    if (lookup != noErr) {
        Systemalrtausfuehren(lookup, Str255(), 0);
        return;
    }
    Str255 userFile, bundleFile;
    Stringholen(userName, userFile);
    Stringholen(bundleName, bundleFile);
    FSSpec user, shared;
    const bool haveUser = DocumentationFolder(kSupportUserDomain, user);
    const bool haveShared = DocumentationFolder(kSupportLocalDomain, shared);
    OpenFirstFound({{haveUser ? &user : nullptr, userFile},
                    {haveShared ? &shared : nullptr, userFile},
                    {&localised, bundleFile}});
}

void WebPage(SInt16 programString) {
    Str255 url;
    Stringholen(programString, url);
    Pvopenwebbrowserwithurl(url);
}

// Result 1 means this version is the newest, and a negative result other than userCanceledErr
// means the text was not fetched. Any other result brings no message from here.
void VersionCheckOnRequest() {
    Str255 page;
    const SInt32 result = PrvCheckVersionURL(kVersionCheckDialog, Str255(pv::shell::VersionTextAddress()), page,
                                             Str255(pv::shell::kVersionText));
    if (result == 1)
        ALRTOK(kNewestVersionMessage, Str255(), Str255(), 0);
    else if (result < 0 && result != userCanceledErr)  // stopped by the user: nothing to say
        ALRTOK(kVersionNotFetchedMessage, Str255(), Str255(), 0);
}

// ---- Scripts

void RunScript(const FSSpec& file, bool optionKey, OSType type) {
    // With the option key a script is opened in the desktop's application for it instead of being
    // run. Applications in the Scripts menu take the same way, since there is no text to read as a
    // script.
    if (optionKey || type == kApplicationType) {
        OpenItemOnDesktop(file);
        return;
    }
    // A text file is read as a script in the text form of pixvane-script;
    // compiled scripts and other files stop with the reason.
    const OSErr err = RunCompiledScriptFile(file);
    if (err == noErr) return;
    // The interpreter's own message says more than an error number, so it goes first; the plain
    // error alert is for failures that left no message.
    const std::string meldung = pv::outgoing::Runmeldung();
    if (!meldung.empty()) {
        Mystandardalert(Str255("The script stopped."), Str255(pv::text::Utf8ToMacRoman(meldung)), Str255("OK"),
                        Str255(), Str255(), 1);
    } else {
        Systemalrtausfuehren(err, Str255(), 0);
    }
}

// ---- Environments

SInt16 EnvironmentItems() {
    MenuRef m = GetMenuHandle(kEnvironmentMenu);
    return m ? SInt16(CountMenuItems(m)) : 0;
}

bool EnvironmentFolder(FSSpec& folder) { return Supportordnerda(kSupportUserDomain, folder, kSupportEnvironment, true); }

// Dialog 4018: the environment's name; false when cancelled.
bool AskEnvironmentName(Str255& name) {
    SInt32& position = G_dialogposptr->pos[kEnvironmentNameSlot];
    DialogRef dialog = ModalZeichnen(kEnvironmentNameDialog, position);
    if (!dialog) return false;
    Itemtextselektieren(dialog, 4);
    SInt16 item = 0;
    Str255 text;
    for (;;) {
        // Runs before each wait with the text read after the previous event, so the button follows
        // the field. On the first pass `text` is still empty and Save starts disabled.
        Controlflagsetzen(dialog, 1, !text.empty());
        Modalwartenauftastenormal(dialog, item);
        Itemtextholen(dialog, 4, text);
        // Save stays disabled while the field is empty: an answer of item 1
        // then (nobody could type) counts as a cancel.
        if (item == 1 && text.empty()) item = 2;
        if (item == 1 || item == 2) break;
    }
    ModalLoeschen(dialog, position);
    if (item != 1) return false;
    // The caller's name is written only after Save; a cancelled dialog leaves it as it was.
    name = text;
    return true;
}

// The name becomes a file name, so the separators '/' and ':' and control characters are refused.
// A leading dot is refused too, because Updateenvironmentmenu skips such files and the saved
// environment would not show in the menu.
bool ValidEnvironmentName(const Str255& name) {
    if (name.empty() || name[1] == '.') return false;
    for (int i = 1; i <= name.length(); ++i)
        if (name[i] == '/' || name[i] == ':' || name[i] < 32) return false;
    return true;
}

// The environment file's tag: the length-prefixed text "i386" in ten bytes.
bool HasTag(const UInt8* bytes, std::size_t length) {
    // The bytes must be 04 69 33 38 36. The length is tested first, so a file of three bytes is
    // turned down without reading past its end.
    return length >= 5 && bytes[0] == 4 && std::memcmp(bytes + 1, "i386", 4) == 0;
}

// Deletes the active environment's file, not the settings themselves: the values in use stay as
// they are.
void DeleteEnvironment() {
    const Str255 name(P().Editactiveenvironment);
    if (name.empty()) return;
    FSSpec folder;
    if (!EnvironmentFolder(folder)) return;
    FSSpec file;
    if (FSMakeFSSpec(folder.vRefNum, folder.parID, name, &file) == noErr || Exists(file)) PrvDeleteFile(file);
    // The name is cleared before the menu is rebuilt; otherwise the rebuild would still compare
    // the files with the deleted name.
    P().Editactiveenvironment.clear();
    Updateenvironmentmenu();
}

// ---- External editors

OSErr StartEditorFor(Bildrec* bild, const FSSpec* editor) {
    // Writes the image as a temporary TIFF, gives it the image's full name where needed, starts
    // the watch on it and opens it in the editor. A null `editor` leaves the choice of program to
    // the desktop. The caller reports an error that comes back.
    Str255 base(bild->Dateispec.name);
    // Cuts at the last dot: "a.b.jpg" gives "a.b". A name such as ".jpg" leaves nothing, and the
    // fallback name below is used.
    for (int i = base.length(); i >= 1; --i)
        if (base[i] == '.') {
            base.setLength(i - 1);
            break;
        }
    if (base.empty()) base = Str255("Pixvane");
    FSSpec temp;
    OSErr err = Gettemporaryspecwithname(temp, base, Str255("tif"));
    if (err != noErr) return err;
    bool written = false;
    if (bild->Bildgworld) {
        // The lock's block ends as soon as the writer is done, so the pixels are not held locked
        // while the editor starts.
        pv::bridges::GWorldLock lock(bild->Bildgworld);
        written = Tiffeinpacken(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, temp, bild->Aufloesungx,
                                bild->Aufloesungy, 0, nullptr);
    }
    // noErr keeps the caller from showing a second alert for the same failure.
    if (!written) return noErr;  // the writer reported its failure
    // The editor shows the file under the image's whole name (any script,
    // any length): a name the FSSpec cannot hold is given by a
    // rename; when that name is taken the short name stays.
    {
        std::string ganz = Bildanzeigename(bild);
        const std::size_t punkt = ganz.find_last_of('.');
        if (punkt != std::string::npos && punkt > 0) ganz.resize(punkt);
        bool verlustfrei = true;
        pv::text::Utf8ToMacRoman(ganz, '?', &verlustfrei);
        // Two cases call for the rename: characters that MacRoman cannot hold, and a name of more
        // than 50 bytes. `ganz` is UTF-8, so accented letters count as two bytes or more here.
        if (!ganz.empty() && (!verlustfrei || ganz.size() > 50)) {
            std::string kurz(temp.name.view());
            const std::size_t leer = kurz.find_last_of(' ');
            // Keeps the end of the temporary name from its last blank on, so a number placed there
            // survives the rename. A name ending in " 2.tif" gives " 2.tif"; without a blank just
            // ".tif" is added.
            const std::string nummer = leer == std::string::npos ? std::string(".tif") : kurz.substr(leer);
            const std::u16string u = pv::text::Utf8ToUtf16(ganz + nummer);
            // HFSUniStr255 holds 255 UTF-16 units. A longer name would run over the array, so the
            // short name stays.
            if (u.size() <= 255) {
                HFSUniStr255 lang{};
                lang.length = UInt16(u.size());
                std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(lang.unicode));
                FSSpec umbenannt = temp;
                if (PrvRenameUnicode(umbenannt, lang, 0) == noErr) temp = umbenannt;
            }
        }
    }
    // Taken after the rename, since the path must name the file as it is now called.
    const std::string path = PathOf(temp);
    // The watch starts before the editor does, so that no save of the
    // editor's is missed.
    pv::shell::WatchEditedFile(bild, temp, pv::shell::FileModificationDate(temp));
    err = pv::shell::StartEditor(editor, path);
    // With no editor running nobody will save the file, so both the watch and the temporary file
    // are taken back.
    if (err != noErr) {
        pv::shell::StopWatching(bild);
        PrvDeleteFile(temp);
    }
    return err;
}

}  // namespace

namespace pv::shell {

// Takes a web address, a mail address or a file path. "mailto:" has its own test because such an
// address has no "://"; everything else is treated as a path and turned into a file URI.
OSErr OpenOnDesktop(const std::string& target) {
    if (Opener()) return Opener()(std::string(), target);
    if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
        return PrvLaunchURL(nullptr, target.data(), SInt32(target.size()));
    return pv::bridges::OpenWithDesktop(pv::bridges::FileURIOfPath(target));
}

OSErr StartProgram(const std::string& program, const std::vector<std::string>& args) {
    if (Opener()) {
        std::string rest;
        // args[0] is the program's own name and is left out; {"prog", "a", "b"} reaches the opener
        // as "a b".
        for (std::size_t i = 1; i < args.size(); ++i) rest += (i > 1 ? " " : "") + args[i];
        return Opener()(program, rest);
    }
    pv::bridges::SpawnOptions options;
    options.quiet = true;
    return pv::bridges::SpawnProgram(program, args, options);
}

// A null `editor` means the desktop's program for the file. An editor that was given but has no
// path is an error, so that the file does not open in some other program unnoticed.
OSErr StartEditor(const FSSpec* editor, const std::string& file) {
    std::string program;
    if (editor) {
        program = PathOf(*editor);
        if (program.empty()) return fnfErr;
    }
    if (Opener()) return Opener()(program, file);
    if (program.empty()) return pv::bridges::OpenWithDesktop(pv::bridges::FileURIOfPath(file));
    // The editor gets the file as its one argument; no shell is involved.
    pv::bridges::SpawnOptions options;
    options.quiet = true;
    return pv::bridges::SpawnProgram(program, {program, file}, options);
}

// Writes the current settings as an environment file: a header with the tag and the record size,
// then the record's image. An empty name brings up the name dialog; a given one is used without
// asking. False covers cancelling, a bad name, a missing folder and a failed write.
bool SaveEnvironment(const Str255& given) {
    Str255 name = given;
    if (name.empty() && !AskEnvironmentName(name)) return false;
    if (!ValidEnvironmentName(name)) {
        Systemalrtausfuehren(bdNamErr, name, 0);
        return false;
    }
    // Set before the image is made, so the stored record carries its own environment's name and
    // the rebuilt menu can check the new item.
    P().Editactiveenvironment = name;
    FSSpec folder;
    if (!EnvironmentFolder(folder)) return false;
    FSSpec file;
    FSMakeFSSpec(folder.vRefNum, folder.parID, name, &file);
    // The new file replaces an old one of the name only once it is whole.
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(file, kAnyType, kAnyType, ref, false, 0)) {
        Updateenvironmentmenu();
        return false;
    }
    UInt8 header[kEnvironmentHeaderSize] = {4, 'i', '3', '8', '6'};
    const UInt32 size = UInt32(kParameterrecImageSize);
    // The size goes in low byte first from offset 10, right behind the tag: 1000 is stored as E8
    // 03 00 00. LoadEnvironment reads it the same way, so both loops must change together.
    for (int i = 0; i < 4; ++i) header[kEnvironmentTagSize + i] = UInt8(size >> (8 * i));
    const std::vector<UInt8> image = pv::prefs::WriteParameterrecImage(P());
    const bool ok = Blockschreiben(ref, kEnvironmentHeaderSize, header, 0) &&
                    Blockschreiben(ref, SInt32(image.size()), image.data(), 0);
    if (!ok) pv::io::AbandonFile(ref);
    else Dateischliessen(ref);
    Updateenvironmentmenu();
    return ok;
}

// Replaces the settings with those of a stored environment. The live record is touched only after
// the tag, the file length, the stored size and the image have passed, so each failure leaves the
// settings as they were. The menu is rebuilt on failure too, which drops an item whose file has
// gone.
bool LoadEnvironment(const Str255& name) {
    FSSpec folder;
    if (!EnvironmentFolder(folder)) return false;
    FSSpec file;
    SInt16 ref = 0;
    if (FSMakeFSSpec(folder.vRefNum, folder.parID, name, &file) != noErr && !Exists(file)) {
        Updateenvironmentmenu();
        return false;
    }
    if (FSpOpenDF(&file, fsRdPerm, &ref) != noErr) {
        Updateenvironmentmenu();
        return false;
    }
    SInt32 length = 0;
    std::vector<UInt8> bytes;
    const SInt32 expected = kEnvironmentHeaderSize + kParameterrecImageSize;
    OSErr err = GetEOF(ref, &length);
    if (err == noErr) {
        // Read at most one byte more than a whole file has, to see that
        // nothing follows the record.
        bytes.assign(std::size_t(std::clamp<SInt32>(length, 0, expected + 1)), 0);
        SInt32 count = SInt32(bytes.size());
        if (count > 0) err = FSRead(ref, &count, bytes.data());
        // Reaching the end is no failure here: `count` tells how much was read, and the length
        // test below judges it.
        if (err == eofErr) err = noErr;
        bytes.resize(std::size_t(std::max<SInt32>(count, 0)));
    }
    FSClose(ref);
    // Without the tag the file is no environment: ignored, nothing changes.
    if (err != noErr || !HasTag(bytes.data(), bytes.size())) {
        Updateenvironmentmenu();
        return false;
    }
    UInt32 stored = 0;
    if (bytes.size() >= std::size_t(kEnvironmentHeaderSize))
        for (int i = 0; i < 4; ++i) stored |= UInt32(bytes[std::size_t(kEnvironmentTagSize + i)]) << (8 * i);
    // The image is read into a copy, because a read that fails halfway must not leave a mixture in
    // the live record.
    Parameterrec loaded = P();
    // The length test stands first and && stops at it, so the span is not built over a short
    // buffer. A tagged file of 12 bytes has no size field; `stored` stays 0 and the file is
    // reported as damaged.
    const bool whole = bytes.size() == std::size_t(expected) && stored == UInt32(kParameterrecImageSize) &&
                       pv::prefs::ReadParameterrecImage(
                           std::span<const UInt8>(bytes.data() + kEnvironmentHeaderSize, std::size_t(kParameterrecImageSize)),
                           loaded);
    if (!whole) {
        // A damaged file or one of another record layout: the settings stay.
        ALRTOK(kEnvironmentDamagedMessage, name, Str255(), 0);
        Updateenvironmentmenu();
        return false;
    }
    P() = loaded;
    // The record brings the name it was saved under. The file may have been renamed since, so the
    // name chosen in the menu is put in its place.
    P().Editactiveenvironment = name;
    Updateenvironmentmenu();
    return true;
}

namespace detail {
void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }
}  // namespace detail

}  // namespace pv::shell

void Pvopenwebbrowserwithurl(const Str255& url) {
    const std::string text = url.str();
    const OSErr err = pv::shell::OpenOnDesktop(text);
    if (err != noErr) Systemalrtausfuehren(err, url, 0);
}

// The help documents ship inside the program as HTML ('TEXT' 31730 to
// 31733). Opening one first writes each document that is missing or out of
// date into the user's Documentation support folder, where the desktop's
// web browser opens it (the documents link to each other there).
constexpr const char* kHilfemarke = "<!-- Pixvane help document:";

// Brings the help pages in `ordner` up to date. A page is compared after conversion to UTF-8 and
// line feeds, the form in which it is written, so an unchanged one is not written again. A missing
// or empty file counts as empty text and is written.
void Hilfedokumenteinstallieren(const FSSpec& ordner) {
    static constexpr std::pair<SInt16, const char*> kDokumente[] = {
        {31730, "Manual.html"}, {31731, "Workshops.html"}, {31732, "Shortcuts.html"}, {31733, "Troubleshooting.html"}};
    std::string pfad;
    if (pv::files::DirIDToPath(ordner.parID, pfad) != noErr) return;
    for (const auto& [id, name] : kDokumente) {
        Handle text = GetResource(FourCC("TEXT"), id);
        if (!text || !*text) continue;
        std::string html = pv::text::MacRomanToUtf8(std::string_view(*text, std::size_t(GetHandleSize(text))));
        // The text has been copied into `html` by now; the handle must not be used after this
        // line.
        ReleaseResource(text);
        for (char& c : html)
            if (c == '\r') c = '\n';
        const std::string datei = pfad + "/" + name;
        std::string vorhanden;
        if (std::ifstream ein{datei, std::ios::binary}) vorhanden.assign(std::istreambuf_iterator<char>(ein), {});
        // A page of the user's own (without the program's mark) stays.
        if (vorhanden == html || (!vorhanden.empty() && vorhanden.find(kHilfemarke) == std::string::npos)) continue;
        // Written beside and then renamed: a reader never sees half a page.
        const std::string neu = datei + ".new";
        {
            std::ofstream aus(neu, std::ios::binary | std::ios::trunc);
            aus << html;
            // If writing failed by this point the rename is skipped and the page already in place
            // stays.
            if (!aus) continue;
        }
        std::rename(neu.c_str(), datei.c_str());
    }
}

// Refreshes the user's pages before searching, since that folder is looked at first. Then come the
// shared folder, the localised resources and the English ones; a folder that was not found is
// passed as null and skipped.
void Openmanual(const Str255& name) {
    FSSpec user, shared;
    const bool haveUser = DocumentationFolder(kSupportUserDomain, user);
    if (haveUser) Hilfedokumenteinstallieren(user);
    const bool haveShared = DocumentationFolder(kSupportLocalDomain, shared);
    FSSpec localised, english;
    const bool haveLocalised = ResourcesFolder(LocalisedFolderName(), localised) == noErr;
    const bool haveEnglish = ResourcesFolder(Str255(kEnglishFolder), english) == noErr;
    OpenFirstFound({{haveUser ? &user : nullptr, name},
                    {haveShared ? &shared : nullptr, name},
                    {haveLocalised ? &localised : nullptr, name},
                    {haveEnglish ? &english : nullptr, name}});
}

// Runs a help command by its position in the help menu. Both help menus end up here, so a change
// of position concerns both. Numbers without a case, such as 8 or 11, do nothing.
void Helpmenueauswerten(SInt32 item) {
    const bool french = G_Language == kFrench;
    switch (item) {
        case 1: Openmanual(Str255("Manual.html")); break;
        case 2:
            if (french) Hilfedokumentoeffnen(1187, 1188);
            else Openmanual(Str255("Workshops.html"));
            break;
        case 3:
            // The additional documentation is written in French only; the
            // menu hides the item in other languages, and a choice that
            // still arrives (the system Help menu, a script) says so.
            if (french) Hilfedokumentoeffnen(1189, 1190);
            else ALRTOK(kNoAdditionalDocumentationMessage, Str255(), Str255(), 0);
            break;
        case 4: WebPage(1175); break;
        case 5: Openmanual(Str255("Shortcuts.html")); break;
        case 6: Openmanual(Str255("Troubleshooting.html")); break;
        case 7: WebPage(1170); break;
        case 9: WebPage(835); break;
        case 10: {
            Str255 url;
            Stringholen(1127, url);
            // Without a report address the user gets a message first and then the page of item 9
            // in its place.
            if (url.empty()) {
                ALRTOK(kNoReportAddressMessage, Str255(), Str255(), 0);
                WebPage(835);
            } else {
                Pvopenwebbrowserwithurl(url);
            }
            break;
        }
        case 12: WebPage(834); break;
        case 14: P().Displayshowtooltips = P().Displayshowtooltips == 0 ? 1 : 0; break;
        case 16: VersionCheckOnRequest(); break;
        default: break;
    }
}

// Rebuilds the list of environments above the menu's three fixed commands. The last two work on
// the active environment, so they start disabled and are enabled only when its file is found in
// the folder.
void Updateenvironmentmenu() {
    MenuRef menu = GetMenuHandle(kEnvironmentMenu);
    if (!menu) return;
    while (CountMenuItems(menu) > 3) DeleteMenuItem(menu, 1);
    SInt16 n = SInt16(CountMenuItems(menu));
    Prvenabledisablemenu(menu, n, false);
    Prvenabledisablemenu(menu, SInt16(n - 1), false);
    FSSpec folder;
    if (EnvironmentFolder(folder)) {
        for (SInt16 index = 1;; ++index) {
            Str255 name;
            CInfoPBRec pb;
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = folder.vRefNum;
            pb.hFileInfo.ioDirID = folder.parID;
            pb.hFileInfo.ioFDirIndex = index;
            // An index past the last entry ends the loop this way; the same exit serves for a real
            // error, and the items found so far stay.
            if (PBGetCatInfoSync(&pb) != noErr) break;
            if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
            const UInt16 flags = pb.hFileInfo.ioFlFndrInfo.fdFlags;
            if ((flags & kIsAlias) || (flags & kIsInvisible) || (name.length() > 0 && name[1] == '.')) continue;
            FSSpec file;
            if (FSMakeFSSpec(folder.vRefNum, folder.parID, name, &file) != noErr) break;
            SInt16 ref = 0;
            if (FSpOpenDF(&file, fsRdPerm, &ref) != noErr) break;
            UInt8 head[kEnvironmentTagSize] = {};
            SInt32 count = kEnvironmentTagSize;
            const OSErr read = FSRead(ref, &count, head);
            if (FSClose(ref) != noErr) break;
            if ((read != noErr && read != eofErr) || !HasTag(head, std::size_t(std::max<SInt32>(count, 0)))) continue;
            // Names are set literally: menu metacharacters take no effect.
            InsertMenuItemText(menu, name, 0);
            if (name == Str255(P().Editactiveenvironment)) {
                Prvcheckmenu(menu, 1, true);
                // Counted anew because the insertion has moved the fixed commands down by one.
                n = SInt16(CountMenuItems(menu));
                Prvenabledisablemenu(menu, n, true);
                Prvenabledisablemenu(menu, SInt16(n - 1), true);
            }
        }
    }
    // The separator goes between the environments and the commands: with two environments n is 5,
    // the line follows item 2, and the commands become items 4 to 6. The next rebuild deletes it
    // together with the environments, as it lies above the last three items.
    n = SInt16(CountMenuItems(menu));
    if (n > 3) InsertMenuItem(menu, Str255("-"), MenuItemIndex(n - 3));
}

void Apfelmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    if (item == 1) Information();
}

void Einstellungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    if (item == 1) {
        Standardeinstellungen();
    } else if (item == 2) {
        // Showallmenuitems decides which items the menus hold, so a change in the dialog needs the
        // whole bar built again. The old value must be taken before the dialog runs.
        const UInt8 before = P().Showallmenuitems;
        Voreinstellungen(-1, 0);
        if (P().Showallmenuitems != before) {
            ClearMenuBar();
            Menueaufbauen(false);
            MenuebalkenAktivieren();
        }
    }
}

void Hilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) { Helpmenueauswerten(item); }

void Systemhilfemenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    Helpmenueauswerten(item - kSystemHelpOffset);
}

// The menu has fixed items first, then scripts from item 7 up to G_actionmenuoffset, then image
// actions. With an offset of 12, items 7 to 12 are scripts 0 to 5 and item 13 is action 0.
void Scriptmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers) {
    if (item == 1 || item == 2) {
        FSSpec folder;
        // Items 1 and 2 give the support domains 0 and 1.
        if (Supportordnerda(item - 1, folder, kSupportScripts, false))
            OpenItemOnDesktop(folder);
        else
            Systemalrtausfuehren(dirNFErr, Str255("Scripts"), 0);  // no such folder to show
        return;
    }
    if (item == 4 || item == 5) {
        Accessiphotolib(item == 5);
        return;
    }
    if (G_actionmenuoffset > 0 && item > G_actionmenuoffset) {
        // Actions need an image window in front; without one the choice does nothing.
        if (k.istbild && k.bild) Dobildaktionausfuehren(k.bild, item - G_actionmenuoffset - 1, true);
        return;
    }
    if (item >= 7 && item <= G_actionmenuoffset) {
        FSSpec file;
        OSType type = 0;
        if (Scripteintragholen(item - 7, file, type))
            RunScript(file, (UInt16(modifiers) & kScriptsHelpCommandsOptionKeyBit) != 0, type);
        else {
            // The script's file went away since the menu was built.
            Str255 name;
            if (MenuRef menu = GetMenuHandle(157)) GetMenuItemText(menu, MenuItemIndex(item), name);
            Systemalrtausfuehren(fnfErr, name, 0);
        }
    }
}

void Umgebungenmenuebehandlung(Menuekontext&, SInt16 item, SInt16) {
    // The fixed commands are counted from the end because the number of environments above them
    // varies. With n at 6, item 4 saves under a new name, 5 saves over the active environment and
    // 6 deletes it.
    const SInt16 n = EnvironmentItems();
    if (item == n - 2) {
        pv::shell::SaveEnvironment(Str255());
    } else if (item == n - 1) {
        pv::shell::SaveEnvironment(Str255(P().Editactiveenvironment));
    } else if (item == n) {
        DeleteEnvironment();
    } else {
        Str255 name;
        GetMenuItemText(GetMenuHandle(kEnvironmentMenu), MenuItemIndex(item), name);
        pv::shell::LoadEnvironment(name);
    }
}

// Opens the front image in the editor chosen from the menu. The item's reference constant is an
// index into the table of editor aliases, so the item's position does not matter.
void Externeeditorenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    if (!k.istbild || !k.bild) return;
    UInt32 reference = 0;
    if (GetMenuItemRefCon(G_externalhdl, MenuItemIndex(item), &reference) != noErr) return;
    FSSpec editor;
    // Stays null when the index is out of range or its slot is empty; StartEditorFor then uses the
    // desktop's program for the file.
    const FSSpec* chosen = nullptr;
    if (G_folderptr && reference < UInt32(kExternalEditorCount) && G_folderptr->Externaleditor[reference]) {
        const OSErr err = pv::aliases::ResolveAliasHandle(G_folderptr->Externaleditor[reference], editor);
        if (err != noErr) {
            Systemalrtausfuehren(err, Str255(), 0);
            return;
        }
        chosen = &editor;
    }
    const OSErr err = StartEditorFor(k.bild, chosen);
    if (err != noErr) Systemalrtausfuehren(err, chosen ? Str255(chosen->name) : Str255(), 0);
}
