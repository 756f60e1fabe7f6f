// The result dialog of the duplicate search: two files of a group side by
// side with previews and information; delete either, step through the
// group, skip it, make links of both in a folder on the desktop, or let an
// automatic rule by size or date decide.
//
// Deleting to the Trash never falls back to deleting for good: a file the
// Trash does not take stays and is reported. The automatic rules delete only
// files that are byte for byte identical to the one kept; a pair of merely
// similar images is always left to the user. A group left with one member
// is passed over.
#pragma once

#include <string>

#include "browser/DuplicateSearch.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Runs the dialog over groups 1..N of the list (`identisch`: the groups are
// of identical contents).
void Duplikatdialog(Browserrec* browser, SInt32 gruppen, Duplikatliste& liste, bool identisch);

// To the Trash with "browser trash instead delete", else deleted; the
// status (0 done). A failure writes "[PV] Trashing of file …" to standard
// error.
OSErr Duplikatloeschen(const FSSpec& datei);

namespace pv::browser::duplicates {

// True when rule 0..3 deletes the left file (A) of the pair, false for the
// right one (B): 0 keeps the larger, 1 the smaller, 2 the newer, 3 the
// older file (by creation date).
bool Regelloeschtlinks(SInt32 regel, UInt64 groesseA, UInt64 groesseB, SInt64 erstelltA, SInt64 erstelltB);

// The dialog's state over the groups, without its window.
class Duplikatsitzung {
public:
    Duplikatsitzung(Duplikatliste& liste, SInt32 gruppen, bool identisch);
    // The current group J (1..N), its members and the pair shown; false
    // when the run has passed the last group.
    bool Aktiv() const { return gruppe_ <= gruppen_; }
    SInt32 Gruppe() const { return gruppe_; }
    SInt32 Gruppen() const { return gruppen_; }
    SInt32 Mitglieder() const;
    SInt32 Uebersprungen() const { return k_; }
    // Indexes into the list of the left and right file.
    std::size_t Links() const;
    std::size_t Rechts() const;
    void Vorige();
    void Naechste();
    void Naechstegruppe();
    // Deletes the left or right file; its status. On success the candidate
    // leaves the list.
    OSErr Loeschen(bool links);
    // One step of automatic mode with the rule: deletes by the rule when the
    // pair is byte-identical and answers true; false leaves the pair to the
    // user.
    bool Automatisch(SInt32 regel, OSErr& status);
    // Links of both files in the folder; the counter names them.
    OSErr Verknuepfen(const std::string& ordner);
    bool Etwasgeloescht() const { return geloescht_; }
    const Duplikatliste& Liste() const { return liste_; }

private:
    void Gruppepruefen();
    Duplikatliste& liste_;
    SInt32 gruppen_;
    bool identisch_;
    SInt32 gruppe_ = 1, k_ = 0, zaehler_ = 0;
    bool geloescht_ = false;
};

// The desktop folder for links: named `name`, or with " 1", " 2", … when
// that exists; empty when none can be made.
std::string Verknuepfungsordner(const std::string& desktop, const std::string& name);

}  // namespace pv::browser::duplicates
