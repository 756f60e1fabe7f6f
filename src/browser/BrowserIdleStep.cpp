// The browser's idle step: preview tasks started and collected, folder
// counts, entry details, automatic refresh and re-sort, and the big-preview
// task's images. Runs on the main thread only.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "browser/FolderTree.h"
#include "browser/GpsPositions.h"
#include "codecs/Iptc.h"
#include "browser/BigPreview.h"
#include "browser/BigPreviewSlot.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/InPlaceField.h"
#include "browser/BrowserToolbar.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserIdleDetails.h"
#include "browser/BrowserRefresh.h"
#include "browser/PreviewStore.h"
#include "browser/PreviewTasks.h"
#include "fileio/PreviewsAndIcons.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/TempFiles.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/BrowserRecords.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"
#include "windows/CloseImage.h"

namespace {

constexpr UInt32 kIdleSlice = 60;  // ticks for folder counts and details
// Ticks one pass may spend on storing what the preview tasks finished (all
// records together): the event loop never waits long for the next event.
constexpr UInt32 kCollectSlice = 2;

SInt32 g_idlestepCalls = 0;

bool IdlestepStillOpen(const Browserrec* browser) {
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (b == browser) return true;
    return false;
}

// Marks the cell of entry `index` for the next update of the window.
void IdlestepRedrawEntry(Browserrec* browser, SInt32 index) {
    if (!browser || !browser->Browserfenster || browser->Spalten <= 0) return;
    const SInt64 zeile = SInt64(index) / browser->Spalten - browser->Erstezeile;
    const SInt64 spalte = SInt64(index) % browser->Spalten;
    if (zeile < 0 || zeile > browser->Sichtbarezeilen) return;
    Rect bereich{};
    Itemrectholen(browser, bereich);
    const SInt64 top = bereich.top + zeile * browser->Zellenhoehe;
    const SInt64 left = bereich.left + spalte * browser->Zellenbreite;
    Rect zelle{SInt16(std::clamp<SInt64>(top, -32767, 32767)), SInt16(std::clamp<SInt64>(left, -32767, 32767)),
               SInt16(std::clamp<SInt64>(top + browser->Zellenhoehe, -32767, 32767)),
               SInt16(std::clamp<SInt64>(left + browser->Zellenbreite, -32767, 32767))};
    InvalWindowRect(browser->Browserfenster, &zelle);
}

bool IdlestepEntryIsFile(const Browserdateirec& e, const FSSpec& file) {
    return e.Volumenummer == file.vRefNum && e.Elternordnerid == file.parID && e.Dateiname == file.name;
}

// The entries of a window by file (volume, folder and name), each file's in
// list order: what a finished item belongs to is found without going through
// the whole list for every item. Made every pass that collects, so it holds
// a hash of each entry's file, not its key: a folder of 10,000 entries took
// longer to index by key strings than the rest of the pass. Entries of
// another file with the same hash are among what Of gives; the caller tells
// them apart (IdlestepEntryIsFile).
class IdlestepEntryIndex {
public:
    struct Found {
        Browserdateirec* entry;
        SInt32 index;
    };
    explicit IdlestepEntryIndex(Browserrec* browser) {
        items_.reserve(std::size_t(std::max<SInt32>(0, browser->Eintraganzahl)));
        SInt32 i = 0;
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++i)
            items_.push_back({Hash(e->Volumenummer, e->Elternordnerid, e->Dateiname), {e, i}});
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.found.index < b.found.index;
        });
    }
    std::vector<Found> Of(const FSSpec& file) const {
        const UInt64 h = Hash(file.vRefNum, file.parID, file.name);
        auto it = std::lower_bound(items_.begin(), items_.end(), h,
                                   [](const Item& a, UInt64 wanted) { return a.hash < wanted; });
        std::vector<Found> out;
        for (; it != items_.end() && it->hash == h; ++it) out.push_back(it->found);
        return out;
    }

private:
    struct Item {
        UInt64 hash;
        Found found;
    };
    // FNV-1a over the volume, the folder id and the name's bytes.
    static UInt64 Hash(SInt16 volume, SInt32 folder, const Str63& name) {
        UInt64 h = 0xcbf29ce484222325ull;
        const auto add = [&h](UInt8 b) { h = (h ^ b) * 0x100000001b3ull; };
        for (int k = 0; k < 2; ++k) add(UInt8(UInt16(volume) >> (8 * k)));
        for (int k = 0; k < 4; ++k) add(UInt8(UInt32(folder) >> (8 * k)));
        for (std::size_t k = 0; k < std::size_t(name.length()); ++k) add(name.data[k + 1]);
        return h;
    }
    std::vector<Item> items_;
};

// Collects what one task record finished since the last call, until the
// pass's time slice that began at `t0` is used up (at least one item).
void IdlestepCollect(Browserrec* browser, Previewthreadrec* record, const IdlestepEntryIndex& index, UInt32 t0) {
    SInt32 ende = record->Bearbeitungsindex.load(std::memory_order_acquire);
    if (record->Platzmangel.load(std::memory_order_acquire)) browser->Vorschauplatzmangel = true;
    if (record->Abholindex >= ende) return;
    for (SInt32 k = record->Abholindex; k < ende; ++k) {
        Previewthreaditem& item = *record->Eintraege[std::size_t(k)];
        if (item.Vorschaubild) {
            Diagnosezeileausgeben("[PV] Storing preview for file: " + item.Spec.name.str());
            Doaddpreview(item.Spec, 4, false, false, item.Vorschaubild, item.Maskenbild, item.Vorschaurect,
                         item.Hatpnot != 0, item.Haticon != 0);
            PrvDisposeGWorld(&item.Vorschaubild);
            PrvDisposeGWorld(&item.Maskenbild);
            if (item.Iconfamilie) DisposeHandle(item.Iconfamilie);
            item.Iconfamilie = nullptr;
            SInt32 daten = 0, resourcen = 0;
            if (Getfilesizes(item.Spec, daten, resourcen) == noErr) {
                item.Datengroesse = UInt64(daten);
                item.Resourcegroesse = UInt64(resourcen);
                item.Groessenneu = 1;
            }
        }
        // Entries of this very file (same name, volume and folder); a second
        // entry of one file shares the first one's cache record.
        SInt32 offset = 0, laenge = 0;
        bool gespeichert = false;
        for (const IdlestepEntryIndex::Found& found : index.Of(item.Spec)) {
            Browserdateirec* e = found.entry;
            const SInt32 i = found.index;
            if (!IdlestepEntryIsFile(*e, item.Spec)) continue;
            if (item.Systemvorschaufertig) {
                if (!gespeichert && item.Systemvorschau) {
                    Savetemporarypreview(browser, item.Systemvorschau, offset, laenge);
                    gespeichert = true;
                }
                if (gespeichert) {
                    e->Vorschauoffset = offset;
                    e->Vorschaulaenge = laenge;
                }
            }
            if (item.Groessenneu) {
                e->Datengroesse = item.Datengroesse;
                e->Ressourcengroesse = item.Resourcegroesse;
            }
            IdlestepRedrawEntry(browser, i);
            Redrawonedropitem(browser, item.Spec, e->Dateityp, SInt32(std::min<UInt64>(e->Datengroesse, INT32_MAX)),
                              SInt32(std::min<UInt64>(e->Ressourcengroesse, INT32_MAX)));
        }
        if (k + 1 < ende && TickCount() - t0 > kCollectSlice) {
            ende = k + 1;
            break;
        }
    }
    record->Abholindex = ende;
}

void IdlestepPreviewTasks(Browserrec* browser) {
    bool records = false;
    for (Previewthreadrec* r : browser->Previewtasks) records = records || r;
    if (!records) {
        if (browser->Autopreview) Startpreviewthreads(browser, false);
        return;
    }
    // The records take turns at the front, so that one busy record does not
    // keep the others' results waiting; the index is made only when there
    // is something to collect.
    bool pending = false;
    for (Previewthreadrec* r : browser->Previewtasks)
        pending = pending || (r && (r->Abholindex < r->Bearbeitungsindex.load(std::memory_order_acquire) ||
                                    r->Platzmangel.load(std::memory_order_acquire)));
    if (pending) {
        const IdlestepEntryIndex index(browser);
        const UInt32 t0 = TickCount();
        static SInt32 first = 0;
        first = (first + 1) % kPreviewtasks;
        for (SInt32 n = 0; n < kPreviewtasks; ++n) {
            Previewthreadrec* r = browser->Previewtasks[(first + n) % kPreviewtasks];
            if (!r) continue;
            // Past the slice a record still hands over its first item.
            IdlestepCollect(browser, r, index, t0);
        }
    }
    if (browser->Browserfenster) {
        SInt32 selected = 0;
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) selected += e->Markiert ? 1 : 0;
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        Itemsausgeben(browser, false, white, selected);
    }
}

// Runs `step` on the entries of all windows in list order until a time slice
// that began at `start` is used up (tested before each window and entry).
template <typename Step>
void IdlestepEachEntry(UInt32 start, Step step) {
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (TickCount() - start > kIdleSlice - 1) return;
        SInt32 i = 0;
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++i) {
            if (TickCount() - start > kIdleSlice - 1) return;
            step(b, *e, i);
        }
    }
}

void IdlestepFolderCounts(UInt32 start) {
    IdlestepEachEntry(start, [](Browserrec* b, Browserdateirec& e, SInt32 i) {
        if (e.Eintragsart != 1 || e.Dateianzahl >= 0) return;
        e.Dateianzahl = Getfilesindir(e.Eigeneordnerid, e.Volumenummer);
        IdlestepRedrawEntry(b, i);
    });
}

void IdlestepDetails(Browserrec* browser, Browserdateirec& e, SInt32 index) {
    const auto& p = pv::prefs::Settings();
    e.Metadatengelesen = 1;
    FSSpec datei{};
    if (e.Aliasflag && !e.Aliasname.empty()) {
        datei = FSSpec{e.Aliaszielvolume, e.Aliaszielordner, e.Aliasname};
    } else {
        datei = FSSpec{e.Volumenummer, e.Elternordnerid, e.Dateiname};
    }
    bool neuzeichnen = false;
    if (p.Browsershowtiffdetails) {
        Str255 beschreibung, profil;
        SInt32 ppi = 72;
        GetFileFormatInfo(datei, beschreibung, ppi, &profil);
        e.Formatzeile = Str63(beschreibung.str().substr(0, 63));
        e.Profilzeile = Str63(profil.str().substr(0, 63));
        neuzeichnen = !e.Formatzeile.empty() || !e.Profilzeile.empty();
    }
    if (p.Browserdisplayrating) {
        SInt32 bewertung = 0, etikett = 0;
        ReadXMPRatingAndLabel(datei, bewertung, etikett);
        e.Bewertung = bewertung;
        // The label is shown; the file itself is not written from idle work.
        if (etikett != 0 && etikett != e.Etikett) {
            e.Etikett = UInt8(std::clamp<SInt32>(etikett, 0, 7));
            neuzeichnen = true;
        }
        neuzeichnen = neuzeichnen || e.Bewertung != 0;
    }
    if (p.Browserexifdetails || browser->Zeigeexif || p.Browsershowgoogleearth) {
        // A position in the file's XMP counts as one of its EXIF (a camera
        // raw file's side file, a geotagger that writes XMP only).
        const auto xmpposition = [&datei] {
            Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
            void* xmp = nullptr;
            OSType format = 0;
            ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
            bool gefunden = false;
            if (paket && xmp) {
                ExifInfo* ausxmp = nullptr;
                XMPToEXIF(xmp, ausxmp);
                gefunden = ausxmp && Gpspositionavailable(ausxmp);
                if (ausxmp) ExifDisposeInfo(ausxmp);
            }
            Exitiptchdl(iptc);
            if (paket) DisposeHandle(paket);
            if (kommentar) DisposeHandle(kommentar);
            XMPDispose(xmp);
            return gefunden;
        };
        std::string endung = e.Dateiname.str();
        endung = endung.rfind('.') == std::string::npos ? std::string() : endung.substr(endung.rfind('.') + 1);
        for (char& c : endung) c = char(std::toupper(static_cast<unsigned char>(c)));
        ExifInfo* exif = nullptr;
        if (endung == "MOV") {
            std::string position;
            Getmoviegpsposition(datei, position);
            e.Hatgps = position.empty() ? 0 : 1;
        } else {
            ExifReadFromFile(datei, exif);
            if (!exif) e.Hatgps = xmpposition() ? 1 : 0;
        }
        neuzeichnen = neuzeichnen || e.Hatgps != 0;
        if (exif) {
            UInt32 blitz = 0;
            if (ExifGetTagLong(exif, kExifIfdExif, 37385, blitz) && (blitz & 1)) e.Blitzausgeloest = 1;
            e.Hatgps = Gpspositionavailable(exif) || xmpposition() ? 1 : 0;
            neuzeichnen = neuzeichnen || e.Hatgps != 0 || e.Blitzausgeloest != 0;
            ExifTagsToText(exif);
            Str255 belichtung, blende, brennweite, brennweite35, iso;
            ExifGetTextValueForTag(exif, 33434, belichtung);
            ExifGetTextValueForTag(exif, 33437, blende);
            ExifGetTextValueForTag(exif, 41989, brennweite35);
            ExifGetTextValueForTag(exif, 37386, brennweite);
            ExifGetTextValueForTag(exif, 34855, iso);
            e.Exifzeile = Str63(pv::browser::Exifzeilebauen(belichtung.str(), blende.str(), brennweite35.str(),
                                                            brennweite.str(), iso.str(), p.Browserexif35mm != 0));
            neuzeichnen = neuzeichnen || !e.Exifzeile.empty();
            ExifDisposeInfo(exif);
        }
    }
    if (neuzeichnen) IdlestepRedrawEntry(browser, index);
}

void IdlestepAllDetails(UInt32 start) {
    IdlestepEachEntry(start, [](Browserrec* b, Browserdateirec& e, SInt32 i) {
        if (!e.Metadatengelesen) IdlestepDetails(b, e, i);
    });
}

// Re-reads windows whose interval has passed; stops when a window closed.
void IdlestepRefresh(bool resort) {
    const auto& p = pv::prefs::Settings();
    if (!(resort ? p.Browserautoresort : p.Browserdoautorefresh)) return;
    const UInt32 abstand = UInt32(std::max<SInt32>(0, resort ? p.Browserautoresortdelay : p.Browserautorefreshdelay)) * 60;
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b;) {
        Browserrec* naechstes = b->Naechstes;
        const UInt32 zeit = resort ? b->Sortierzeit : b->Letztekatalogzeit;
        const UInt32 jetzt = pv::temp::TickCount();
        if (jetzt - zeit > abstand && !b->Edittxnobjekt) {
            if (resort) b->Sortierzeit = jetzt;
            Refreshbrowser(b, 1, resort ? 1 : 0);
            if (!IdlestepStillOpen(b)) return;
        }
        b = naechstes;
    }
}

// Hands the big-preview task's images to the slots waiting for them and
// empties the queue once every empty slot has its image.
void IdlestepBigPreview(Browserrec* browser) {
    Bigpreviewthreadrec* record = browser->Bigpreviewthread;
    if (!record) return;
    record->Zeige100prozent.store(browser->Zeige100prozent ? 1 : 0, std::memory_order_release);
    const SInt32 n = record->Anzahl.load(std::memory_order_acquire);
    for (SInt32 i = 0; i < n; ++i) record->Eintraege[i].Gefunden = 0;
    bool bedient = true;
    const SInt32 slots = std::clamp<SInt32>(browser->Bigpreviewanzahl, 0, kBpreviewslots);
    for (SInt32 slot = 0; slot < slots; ++slot) {
        Bpreviewslot& s = browser->Bpreviewslots[slot];
        if (s.Bild || s.Film) continue;
        Bigpreviewitem* treffer = nullptr;
        for (SInt32 i = 0; i < n; ++i) {
            Bigpreviewitem& item = record->Eintraege[i];
            if (!pv::browser::Gleichedatei(item.Spec, s.Datei)) continue;
            item.Gefunden = 1;
            if (item.Fertig.load(std::memory_order_acquire) && item.Bild.load(std::memory_order_acquire))
                treffer = &item;
        }
        if (!treffer) {
            bedient = false;
            continue;
        }
        // The slot takes the image's pixels; the rest of the record is freed.
        Bildrec* bild = treffer->Bild.exchange(nullptr, std::memory_order_acq_rel);
        Bpreviewslotbilduebernehmen(browser, slot, bild);
    }
    // Files no empty slot waits for any more are passed over by the task.
    for (SInt32 i = 0; i < n; ++i)
        record->Eintraege[i].Gewuenscht.store(record->Eintraege[i].Gefunden, std::memory_order_release);
    if (bedient) pv::browser::Bigpreviewleeren(record);
}

}  // namespace

void Savetemporarypreview(Browserrec* browser, GWorldPtr& image, SInt32& offset, SInt32& length) {
    if (!image) return;
    if (!Browsertempmoeglich(browser, true)) {
        PrvDisposeGWorld(&image);
        return;
    }
    offset = 0;
    length = 0;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(image, &breite, &hoehe);
    bool ok = false;
    {
        pv::bridges::GWorldLock sperre(image);
        ok = pv::browser::Vorschauanhaengen(browser, breite, hoehe, PrvGetRowBytes(image),
                                            reinterpret_cast<const UInt8*>(PrvGetBaseAddr(image)), offset, length);
    }
    if (!ok) Diagnosezeileausgeben("Pixvane: Saving of temporary preview failed with error " + std::to_string(ioErr));
    PrvDisposeGWorld(&image);
}

void Redrawonedropitem(Browserrec* browser, const FSSpec& file, OSType, SInt32, SInt32) {
    if (!browser || !browser->Browserfenster || browser->Dropliste.empty() || browser->Drophoehe <= 0) return;
    SInt32 i = 0;
    for (; i < SInt32(browser->Dropliste.size()); ++i)
        if (pv::browser::Gleichedatei(browser->Dropliste[std::size_t(i)].spec, file)) break;
    if (i == SInt32(browser->Dropliste.size())) return;
    Rect inhalt{};
    GetWindowPortBounds(browser->Browserfenster, &inhalt);
    const SInt32 unten = inhalt.bottom - 15 * browser->Statuszeilen;
    const SInt32 top = unten - browser->Drophoehe + 2;
    const SInt64 left = inhalt.left + 1 + SInt64(i - browser->Dropscrollwert) * 82;
    if (left + 80 < inhalt.left || left > inhalt.right) return;
    Rect zelle{SInt16(top), SInt16(left), SInt16(top + 80), SInt16(left + 80)};
    InvalWindowRect(browser->Browserfenster, &zelle);
}

void Idlebrowser() {
    ++g_idlestepCalls;
    if (!G_anfbrowserptr || !G_anfbrowserptr->Naechstes) return;
    const auto& p = pv::prefs::Settings();
    pv::browser::Blisteidle();
    for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes) IdlestepPreviewTasks(b);
    if (p.Browsershowfilesindirectory) IdlestepFolderCounts(TickCount());
    if (p.Browsershowtiffdetails || p.Browserexifdetails || p.Browserdisplayrating || p.Browsershowgoogleearth)
        IdlestepAllDetails(TickCount());
    // A renamed entry takes its place in the sort order once its field is
    // closed.
    for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes)
        if (!b->Edittxnobjekt && Browserumbenanntholen(b)) Browserneusortieren(b);
    IdlestepRefresh(false);
    IdlestepRefresh(true);
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
        IdlestepBigPreview(b);
}

namespace pv::browser {

std::string Exifzeilebauen(std::string belichtung, std::string blende, std::string brennweite35,
                           std::string brennweite, std::string iso, bool kleinbild) {
    if (const auto at = belichtung.find(' '); at != std::string::npos) belichtung.erase(at, 1);
    if (const auto at = blende.find(".0"); at != std::string::npos) blende.erase(at, 2);
    if (!blende.empty()) blende = "f" + blende;
    std::string brenn = kleinbild ? brennweite35 : std::string();
    if (brenn.empty()) {
        brenn = brennweite;
        if (kleinbild && !brenn.empty()) brenn += "*";
    }
    if (const auto at = brenn.find(' '); at != std::string::npos) brenn.erase(at, 1);
    if (brenn.size() > 5)
        if (const auto at = brenn.find('.'); at != std::string::npos) brenn.erase(at, 2);
    if (!iso.empty()) iso = "ISO" + iso;
    std::string zeile = blende + " " + belichtung + " " + brenn + " " + iso;
    if (zeile.size() > 63) zeile.resize(63);
    return zeile;
}

namespace detail {
SInt32 IdlebrowserCalls() { return g_idlestepCalls; }
void ResetIdlebrowserCalls() { g_idlestepCalls = 0; }
}  // namespace detail

}  // namespace pv::browser
