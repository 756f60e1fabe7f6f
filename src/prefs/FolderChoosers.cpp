// The folder and application choosers and the folder path item.
#include "prefs/FolderChoosers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "bridges/PrvControls.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/UpperCalls.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Events.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kDialogOffenMeldung = 65;   // a file dialog is already open
constexpr SInt16 kOrdnerwahltitel = 677;     // "Choose a Folder"
constexpr SInt16 kOrdnernichtgefunden = 1057;
constexpr SInt16 kOptionenbreite = 480, kOptionenhoehe = 100;

// What the folder chooser's event procedure reads and writes.
struct Ordnerwahldaten {
    SInt16 listenoptionen = 0;
    SInt32 erstesitem = 0;     // item number before the first added item
    // Nil until the extra items are in place, and nil again when adding them fails or the chooser
    // ends; clicks are handled only while it is set.
    DialogRef dialog = nullptr;
};

// Returns the text after the last dot in upper case, empty when there is no dot: "photo.tar.gz"
// gives "GZ". Callers pass the last path component, since a dot in a folder's name would otherwise
// count. The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Grossendung(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string::npos) return {};
    std::string e = name.substr(punkt + 1);
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

// "/a/b.txt" gives "b.txt"; a path without a slash comes back whole, and one ending in a slash
// gives an empty name.
std::string Letztername(const std::string& pfad) {
    const std::size_t s = pfad.rfind('/');
    return s == std::string::npos ? pfad : pfad.substr(s + 1);
}

// While the dialog runs its own event loop, update events for the program's other windows arrive
// here. They are passed to the shell's handler, if one is set, so that those windows are redrawn;
// other events are ignored.
void Updateweitergeben(const NavCBRecPtr parms) {
    EventRecord* ev = parms->eventData.eventDataParms.event;
    if (!ev || ev->what != updateEvt) return;
    if (auto f = pv::services::Shell().DoUpdateEventAusfuehren) f(reinterpret_cast<WindowRef>(ev->message));
}

// Stores the setting of one radio pair after a click on either of its items.
void Paarschalten(Ordnerwahldaten& d, SInt16 relativ, SInt16 erstes, SInt32& einstellung) {
    // With erstesitem 10, a click on relative item 4 of the pair starting at 3 handles items 13
    // and 14, selects 14 and stores 1; a click on relative item 3 stores 0.
    Radiobuttons(d.dialog, SInt16(d.erstesitem + erstes), SInt16(d.erstesitem + erstes + 1),
                 SInt16(d.erstesitem + relativ));
    einstellung = relativ == erstes + 1 ? 1 : 0;
}

// The steps build on each other: customize reserves the space, start adds the radio buttons and
// shows the current settings, events handle the clicks, and terminate drops the dialog reference.
// `daten` points to a local variable of Pfadholen, which stays valid because the dialog is run and
// disposed before that function returns.
void Ordnerwahlereignis(NavEventCallbackMessage art, NavCBRecPtr parms, void* daten) {
    auto& d = *static_cast<Ordnerwahldaten*>(daten);
    switch (art) {
        case kNavCBCustomize:
            // Asks for 480 by 100 only while the rectangle has no width, so a size already given
            // is left alone.
            if (d.listenoptionen == 1 && parms->customRect.right <= parms->customRect.left) {
                parms->customRect.right = SInt16(parms->customRect.left + kOptionenbreite);
                parms->customRect.bottom = SInt16(parms->customRect.top + kOptionenhoehe);
            }
            break;
        case kNavCBStart: {
            if (d.listenoptionen != 1) break;
            d.dialog = GetDialogFromWindow(parms->window);
            Handle liste = GetResource(FourCC("DITL"), kDateilistenoptionen);
            DialogItemIndex erstes = -1;
            // If either step fails, the dialog reference is cleared and clicks are no longer
            // matched to settings; choosing a folder still works.
            if (!d.dialog || !liste || NavCustomControl(parms->context, kNavCtlAddControlList, liste) != noErr ||
                NavCustomControl(parms->context, kNavCtlGetFirstControlID, &erstes) != noErr) {
                d.dialog = nullptr;
                break;
            }
            // This is the number before the first added item: with 12, the forks pair is items 13
            // and 14 and the unit pair 15 and 16. A setting other than 0 selects the second button
            // of its pair.
            d.erstesitem = erstes;
            const Parameterrec& p = *G_origingParameterPtr;
            Radiobuttons(d.dialog, SInt16(erstes + 1), SInt16(erstes + 2),
                         SInt16(erstes + 1 + (p.Listwithbothforks != 0 ? 1 : 0)));
            Radiobuttons(d.dialog, SInt16(erstes + 3), SInt16(erstes + 4),
                         SInt16(erstes + 3 + (p.ListwithKBasunit != 0 ? 1 : 0)));
            break;
        }
        case kNavCBEvent: {
            EventRecord* ev = parms->eventData.eventDataParms.event;
            if (!ev) break;
            if (ev->what == mouseDown && d.listenoptionen == 1 && d.dialog) {
                // The event gives the mouse position in global coordinates but FindDialogItem
                // wants local ones. The port is switched to the dialog just for the conversion and
                // then put back.
                GrafPtr alt = nullptr;
                GetPort(&alt);
                SetPortDialogPort(d.dialog);
                Point wo = ev->where;
                GlobalToLocal(&wo);
                SetPort(alt);
                // FindDialogItem returns the item number less one. With erstesitem 12, a click on
                // item 14 returns 13, and 13 + 1 - 12 gives relative item 2. Clicks elsewhere give
                // values outside 1 to 4 and change nothing here.
                const SInt16 relativ = SInt16(FindDialogItem(d.dialog, wo) + 1 - d.erstesitem);
                Parameterrec& p = *G_origingParameterPtr;
                if (relativ == 1 || relativ == 2) Paarschalten(d, relativ, 1, p.Listwithbothforks);
                else if (relativ == 3 || relativ == 4) Paarschalten(d, relativ, 3, p.ListwithKBasunit);
            } else {
                Updateweitergeben(parms);
            }
            break;
        }
        case kNavCBTerminate:
            // After this the dialog's window must no longer be used, so a late event finds nil.
            d.dialog = nullptr;
            break;
        default:
            break;
    }
}

void Dateiwahlereignis(NavEventCallbackMessage art, NavCBRecPtr parms, void*) {
    if (art == kNavCBEvent) Updateweitergeben(parms);
}

// Needs G_origingParameterPtr to be set; the setting is read anew for each listed item.
bool Unsichtbarezeigen() { return G_origingParameterPtr->Openshowinvisiblefiles != 0; }

Boolean Applikationsfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    // True means the item is shown. Only the browser list is filtered, and an item without usable
    // information or path is let through rather than hidden.
    if (modus != kNavFilteringBrowserList) return true;
    const auto* i = static_cast<const NavFileOrFolderInfo*>(info);
    std::string pfad;
    if (!item || !i || pv::files::RefToPath(item->ref, pfad) != noErr) return true;
    // rfind with position 0 looks only at the first character, so this tests for a leading dot.
    // The "show invisible files" setting is left out here because Applikationzeigen applies it
    // itself.
    return pv::prefs::Applikationzeigen(pfad, i->isFolder, i->folderInfo.isPackage, i->fileInfo.finderInfo.fdType,
                                        i->visible && Letztername(pfad).rfind('.', 0) != 0);
}

// The filters of the text-like kinds: 'TEXT', '.fld' and '****' (the kind
// is the filter's own, see Dateiwahlzeigen).
Boolean Dateiartfilter(NavFilterItem* item, void* info, NavFilterModes modus, OSType art) {
    if (modus != kNavFilteringBrowserList) return true;
    const auto* i = static_cast<const NavFileOrFolderInfo*>(info);
    std::string pfad;
    if (!item || !i || pv::files::RefToPath(item->ref, pfad) != noErr) return true;
    // The setting is already mixed into the visibility here, unlike in Applikationsfilter, because
    // Dateiwahlzeigen rejects whatever is not visible and knows nothing of the setting.
    const bool sichtbar = (i->visible && Letztername(pfad).rfind('.', 0) != 0) || Unsichtbarezeigen();
    return pv::prefs::Dateiwahlzeigen(pfad, i->isFolder, sichtbar, i->fileInfo.finderInfo.fdType, art);
}
Boolean Textfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    return Dateiartfilter(item, info, modus, FourCC("TEXT"));
}
Boolean Fldfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    return Dateiartfilter(item, info, modus, FourCC(".fld"));
}
Boolean Binfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    return Dateiartfilter(item, info, modus, FourCC("****"));
}

Boolean Allesfilter(NavFilterItem* item, void* info, void*, NavFilterModes modus) {
    if (modus != kNavFilteringBrowserList) return true;
    const auto* i = static_cast<const NavFileOrFolderInfo*>(info);
    std::string pfad;
    if (!item || !i || pv::files::RefToPath(item->ref, pfad) != noErr) return true;
    // With the setting on, everything is shown; otherwise both the visible flag and a name without
    // a leading dot are needed.
    return Unsichtbarezeigen() || (i->visible && Letztername(pfad).rfind('.', 0) != 0);
}

// Joins title and prompt with ": "; if one is empty the other stands alone, and if both are empty
// the result is nil. The caller must release the string. The prompt index is capped at 32767 so
// that the conversion to 16 bits cannot wrap, and the text is cut to the 255 bytes a Pascal string
// holds.
CFStringRef Titelmachen(SInt32 promptIndex) {
    Str255 titel, frage;
    Stringholen(kOrdnerwahltitel, titel);
    // Without a prompt of the caller's the title is "Choose a Folder" alone
    // (the open dialog's title would name another task).
    if (promptIndex >= 1) Stringholen(SInt16(std::min<SInt32>(promptIndex, 32767)), frage);
    std::string text = titel.str();
    if (!frage.empty()) text += (text.empty() ? "" : ": ") + frage.str();
    return text.empty() ? nullptr : CFStringCreateWithPascalString(nullptr, Str255(text.substr(0, 255)),
                                                                   kCFStringEncodingMacRoman);
}

}  // namespace

namespace pv::prefs {

bool Dateiwahlzeigen(const std::string& path, bool folder, bool visible, OSType fileType, OSType kind) {
    // The order of the tests matters: invisibility beats everything, then folders and files of
    // type 'TEXT' pass for every kind, and only then does the extension decide. An untyped
    // "notes.csv" passes for 'TEXT' but not for '.fld' or '****'.
    if (!visible) return false;
    if (folder || fileType == FourCC("TEXT")) return true;
    const std::string e = Grossendung(Letztername(path));
    // Returns at once, so the ".fld" and text extensions below never apply to this kind.
    if (kind == FourCC("****")) return e == "BIN";
    if (e == "FLD") return true;
    // Files here carry no type: text files are known by their extension.
    return kind == FourCC("TEXT") && (e == "TXT" || e == "TEXT" || e == "CSV" || e == "TAB" || e == "TSV");
}

void Pfadzeilezeichnen(const std::string& pfad, const Rect& r) {
    if (pfad.empty()) return;
    CFStringRef text = CFStringCreateWithCString(nullptr, pfad.c_str(), kCFStringEncodingUTF8);
    if (!text) return;
    // Clipped to the box: the shortened text never runs past it.
    RgnHandle alt = NewRgn();
    // The port's clip region is kept and put back afterwards, since later drawing in the same port
    // would otherwise be cut to this box.
    GetClip(alt);
    ClipRect(&r);
    PrvDrawCFStringTruncated(text, &r, 0);
    SetClip(alt);
    DisposeRgn(alt);
    CFRelease(text);
}

bool Applikationzeigen(const std::string& path, bool folder, bool package, OSType fileType, bool visible) {
    const bool unsichtbarok = visible || Unsichtbarezeigen();
    const std::string name = Letztername(path);
    const std::string endung = Grossendung(name);
    // An application bundle shows, visible or not.
    if (folder && (package || endung == "APP")) return true;
    // Plain folders are shown so that the user can move through them to an application.
    if (folder) return unsichtbarok;
    if (!unsichtbarok) return false;
    if (fileType == FourCC("APPL") || endung == "APP" || endung == "DESKTOP") return true;
    struct stat st{};
    // For other files any one of the three execute bits is enough: a regular file with mode 0755
    // shows, one with 0644 does not. stat follows symbolic links, so a link is judged by its
    // target; a file that cannot be examined is not shown.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

}  // namespace pv::prefs

// The output parameters are written only on success, so a caller's old values survive a cancel.
bool Pfadholen(SInt16& volume, SInt32& dirID, Str255& name, SInt16 listOptions, SInt32 promptIndex) {
    // 1.
    if (G_filerequesteroffen) {
        ALRTOK(kDialogOffenMeldung, Str255(), Str255(), 0);
        return false;
    }
    // 2.
    Ordnerwahldaten daten;
    daten.listenoptionen = listOptions;
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.optionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
    CFStringRef titel = Titelmachen(promptIndex);
    options.windowTitle = titel;
    // 3.
    NavDialogRef dialog = nullptr;
    // The address of `daten` goes to the event procedure as its user data, so `daten` must outlive
    // the dialog.
    OSStatus status = NavCreateChooseFolderDialog(&options, NewNavEventUPP(Ordnerwahlereignis), nullptr, &daten, &dialog);
    // Released before the status test, so a failed creation does not leak the title.
    if (titel) CFRelease(titel);
    if (status != noErr || !dialog) return false;
    G_filerequesteroffen = true;
    status = NavDialogRun(dialog);
    // Reset straight after the run, whatever the result; otherwise every later chooser would end
    // in the alert.
    G_filerequesteroffen = false;
    // 4.
    bool gewaehlt = false;
    NavReplyRecord reply;
    if (status == noErr && NavDialogGetReply(dialog, &reply) == noErr) {
        if (reply.validRecord && !reply.selection.empty()) {
            const NavReplyItem& item = reply.selection.front();
            FSSpec ordner;
            bool da = false;
            // A reply may carry an FSSpec or just a file reference; the reference is turned into
            // an FSSpec by way of its path. With neither, the result counts as not chosen.
            if (item.hasSpec) {
                ordner = item.spec;
                da = true;
            } else if (item.hasRef) {
                std::string pfad;
                da = pv::files::RefToPath(item.ref, pfad) == noErr && pv::files::PathToSpec(pfad, ordner) == noErr;
            }
            SInt32 eigene = 0;
            // The id in the FSSpec is that of the parent, while callers expect the folder's own,
            // so it is looked up here.
            if (da && GetSpecRecDirID(ordner, eigene) == noErr) {
                // 5.
                volume = ordner.vRefNum;
                dirID = eigene;
                name = Str255(ConstStringPtr(ordner.name));
                gewaehlt = true;
            }
        }
        // The reply is disposed only when it was fetched, the dialog in every case once it has
        // run.
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return gewaehlt;
}

bool Pfadaliasholen(AliasHandle& alias) {
    SInt16 volume = 0;
    SInt32 ordner = 0, eltern = 0;
    Str255 name;
    // The cast keeps the 0 a number, so it cannot be taken for the nil pointer of the other
    // overload. The index -1 asks for no prompt.
    if (!Pfadholen(volume, ordner, name, SInt16(0), -1)) return false;
    // Pfadholen returns the folder's own id, but an FSSpec is made from the parent's id and the
    // folder's name, so the parent is looked up first.
    if (Getparentdirid(volume, ordner, eltern) != noErr) return false;
    FSSpec spec;
    if (FSMakeFSSpec(volume, eltern, name, &spec) != noErr) return false;
    AliasHandle neu = nullptr;
    if (Newaliasfuerordner(spec, neu) != noErr || !neu) return false;
    // Reached only once the new alias exists; every earlier return leaves the caller's alias as it
    // was.
    if (alias) DisposeHandle(alias);
    alias = neu;
    return true;
}

void Pfaduseritemausgeben(DialogRef dialog, SInt16 item, AliasHandle alias) {
    if (!dialog) return;
    // 1.
    SetPortDialogPort(dialog);
    const Rect r = Itemrechteck(dialog, item);
    // Erased before the nil test, so that removing an alias also removes the path drawn earlier.
    EraseRect(&r);
    // 2.
    if (!alias) return;
    // 3.
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    AliasHandle a = alias;
    if (Getdirid(a, volume, ordner, name) != noErr) {
        Str255 text;
        Stringholen(kOrdnernichtgefunden, text);
        // Text is drawn from its baseline, hence 12 below the top of the box.
        MoveTo(r.left, SInt16(r.top + 12));
        DrawString(text);
        return;
    }
    // 4.
    std::string pfad;
    // If the directory has no path, the box stays empty.
    if (pv::files::DirIDToPath(ordner, pfad) == noErr) pv::prefs::Pfadzeilezeichnen(pfad, r);
}

bool Applikationauswaehlen(StandardFileReply& reply, OSType type) {
    if (G_filerequesteroffen) {
        ALRTOK(kDialogOffenMeldung, Str255(), Str255(), 0);
        return false;
    }
    // 1.
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.optionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
    // Lets application bundles, which are folders on disk, be chosen as single items.
    options.optionFlags |= NavDialogOptionFlags(kNavSupportPackages);
    // A type without a filter of its own gets the one that looks only at visibility.
    NavObjectFilterUPP filter = Allesfilter;
    if (type == FourCC("APPL")) filter = Applikationsfilter;
    else if (type == FourCC("TEXT")) filter = Textfilter;
    else if (type == FourCC(".fld")) filter = Fldfilter;
    else if (type == FourCC("****")) filter = Binfilter;
    // 2.
    NavDialogRef dialog = nullptr;
    // No user data is passed: each filter function carries its own file kind.
    const OSStatus erstellt =
        NavCreateGetFileDialog(&options, nullptr, NewNavEventUPP(Dateiwahlereignis), nullptr, filter, nullptr, &dialog);
    if (erstellt != noErr || !dialog) return false;
    G_filerequesteroffen = true;
    const OSStatus status = NavDialogRun(dialog);
    G_filerequesteroffen = false;
    // 3.
    bool gewaehlt = false;
    NavReplyRecord antwort;
    if (status == noErr && NavDialogGetReply(dialog, &antwort) == noErr) {
        // Only an item with an FSSpec is accepted; otherwise `reply` is left unchanged and the
        // result is false.
        if (antwort.validRecord && !antwort.selection.empty() && antwort.selection.front().hasSpec) {
            reply.sfFile = antwort.selection.front().spec;
            reply.sfGood = true;
            gewaehlt = true;
        }
        NavDisposeReply(&antwort);
    }
    NavDialogDispose(dialog);
    return gewaehlt;
}
