// The preview and big-preview tasks: their records, bodies, stopping and
// freeing. Nothing here touches a window or a setting, so that the tasks'
// hand-over can be checked on its own (ThreadSanitizer, see docs/ci.md).
// With verbose output, the diagnostic lines go to standard error.
#include "browser/PreviewTasks.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

namespace {

// Records taken from their window whose task may still run. The list grows
// as needed; nil slots are freed records, compacted away when it gets long.
std::vector<Previewthreadrec*> g_taskcoreParked;
// The same for big previews. This list needs no compaction limit: Globalthreadidle removes its nil
// slots at each call.
std::vector<Bigpreviewthreadrec*> g_taskcoreParkedBig;
// When the parked list has this many slots, nil ones are erased before the next record is added.
// Records still in use stay, so the list can grow beyond it.
constexpr std::size_t kTaskcoreCompactAt = 199;

std::string TaskcoreName(const FSSpec& spec) { return std::string(spec.name.str()); }

// The join comes first because the task works on the record and its items until it ends; it blocks
// the caller for that long. Items go back through the record's own release function when it has
// one, else through delete.
void TaskcoreDelete(Previewthreadrec* record) {
    if (record->Faden.joinable()) record->Faden.join();
    const SInt32 anzahl = record->Anzahl.load(std::memory_order_acquire);
    for (SInt32 i = 0; i < anzahl && i < SInt32(record->Eintraege.size()); ++i) {
        Previewthreaditem* item = record->Eintraege[std::size_t(i)];
        if (!item) continue;
        if (record->Freigabe) {
            record->Freigabe(item);
        } else {
            delete item;
        }
    }
    delete record;
}

void TaskcoreSleep(std::chrono::milliseconds total, const std::atomic<SInt32>& stop) {
    // Sleeps in short steps so that a stop is noticed soon.
    const auto step = std::chrono::milliseconds(10);
    // A wait of 100 ms is ten steps at most, and a stop is seen after about one of them.
    for (auto slept = std::chrono::milliseconds(0); slept < total && !stop.load(std::memory_order_acquire);
         slept += step)
        std::this_thread::sleep_for(step);
}

// Starts a record's task: its body inside the record's frame when it has
// one. Laeuft is 1 before the thread runs; when no thread can be made it is 0
// again (a record that looked as if its task ran would never be freed).
template <typename Record>
bool TaskcoreStart(Record* record, SInt32 (*body)(Record*)) {
    // The task itself sets Laeuft to 0 when it ends. Setting 1 after the start could overwrite
    // that 0, and Globalthreadidle would then keep the record for good.
    record->Laeuft.store(1, std::memory_order_release);
    try {
        // The thread holds only the pointer, so the record must outlive it; the freeing functions
        // join for that reason. The body's result is dropped, and what others need to know goes
        // through the record's atomics.
        record->Faden = std::thread([record, body] {
            if (record->Rahmen) {
                record->Rahmen([record, body] { body(record); });
            } else {
                body(record);
            }
        });
    } catch (const std::system_error&) {
        // When the thread cannot be made, Faden stays unjoinable, so a later join is skipped and
        // the record can be freed normally.
        record->Laeuft.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

}  // namespace

SInt32 Previewthreadtask(Previewthreadrec* record) {
    // Read once: the task handles the items queued before its start. The count is loaded with
    // acquire to match the release in Previewitemeinreihen.
    const SInt32 anzahl = record->Anzahl.load(std::memory_order_acquire);
    const pv::browser::Vorschauvorgaben vorgaben = record->Vorgaben;
    for (SInt32 i = 0; i < anzahl; ++i) {
        // Every item below i is finished and may be collected.
        record->Bearbeitungsindex.store(i, std::memory_order_release);
        Previewthreaditem& item = *record->Eintraege[std::size_t(i)];
        if (vorgaben.Gespraechig)
            std::fprintf(stderr, "[PV] Creating preview (via thread) for file: %s\n", TaskcoreName(item.Spec).c_str());
        // Without a Macher the items are passed through as done.
        const pv::browser::Vorschauergebnis ergebnis =
            record->Macher ? record->Macher(item, vorgaben) : pv::browser::Vorschauergebnis::weiter;
        if (ergebnis == pv::browser::Vorschauergebnis::platzmangel) {
            // The item and those after it get nothing; the idle step tells
            // the user why.
            record->Platzmangel.store(1, std::memory_order_release);
            // Laeuft goes to 0 last, with release, so whoever sees the task ended also sees
            // Platzmangel. Bearbeitungsindex stays at i, so this item does not count as finished.
            record->Laeuft.store(0, std::memory_order_release);
            return -128;
        }
        // A stop is noticed after the current item, so stopping can take as long as one preview
        // does. The index is not moved on, so the item just made is not reported as finished.
        if (record->Stopanforderung.load(std::memory_order_acquire)) {
            record->Laeuft.store(0, std::memory_order_release);
            return -128;
        }
    }
    // An index equal to the count says that the last item is finished too. It has to be stored
    // before Laeuft becomes 0, or a reader could see an ended task with its last item still open.
    record->Bearbeitungsindex.store(anzahl, std::memory_order_release);
    record->Laeuft.store(0, std::memory_order_release);
    return 0;
}

namespace pv::browser {

// Compares the fields of the two specs without going to the disk, so one file reached by two
// different specs counts as two.
bool Gleichedatei(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

// Makes the record without starting anything: items are queued first, then Previewtaskstarten runs
// the task.
Previewthreadrec* Previewrecordneu(Browserrec* browser, const Vorschauvorgaben& vorgaben, Vorschaumacher macher,
                                   Vorschaufreigabe freigabe) {
    auto* record = new Previewthreadrec;
    record->Browser = browser;
    record->Vorgaben = vorgaben;
    record->Macher = macher;
    record->Freigabe = freigabe;
    return record;
}

// Deals the items out to the eight records in turn: with n at 10 the item goes to record 2. The
// item belongs to this function from the call on; after false it has already been freed and must
// not be used. n moves on even then, so the next item tries the next record.
bool Previewitemeinreihen(Previewthreadrec* (&records)[8], SInt32& n, Previewthreaditem* item) {
    Previewthreadrec* record = records[n % 8];
    ++n;
    if (!record || record->Anzahl.load(std::memory_order_relaxed) >= kPreviewitems) {
        if (record && record->Freigabe) {
            record->Freigabe(item);
        } else {
            delete item;
        }
        return false;
    }
    // Appending may move the vector's storage while a running task would be reading it, so items
    // must be queued before the task is started.
    record->Eintraege.push_back(item);
    record->Anzahl.store(SInt32(record->Eintraege.size()), std::memory_order_release);
    return true;
}

bool Previewtaskstarten(Previewthreadrec* record) {
    // Faden stays joinable after the task has ended, until it is joined, so a record's task is
    // started no more than once. An empty record gets no thread.
    if (!record || record->Anzahl.load() == 0 || record->Faden.joinable()) return false;
    return TaskcoreStart(record, Previewthreadtask);
}

void Previewrecordsparken(Previewthreadrec* (&records)[8]) {
    // The stop goes to all running tasks before any record is parked, so that they wind down side
    // by side. Nothing here waits for them.
    for (Previewthreadrec* record : records)
        if (record && record->Laeuft.load(std::memory_order_acquire)) record->Stopanforderung.store(1);
    for (Previewthreadrec*& record : records) {
        if (!record) continue;
        if (g_taskcoreParked.size() >= kTaskcoreCompactAt) {
            if (record->Vorgaben.Gespraechig) std::fprintf(stderr, "[PV] Compacting global thread list\n");
            std::erase(g_taskcoreParked, nullptr);
        }
        // Ownership passes to the parked list; the window's slot becomes nil so that it cannot
        // reach a record that Globalthreadidle may free.
        g_taskcoreParked.push_back(record);
        record = nullptr;
    }
}

// Waits for a task that is still running, without asking it to stop.
void Previewrecordfreigeben(Previewthreadrec* record) {
    if (record) TaskcoreDelete(record);
}

// Nil slots are not counted, so the result is the number of records not yet freed, whether their
// task runs or has just ended.
SInt32 Geparktetasks() {
    SInt32 n = 0;
    for (Previewthreadrec* r : g_taskcoreParked) n += r ? 1 : 0;
    for (Bigpreviewthreadrec* r : g_taskcoreParkedBig) n += r ? 1 : 0;
    return n;
}

void Alletasksbeenden(UInt32 ticks) {
    for (Previewthreadrec* r : g_taskcoreParked)
        if (r) r->Stopanforderung.store(1);
    for (Bigpreviewthreadrec* r : g_taskcoreParkedBig)
        if (r) r->Stopanforderung.store(1);
    // A tick is a sixtieth of a second: 90 ticks give 1500 ms. The 64-bit cast keeps the product
    // from overflowing for large tick counts.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(SInt64(ticks) * 1000 / 60);
    while (Geparktetasks() > 0 && std::chrono::steady_clock::now() < bis) {
        // The idle step does the freeing; this loop repeats it about every 10 ms until no record
        // is left or the time is up.
        Globalthreadidle();
        if (Geparktetasks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What still runs is left to the end of the process: its record stays.
    for (Previewthreadrec*& r : g_taskcoreParked)
        if (r && r->Faden.joinable()) r->Faden.detach();
    for (Bigpreviewthreadrec*& r : g_taskcoreParkedBig)
        if (r && r->Faden.joinable()) r->Faden.detach();
}

// ---- Big preview.

Bigpreviewthreadrec* Bigpreviewrecordneu(Browserrec* browser, Bigpreviewlader lader, Bigpreviewfreigabe freigabe,
                                         Taskrahmen rahmen) {
    auto* record = new Bigpreviewthreadrec;
    record->Rahmen = std::move(rahmen);
    record->Browser = browser;
    record->Lader = lader;
    record->Freigabe = freigabe;
    // Started last, because the thread may read Rahmen, Lader and the other fields at once.
    TaskcoreStart(record, Bigpreviewthreadtask);  // without a task nothing is loaded
    return record;
}

// Queues a file for loading. False means there is no record, or the queue is full and nothing
// could be dropped; the file is then not queued.
bool Bigpreviewanfordern(Bigpreviewthreadrec* record, const FSSpec& file) {
    if (!record) return false;
    // The task reads the two counters under the same lock, so it cannot see them halfway through
    // the compaction below.
    std::lock_guard<std::mutex> sperre(record->Sperre);
    SInt32 n = record->Anzahl.load(std::memory_order_relaxed);
    if (n >= kBigpreviewitems && record->Naechsterindex.load(std::memory_order_acquire) >= n) {
        // A full queue that is never emptied (a box waits for a file that
        // cannot be loaded) would take no file any more: once the task has
        // passed every item, the items no box waits for are dropped.
        SInt32 behalten = 0;
        for (SInt32 i = 0; i < n; ++i) {
            Bigpreviewitem& alt = record->Eintraege[i];
            if (!alt.Gewuenscht.load(std::memory_order_relaxed)) {
                // The exchange takes the picture out of the slot, so it is released once and no
                // later pass finds it again.
                Bildrec* bild = alt.Bild.exchange(nullptr, std::memory_order_acq_rel);
                if (bild && record->Freigabe) record->Freigabe(bild);
                continue;
            }
            // Wanted items move down over the dropped ones, keeping their order. If items 2 and 5
            // are still wanted, they become 0 and 1, and the new file goes to 2.
            if (behalten != i) {
                Bigpreviewitem& neu = record->Eintraege[behalten];
                neu.Spec = alt.Spec;
                neu.Bild.store(alt.Bild.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_relaxed);
                neu.Fertig.store(alt.Fertig.load(std::memory_order_relaxed), std::memory_order_relaxed);
                neu.Gewuenscht.store(1, std::memory_order_relaxed);
                neu.Gefunden = alt.Gefunden;
            }
            ++behalten;
        }
        // Both counters get the same value, so the kept items count as handled and are not loaded
        // a second time.
        record->Naechsterindex.store(behalten, std::memory_order_release);
        record->Anzahl.store(behalten, std::memory_order_release);
        n = behalten;
    }
    // Still full when every item is wanted or the task has not yet passed them all.
    if (n >= kBigpreviewitems) return false;
    Bigpreviewitem& item = record->Eintraege[n];
    item.Spec = file;
    item.Bild.store(nullptr, std::memory_order_relaxed);
    item.Fertig.store(0, std::memory_order_relaxed);
    item.Gewuenscht.store(1, std::memory_order_relaxed);
    item.Gefunden = 0;
    // The count is raised after the item is filled in, so the task never takes a slot with old
    // contents.
    record->Anzahl.store(n + 1, std::memory_order_release);
    return true;
}

// Empties the queue and releases pictures nobody has taken. It refuses while an item is waiting or
// being loaded, because Naechsterindex passes an item only after the task has finished with it. An
// empty queue answers true.
bool Bigpreviewleeren(Bigpreviewthreadrec* record) {
    if (!record) return false;
    std::lock_guard<std::mutex> sperre(record->Sperre);
    const SInt32 n = record->Anzahl.load(std::memory_order_acquire);
    if (record->Naechsterindex.load(std::memory_order_acquire) < n) return false;
    for (SInt32 i = 0; i < n; ++i) {
        Bildrec* bild = record->Eintraege[i].Bild.exchange(nullptr, std::memory_order_acq_rel);
        if (bild && record->Freigabe) record->Freigabe(bild);
    }
    record->Anzahl.store(0, std::memory_order_release);
    record->Naechsterindex.store(0, std::memory_order_release);
    return true;
}

// The big-preview task loops until Stopanforderung is set, so a started one must have been told to
// stop before this call; otherwise the join does not return. Pictures still in the queue are
// released with the record.
void Bigpreviewrecordfreigeben(Bigpreviewthreadrec* record) {
    if (!record) return;
    if (record->Faden.joinable()) record->Faden.join();
    const SInt32 n = record->Anzahl.load(std::memory_order_acquire);
    for (SInt32 i = 0; i < n; ++i) {
        Bildrec* bild = record->Eintraege[i].Bild.exchange(nullptr);
        if (bild && record->Freigabe) record->Freigabe(bild);
    }
    delete record;
}

// Hands the record to the idle step without waiting for the task. The caller must give up its
// pointer, since the record is freed once Laeuft is 0.
void Bigpreviewrecordparken(Bigpreviewthreadrec* record) {
    if (!record) return;
    record->Stopanforderung.store(1);
    g_taskcoreParkedBig.push_back(record);
}

}  // namespace pv::browser

SInt32 Bigpreviewthreadtask(Bigpreviewthreadrec* record) {
    while (!record->Stopanforderung.load(std::memory_order_acquire)) {
        SInt32 i = 0;
        bool vorhanden = false;
        {
            // The lock covers only the look at the counters. Loading happens outside it, so a
            // window asking for another file does not wait for a slow picture.
            std::lock_guard<std::mutex> sperre(record->Sperre);
            i = record->Naechsterindex.load(std::memory_order_relaxed);
            vorhanden = i < record->Anzahl.load(std::memory_order_relaxed);
        }
        if (!vorhanden) {
            // Nothing wakes the task for a new request, so a file queued while it sleeps may wait
            // about 100 ms.
            TaskcoreSleep(std::chrono::milliseconds(100), record->Stopanforderung);
            continue;
        }
        // The queue is not emptied while Naechsterindex is at i, so the item
        // stays what it was when it was taken.
        Bigpreviewitem& item = record->Eintraege[i];
        // An item no longer wanted is not loaded, but is still marked finished and passed, so that
        // the queue moves on.
        if (item.Gewuenscht.load(std::memory_order_acquire) && record->Lader) {
            SInt32 breite = record->Maxbreite.load(std::memory_order_acquire);
            SInt32 hoehe = record->Maxhoehe.load(std::memory_order_acquire);
            // At 100 percent the general limit replaces the box's size as the largest picture
            // asked for.
            if (record->Zeige100prozent.load(std::memory_order_acquire)) {
                breite = pv::browser::kBigpreviewgrenze;
                hoehe = pv::browser::kBigpreviewgrenze;
            }
            Bildrec* bild = record->Lader(item.Spec, breite, hoehe);
            // Stored before Fertig is set: whoever sees Fertig with acquire also sees the loader's
            // answer, and a null picture then means there is none to show.
            item.Bild.store(bild, std::memory_order_release);
        }
        item.Fertig.store(1, std::memory_order_release);
        {
            std::lock_guard<std::mutex> sperre(record->Sperre);
            // Moving on gives the item up: from now on the queue may be emptied or compacted, so
            // `item` is not used after this.
            record->Naechsterindex.store(i + 1, std::memory_order_release);
        }
        if (record->Stopanforderung.load(std::memory_order_acquire)) {
            record->Laeuft.store(0, std::memory_order_release);
            return -128;
        }
    }
    record->Laeuft.store(0, std::memory_order_release);
    return 0;
}

// Frees parked records whose task has ended; it has to be called repeatedly, as running ones are
// left for a later call. Laeuft is the last thing a task's body sets, so the join during freeing
// has little left to wait for.
void Globalthreadidle() {
    if (!g_taskcoreParked.empty()) {
        bool allenil = true;
        for (std::size_t i = 0; i < g_taskcoreParked.size(); ++i) {
            Previewthreadrec*& record = g_taskcoreParked[i];
            if (!record) continue;
            allenil = false;
            if (record->Laeuft.load(std::memory_order_acquire)) continue;
            // Copied out first, because the record is gone when the line is printed.
            const bool gespraechig = record->Vorgaben.Gespraechig;
            TaskcoreDelete(record);
            record = nullptr;
            if (gespraechig) std::fprintf(stderr, "[PV] Thread %zu did exit\n", i);
        }
        // True only when no record was found in this pass, so the list is emptied one call after
        // its last record was freed.
        if (allenil) g_taskcoreParked.clear();
    }
    for (Bigpreviewthreadrec*& record : g_taskcoreParkedBig) {
        if (!record || record->Laeuft.load(std::memory_order_acquire)) continue;
        pv::browser::Bigpreviewrecordfreigeben(record);
        record = nullptr;
    }
    // Erased after the loop, since removing elements inside it would invalidate the iteration.
    std::erase(g_taskcoreParkedBig, nullptr);
}
