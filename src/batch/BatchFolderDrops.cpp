#include "batch/BatchFolderDrops.h"

#include <cstring>
#include <string>
#include <string_view>

#include "batch/BatchLists.h"
#include "records/BatchRecords.h"
#include "foundation/Prvgrafik.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "windows/DragHandlers.h"

namespace {

constexpr SInt16 kQuellbereich = 2;
constexpr SInt16 kZielbereich = 5;
constexpr Size kHfsflavorgroesse = 80;  // type, creator, Finder flags, FSSpec

// Whether the drag has been outside its sender window: a drag from another
// program never was inside one of ours.
bool Ausserhalbdessenders(UInt32 attribute) {
    return (attribute & kDragHasLeftSenderWindow) || !(attribute & kDragInsideSenderApplication);
}

void Hilitezeigen(DragRef drag, const Rect& r) { pv::ui::drag::ShowHiliteRect(drag, r); }

int Hexwert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a local file URL ("file:///a%20b", "file://localhost/a");
// false for anything else.
bool Urlpfad(std::string_view url, std::string& pfad) {
    constexpr std::string_view schema = "file://";
    if (url.size() < schema.size()) return false;
    for (std::size_t i = 0; i < schema.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != schema[i]) return false;
    url.remove_prefix(schema.size());
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    if (url.empty() || url[0] != '/') return false;
    pfad.clear();
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            pfad.push_back(url[i]);
            continue;
        }
        if (i + 2 >= url.size()) return false;
        const int hi = Hexwert(url[i + 1]), lo = Hexwert(url[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        pfad.push_back(char(hi << 4 | lo));
        i += 2;
    }
    while (pfad.size() > 1 && pfad.back() == '/') pfad.pop_back();
    return true;
}

// The folder a dropped item stands for: a folder itself, a file the folder
// that holds it. The item is given by its FSSpec (as the 'hfs '
// record has it) and whether the record marks it as a folder.
bool Ordnervon(const FSSpec& element, bool istordner, FSSpec& ordner) {
    if (istordner) {
        ordner = element;
        return ordner.name.length() > 0;
    }
    // The folder holding the file, found through its path so that folder
    // names of any length keep their identity.
    std::string pfad;
    if (pv::files::DirIDToPath(element.parID, pfad) != noErr) return false;
    return pv::files::PathToSpec(pfad, ordner) == noErr && ordner.name.length() > 0;
}

// The first item as an 'hfs ' record: type 'fold' with creator 'MACS' is a
// folder, anything else a file. Fields in the host's order, as the drags of
// this program attach them.
bool Hfselement(DragRef drag, DragItemRef item, FSSpec& ordner) {
    FlavorFlags flags = 0;
    Size groesse = 0;
    if (GetFlavorFlags(drag, item, FourCC("hfs "), &flags) != noErr) return false;
    if (GetFlavorDataSize(drag, item, FourCC("hfs "), &groesse) != noErr) return false;
    if (groesse < kHfsflavorgroesse) return false;
    UInt8 daten[kHfsflavorgroesse] = {};
    groesse = kHfsflavorgroesse;
    if (GetFlavorData(drag, item, FourCC("hfs "), daten, &groesse, 0) != noErr || groesse != kHfsflavorgroesse)
        return false;
    OSType typ = 0, erzeuger = 0;
    FSSpec element;
    std::memcpy(&typ, daten, 4);
    std::memcpy(&erzeuger, daten + 4, 4);
    std::memcpy(&element.vRefNum, daten + 10, 2);
    std::memcpy(&element.parID, daten + 12, 4);
    const UInt8 laenge = daten[16] > 63 ? 63 : daten[16];
    element.name = Str63(std::string(reinterpret_cast<const char*>(daten + 17), laenge));
    return Ordnervon(element, typ == FourCC("fold") && erzeuger == FourCC("MACS"), ordner);
}

// The first item as a file URL (a drop from another program).
bool Urlelement(DragRef drag, DragItemRef item, FSSpec& ordner) {
    Size groesse = 0;
    if (GetFlavorDataSize(drag, item, FourCC("furl"), &groesse) != noErr) return false;
    if (groesse <= 0 || groesse > 64 * 1024) return false;
    std::string url(static_cast<std::size_t>(groesse), '\0');
    if (GetFlavorData(drag, item, FourCC("furl"), url.data(), &groesse, 0) != noErr) return false;
    url.resize(static_cast<std::size_t>(groesse));
    std::string pfad;
    if (!Urlpfad(url, pfad)) return false;
    FSSpec element;
    if (pv::files::PathToSpec(pfad, element) != noErr) return false;
    FSRef ref;
    Boolean istordner = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(pfad.c_str()), &ref, &istordner) != noErr) return false;
    return Ordnervon(element, istordner, ordner);
}

}  // namespace

void Folddragroutineninstallieren(Mfrec* mf, WindowRef window, Mfrec* refcon) {
    if (!mf) return;
    pv::ui::drag::InstallHandlers(window, Foldertrackingroutine, Folderreceiveroutine, refcon,
                                  mf->Foldertrackinghandler, mf->Folderreceivehandler);
}

void Folderdragroutinenentfernen(Mfrec* mf, WindowRef window) {
    if (!mf) return;
    pv::ui::drag::RemoveHandlers(window, mf->Foldertrackinghandler, mf->Folderreceivehandler);
}

OSErr Foldertrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
    auto* mf = static_cast<Mfrec*>(refcon);
    DragAttributes attribute = 0;
    GetDragAttributes(drag, &attribute);
    L_dragattributes = attribute;
    if (!mf || !mf->Dialog) return noErr;
    Rect quelle{}, ziel{};
    RechteckHolen(mf->Dialog, kQuellbereich, &quelle);
    RechteckHolen(mf->Dialog, kZielbereich, &ziel);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(mf->Dialog);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    switch (message) {
    case kDragTrackingEnterWindow:
        mf->Folderdragangenommen = Istypeavailable(drag, FourCC("hfs ")) || Istypeavailable(drag, FourCC("furl"));
        mf->Quellhiliteaktiv = mf->Zielhiliteaktiv = 0;
        break;
    case kDragTrackingInWindow: {
        if (!mf->Folderdragangenommen || !Ausserhalbdessenders(attribute)) break;
        Point maus{};
        GetDragMouse(drag, &maus, nullptr);
        GlobalToLocal(&maus);
        if (PtInRect(maus, &quelle)) {
            if (mf->Quellhiliteaktiv) break;
            if (mf->Zielhiliteaktiv) {
                mf->Zielhiliteaktiv = 0;
                HideDragHilite(drag);
            }
            Hilitezeigen(drag, quelle);
            mf->Quellhiliteaktiv = 1;
        } else if (PtInRect(maus, &ziel)) {
            if (mf->Zielhiliteaktiv) break;
            if (mf->Quellhiliteaktiv) {
                mf->Quellhiliteaktiv = 0;
                HideDragHilite(drag);
            }
            Hilitezeigen(drag, ziel);
            mf->Zielhiliteaktiv = 1;
        } else if (mf->Quellhiliteaktiv || mf->Zielhiliteaktiv) {
            HideDragHilite(drag);
            mf->Quellhiliteaktiv = mf->Zielhiliteaktiv = 0;
        }
        break;
    }
    case kDragTrackingLeaveWindow:
        if ((mf->Quellhiliteaktiv || mf->Zielhiliteaktiv) && mf->Folderdragangenommen) HideDragHilite(drag);
        mf->Folderdragangenommen = 0;
        break;
    default: break;
    }
    (void)window;
    SetPort(alt);
    return noErr;
}

OSErr Folderreceiveroutine(WindowRef, void* refcon, DragRef drag) {
    auto* mf = static_cast<Mfrec*>(refcon);
    if (!mf) return noErr;
    UInt16 anzahl = 0;
    if (CountDragItems(drag, &anzahl) != noErr || anzahl < 1) return noErr;
    DragItemRef item = 0;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return noErr;
    FSSpec ordner;
    if (!Hfselement(drag, item, ordner) && !Urlelement(drag, item, ordner)) return noErr;
    if (mf->Dialog) SetPortDialogPort(mf->Dialog);
    Mffoldersetzen(mf, ordner, mf->Quellhiliteaktiv != 0);
    return noErr;
}
