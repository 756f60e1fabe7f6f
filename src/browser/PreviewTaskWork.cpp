// What the browser's tasks do per file, and how a window fills, starts and
// stops them: the preview tasks (thumbnails into the cache file or the
// file's own preview) and the big-preview task.
#include "browser/BrowserIdle.h"
#include "browser/PreviewTasks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "bridges/Resampling.h"
#include "browser/FileCommands.h"
#include "browser/PreviewStore.h"
#include "browser/StoredPreviews.h"
#include "fileio/EncodedInput.h"
#include "fileio/FileIO.h"
#include "fileio/PreviewsAndIcons.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/Aliases.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "metadata/FileMetadataReaders.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "windows/CloseImage.h"

namespace {

// Supplies the work the browser's preview tasks do per file, together with the main-thread calls
// that start and stop those tasks. Startpreviewthreads copies the settings into Vorschauvorgaben,
// spreads the files over eight records and starts a task for each record that holds items. On the
// task, TaskworkMakePreview attaches its results to the item, and TaskworkFreeItem later disposes
// whatever nobody took. The big preview has one record per window: Preparebigpreviewthread must
// have made it before Askforpreviewcreation can queue a file, and Killbigpreviewthread detaches
// it, waits, and then frees or parks it.
constexpr SInt32 kSystemvorschauseite = 512;
constexpr SInt32 kPreviewmodus = 4;         // open mode of a browser preview task
constexpr SInt32 kPlatzminimum = 1048576;  // a task stops below 1 MiB free
constexpr SInt16 kIconid = -16455;

// A task's whole run: inside a copy of the settings as they were when its
// record was filled, with alerts, progress and decoded copies of encoded
// inputs kept to itself (a task shows nothing; what it decoded is removed).
pv::browser::Taskrahmen TaskworkFrame() {
    // The settings are copied here, when the frame is built, and not when the task gets to run.
    // The shared pointer keeps that one copy alive for as long as some copy of the returned
    // function exists.
    auto einstellungen = std::make_shared<Parameterrec>(pv::prefs::Settings());
    return [einstellungen](const std::function<void()>& arbeit) {
        pv::prefs::SettingsSnapshot snapshot(*einstellungen);
        pv::alerts::KeptDeliveries kept;
        pv::progress::WorkerNotes notes;
        std::vector<std::string> copies;
        {
            // The inner block ends these three scopes before the decoded copies are deleted below,
            // so the list is complete and no longer in use by then.
            pv::alerts::ScopedKeptDeliveries keep(kept);
            pv::progress::ScopedWorkerProgress progress(notes);
            pv::encoded::ScopedDecodedCopies decoded(copies);
            arbeit();
        }
        std::error_code ec;
        // The error_code form does not throw on a failed removal, so one stubborn file does not
        // keep the rest from being removed.
        for (const std::string& path : copies) std::filesystem::remove(path, ec);
    };
}

// Frees only what is still attached. The idle step sets a field to nil when it takes the buffer,
// which is what keeps a buffer from being disposed twice.
void TaskworkFreeItem(Previewthreaditem* item) {
    if (!item) return;
    PrvDisposeGWorld(&item->Vorschaubild);
    PrvDisposeGWorld(&item->Maskenbild);
    PrvDisposeGWorld(&item->Systemvorschau);
    if (item->Iconfamilie) DisposeHandle(item->Iconfamilie);
    delete item;
}

// The size a system preview is reduced to: 512 on the longer side.
void TaskworkReducedSize(SInt32 width, SInt32 height, SInt32& w, SInt32& h) {
    // 6000 x 4000 has ratio 1.5 and becomes 512 x 341; 4000 x 6000 becomes 341 x 512. The lower
    // bound of 1 matters for extreme strips: 6000 x 4 would round to a height of 0.
    const double ratio = double(width) / double(height);
    if (ratio >= 1.0) {
        w = kSystemvorschauseite;
        h = std::max<SInt32>(1, SInt32(std::lround(kSystemvorschauseite / ratio)));
    } else {
        w = std::max<SInt32>(1, SInt32(std::lround(ratio * kSystemvorschauseite)));
        h = kSystemvorschauseite;
    }
}

// Takes one of three ways: a system preview for the cache, a rebuilt EXIF preview inside a JPEG,
// or a picture and icon family left on the item for writing. A file that yields nothing still
// returns weiter, so one bad file does not stop the task; only lack of space does.
pv::browser::Vorschauergebnis TaskworkMakePreview(Previewthreaditem& item, const pv::browser::Vorschauvorgaben& v) {
    const auto& p = pv::prefs::Settings();
    // The 300 is never compared: the test below looks at the ppi only when Ppivorschau is set, and
    // then testwert has been replaced. 72 stands in when GetFileFormatInfo sets no other value.
    SInt32 testwert = 300;
    if (v.Ppivorschau) {
        Str255 beschreibung;
        SInt32 ppi = 72;
        GetFileFormatInfo(item.Spec, beschreibung, ppi, nullptr);
        testwert = ppi;
    }
    FInfo info{};
    if (FSpGetFInfo(&item.Spec, &info) != noErr) return pv::browser::Vorschauergebnis::weiter;
    // Kind 2 goes to the cache whatever the file, kind 1 only on a locked volume, and a locked
    // file in any case. With a ppi limit of 150, a 72 ppi file also goes to the cache, while a 300
    // ppi file does not on that ground.
    const bool system = v.Vorschauart == 2 || (v.Vorschauart == 1 && v.Volumegesperrt) ||
                        (v.Ppivorschau && v.Ppiwert >= testwert) || item.Gesperrt;
    if (system) {
        GWorldPtr bild = nullptr;
        if (Createsystempreview(v.Cachevorhanden, item.Spec, bild, kPreviewmodus)) {
            item.Systemvorschau = bild;
            item.Systemvorschaufertig = 1;
        }
        return pv::browser::Vorschauergebnis::weiter;
    }
    // Reached on a locked volume when no rule above chose the cache, for instance with kind 0. The
    // ways below are meant for the file itself, so there is nothing to do.
    if (v.Volumegesperrt) return pv::browser::Vorschauergebnis::weiter;
    // Tested after the cache branch, so it holds back only previews meant for the file's own
    // volume. The result ends the whole task, not just this file.
    if (!PrvHasFreeSpaceFor(item.Spec, kPlatzminimum)) return pv::browser::Vorschauergebnis::platzmangel;
    Str255 endung;
    Endunguppercaseholen(Str255(item.Spec.name), endung);
    // Every JPEG extension gets its EXIF preview rebuilt, not only ".jpg".
    const std::string art = endung.str();
    if (v.Exifvorschau && (art == "JPG" || art == "JPEG" || art == "JPE")) {
        Dorecreateexifpreview(item.Spec);
        SInt32 daten = 0, resourcen = 0;
        // The lengths are read again because rebuilding the preview can change the file.
        // Groessenneu is set only when that reading worked; otherwise the item reports no new
        // sizes.
        if (Getfilesizes(item.Spec, daten, resourcen) == noErr) {
            item.Datengroesse = UInt64(daten);
            item.Resourcegroesse = UInt64(resourcen);
            item.Groessenneu = 1;
        }
        return pv::browser::Vorschauergebnis::weiter;
    }
    if (Bildgworldholen(item.Spec, false, kPreviewmodus, item.Vorschaubild, item.Maskenbild, item.Vorschaurect,
                        item.Hatpnot != 0, item.Haticon != 0)) {
        // The mask is inverted just for building the icon family and inverted back afterwards, so
        // the item carries the mask as it was loaded. Both calls must stay paired.
        if (item.Maskenbild) Invertgworld(item.Maskenbild);
        {
            // Keeps the pixels locked while the icon family is made from them; the block releases
            // the lock before the mask is turned back.
            pv::bridges::GWorldLock sperre(item.Vorschaubild);
            item.Iconfamilie = PrvMakeIconFamily(item.Vorschaubild, item.Maskenbild, p.Saveiconwithblackborder != 0,
                                                 p.Saveignoretransparenyforicon != 0, nullptr);
        }
        if (item.Maskenbild) Invertgworld(item.Maskenbild);
    }
    return pv::browser::Vorschauergebnis::weiter;
}

// The custom icon and preview resources the file has already.
void TaskworkLookAtResources(const Browserdateirec& e, Previewthreaditem& item) {
    // The quick check opens nothing: a resource fork of any length counts as having both an icon
    // and a pnot resource.
    if (pv::prefs::Settings().Browserquickpreviewcheck) {
        const bool da = e.Ressourcengroesse > 0;
        item.Haticon = da;
        item.Hatpnot = da;
        return;
    }
    // Without a resource fork there is nothing to look at: most files on
    // Linux are opened no second time on the main thread.
    if (e.Ressourcengroesse == 0) return;
    // Opening a resource file makes it the current one, so the previous one is remembered and put
    // back at the end. With loading switched off, Get1Resource only tells whether a resource
    // exists and reads no data.
    const ResFileRefNum vorher = CurResFile();
    SetResLoad(false);
    const ResFileRefNum ref = FSpOpenResFile(&item.Spec, fsRdPerm);
    if (ref != -1) {
        // Get1Resource searches the current file alone, so an icon in another open resource file
        // is not mistaken for this file's own.
        item.Haticon = Get1Resource(FourCC("icns"), kIconid) || Get1Resource(FourCC("icl8"), kIconid);
        item.Hatpnot = Get1Resource(FourCC("pnot"), 0) != nullptr;
        SetResLoad(true);
        CloseResFile(ref);
    }
    // Also covers the path where the file could not be opened; loading left off would affect every
    // later resource call.
    SetResLoad(true);
    UseResFile(vorher);
}

bool TaskworkSkippedType(OSType t) {
    for (OSType s : {FourCC("ZSYS"), FourCC("FNDR"), FourCC("BTFL"), FourCC("DTFL"), FourCC("dtpl")})
        if (t == s) return true;
    return false;
}

// The big-preview task's loader; nil means the file could not be examined or loaded. The limits
// are raised to at least 1 because the record's own limits start at 0. The image is given back
// through TaskworkFreeBig.
Bildrec* TaskworkLoadBig(const FSSpec& file, SInt32 maxWidth, SInt32 maxHeight) {
    FInfo info{};
    if (FSpGetFInfo(&file, &info) != noErr) return nullptr;
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, file, false, kPreviewmodus, false, true, std::max<SInt32>(1, maxWidth),
                   std::max<SInt32>(1, maxHeight), false, nullptr, nullptr))
        return nullptr;
    return bild;
}

void TaskworkFreeBig(Bildrec* bild) { Fensterinhaltloeschen(bild); }

}  // namespace

// On success the caller owns image, which is at most 512 on either side. On failure image is nil
// and nothing is left to dispose.
bool Createsystempreview(bool cacheExists, const FSSpec& file, GWorldPtr& image, SInt32 mode) {
    image = nullptr;
    if (!cacheExists) return false;
    GWorldPtr quelle = Bildpreviewholen(file, mode, kSystemvorschauseite);
    if (!quelle) return false;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    // A picture that fits is handed on as it is, without a copy, and is never enlarged: 400 x 300
    // stays 400 x 300.
    if (breite <= kSystemvorschauseite && hoehe <= kSystemvorschauseite) {
        image = quelle;
        return true;
    }
    SInt32 w = 0, h = 0;
    TaskworkReducedSize(breite, hoehe, w, h);
    GWorldPtr ziel = nullptr;
    if (PrvNewGWorld(&ziel, w, h, 32, nullptr) != 0 || !ziel) {
        PrvDisposeGWorld(&quelle);
        return false;
    }
    // Room for a picture already at the target width but still at the source height, four bytes a
    // pixel: 6000 x 4000 reduced to 512 x 341 needs 512 * 4 * 4000 = 8192000 bytes.
    std::vector<UInt8> arbeit(std::size_t(w) * 4 * std::size_t(hoehe));
    SInt32 status = 0;
    {
        // Both worlds are locked before their base addresses are taken, and unlocked at the end of
        // the block, before either can be disposed.
        pv::bridges::GWorldLock a(quelle), b(ziel);
        status = PrvResampleImage(PrvGetBaseAddr(quelle), arbeit.data(), PrvGetBaseAddr(ziel), breite, hoehe,
                                  PrvGetRowBytes(quelle), w, h, w * 4, PrvGetRowBytes(ziel), kResampleMitchell);
    }
    PrvDisposeGWorld(&quelle);
    if (status != 0) {
        PrvDisposeGWorld(&ziel);
        return false;
    }
    image = ziel;
    return true;
}

// With onlySelected the marked entries are queued whatever Vorschaufertig says and without the
// filters on type, size or existing previews. Otherwise only entries not looked at before are
// considered.
void Startpreviewthreads(Browserrec* browser, bool onlySelected) {
    if (!browser) return;
    const auto& p = pv::prefs::Settings();
    Browsertempmoeglich(browser, true);
    pv::browser::Vorschauvorgaben v;
    v.Vorschauart = p.Browseraddpreviewkind;
    v.Volumegesperrt = browser->Volumegesperrt;
    v.Cachevorhanden = Browsertempmoeglich(browser, false);
    v.Ppivorschau = p.Browsertemppreviewforppi != 0;
    v.Ppiwert = p.Browsertemppreviewppival;
    v.Exifvorschau = p.Browseraddexifpreviewforjpeg != 0;
    v.Schwarzerrand = p.Saveiconwithblackborder != 0;
    v.Transparenzignorieren = p.Saveignoretransparenyforicon != 0;
    v.Gespraechig = p.Miscverboseconsole != 0;
    for (Previewthreadrec*& r : browser->Previewtasks) {
        if (r) pv::browser::Previewrecordsparken(browser->Previewtasks);  // never overwrite running records
        r = pv::browser::Previewrecordneu(browser, v, TaskworkMakePreview, TaskworkFreeItem);
    }
    browser->Vorschauplatzmangel = false;
    // The entries of the browser's folder are looked at under one folder scan.
    std::optional<pv::files::FolderScan> scan;
    if (std::string folder; pv::files::DirIDToPath(browser->Ordnerid, folder) == noErr) scan.emplace(folder);
    SInt32 n = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (onlySelected) {
            if (!e->Markiert) continue;
        } else {
            if (e->Vorschaufertig) continue;
            // Set before the filters, so an entry they reject is not examined again at the next
            // call.
            e->Vorschaufertig = 1;
            const Str255 name(e->Dateiname);
            if (e->Aliasflag && !p.Browsercreatepreviewforalias) continue;
            if (Previewnichtgenerieren(e->Dateityp, name, e->Volumenummer, e->Elternordnerid)) continue;
            if (TaskworkSkippedType(e->Dateityp)) continue;
            // The sizes are 64-bit but the parameters are not: a fork of 3000000000 bytes is
            // passed as 2147483647 instead of wrapping to a negative number.
            if (Vorschauvorhanden(name, e->Volumenummer, e->Elternordnerid, e->Dateityp,
                                  SInt32(std::min<UInt64>(e->Datengroesse, INT32_MAX)),
                                  SInt32(std::min<UInt64>(e->Ressourcengroesse, INT32_MAX)), false))
                continue;
            if (e->Datengroesse == 0) continue;
            if (browser->Dcimvolume && p.Browsercreateonmemorycard) continue;
        }
        auto* item = new Previewthreaditem;
        item->Spec.vRefNum = e->Volumenummer;
        item->Spec.parID = e->Elternordnerid;
        item->Spec.name = e->Dateiname;
        item->Creator = e->Erzeuger;
        item->Dateityp = e->Dateityp;
        item->Gesperrt = e->Gesperrt ? 1 : 0;
        // For selected files and locked volumes both flags keep their 0, and TaskworkMakePreview
        // then passes false for icon and pnot.
        if (!onlySelected && !browser->Volumegesperrt) TaskworkLookAtResources(*e, *item);
        // Items go round the eight records in turn, so of nine files the first and the ninth share
        // a record. The item belongs to the record from here on, or is freed when that record is
        // full, and must not be used afterwards.
        pv::browser::Previewitemeinreihen(browser->Previewtasks, n, item);
    }
    scan.reset();
    SInt32 gestartet = 0;
    for (Previewthreadrec* r : browser->Previewtasks) {
        if (r->Anzahl.load() == 0) continue;
        // Built on the main thread before the start, so each task gets its own copy of the
        // settings and never reads the live ones.
        r->Rahmen = TaskworkFrame();
        if (pv::browser::Previewtaskstarten(r)) ++gestartet;
    }
    if (v.Gespraechig) {
        SInt32 anzahl = 0;
        for (Previewthreadrec* r : browser->Previewtasks) anzahl += r->Anzahl.load();
        Diagnosezeileausgeben("[PV] Added " + std::to_string(anzahl) + " files to preview creation thread.");
    }
    (void)gestartet;
}

// Frees nothing itself: a task may still be finishing its file, so the records are parked and
// Globalthreadidle frees them once their tasks have ended.
void Killthread(Browserrec* browser) {
    if (browser) pv::browser::Previewrecordsparken(browser->Previewtasks);
}

void Browserpreviewserzeugen(Browserrec* browser) {
    // Make previews for the selected files: file command 21, which hands
    // them to the window's tasks where they may make them and otherwise
    // makes them itself with its progress (folders included).
    if (!browser) return;
    Jpegsubmenu(browser, 21, 0, nullptr);
}

void Preparebigpreviewthread(Browserrec* browser) {
    if (!browser || browser->Bigpreviewthread) return;
    browser->Bigpreviewthread =
        pv::browser::Bigpreviewrecordneu(browser, TaskworkLoadBig, TaskworkFreeBig, TaskworkFrame());
    // The task may be running already, but its queue is still empty and the field is atomic, so
    // the switch is in place before the first file is loaded.
    browser->Bigpreviewthread->Zeige100prozent.store(browser->Zeige100prozent ? 1 : 0);
}

// False means the file was not queued, either because the window has no big-preview task or
// because its queue is full.
bool Askforpreviewcreation(Browserrec* browser, const FSSpec& file) {
    if (!browser || !browser->Bigpreviewthread) return false;
    return pv::browser::Bigpreviewanfordern(browser->Bigpreviewthread, file);
}

namespace pv::browser::detail {
// When set, Killbigpreviewthread calls this routine in place of Bigpreviewabwarten; it must return
// true only once the task has ended.
Bigpreviewwarten g_bigpreviewwarten = nullptr;
}

void Killbigpreviewthread(Browserrec* browser) {
    if (!browser || !browser->Bigpreviewthread) return;
    Bigpreviewthreadrec* record = browser->Bigpreviewthread;
    // Detached before the wait, so Askforpreviewcreation refuses files for this window from now
    // on.
    browser->Bigpreviewthread = nullptr;
    record->Stopanforderung.store(1);
    bool geendet = true;
    // The acquire load pairs with the task's last write, which clears Laeuft; after seeing 0 the
    // record can be freed. A record whose thread could not be made has 0 from the start and skips
    // the wait.
    if (record->Laeuft.load(std::memory_order_acquire))
        geendet = pv::browser::detail::g_bigpreviewwarten
                      ? pv::browser::detail::g_bigpreviewwarten(record->Laeuft)
                      : pv::browser::Bigpreviewabwarten(record->Laeuft);
    if (geendet) {
        pv::browser::Bigpreviewrecordfreigeben(record);
    } else {
        // The user stopped waiting: the record is freed once its task ends.
        pv::browser::Bigpreviewrecordparken(record);
    }
}

namespace pv::browser {

// Polls every 10 ms and puts up a dialog only after kBigpreviewwartezeit ticks, so a short wait
// shows nothing. The user can break off the wait through the dialog, but not the task.
bool Bigpreviewabwarten(const std::atomic<SInt32>& laeuft) {
    const UInt32 start = TickCount();
    Prozentdialogrec* dialog = nullptr;
    bool abgebrochen = false;
    while (laeuft.load(std::memory_order_acquire) && !abgebrochen) {
        // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10
        // it gives 16.
        if (!dialog && TickCount() - start > kBigpreviewwartezeit) {
            Str255 text;
            Stringholen(kBigpreviewwartetext, text);
            dialog = Infodialogzeichnen(0, text, Str255(), 0);
            Musterbalkenzeichnen(dialog);
        }
        if (dialog) {
            const EventRecord keines{};
            Musterkreiseln(dialog, abgebrochen, true, false, keines);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Infodialogloeschen(dialog);
    // The flag is read once more because the task may have ended just as the user cancelled; the
    // caller can then free the record at once.
    return !laeuft.load(std::memory_order_acquire);
}

}  // namespace pv::browser
