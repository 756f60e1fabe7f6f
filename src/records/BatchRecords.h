// The batch record: at the same time the window record of a batch window
// and the settings and state record of one batch run. A batch window owns
// one for its lifetime and keeps it in the list behind G_anfmfptr; every
// other caller of a run (command line, Apple events, browser commands,
// scripts) clears a record of its own, fills the few fields its function
// needs and hands it to Listekonvertieren. A field left zero means: no
// dialog, load choice 0, target popup position 0, target path depth 0 with
// volume index 0.
//
// The batch settings the user chooses (delete, overwrite, log, rename,
// catalog) are fields of the main preference record, not of this record.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MacWindows.h"
#include "records/LoadOptions.h"

namespace pv::batch {
class ReadAhead;
}

// One side of a batch window (source or target).
struct Browserdateirec;

struct Mfseite {
    ListHandle Liste{};            // the side's file list (one column, 16-pixel rows)
    Rect Listenrechteck{};         // the list's item rectangle, height a multiple of 16
    MenuRef Pfadmenue{};           // path popup menu (1550 source, 1551 target)
    MenuRef Symbolmenue{};         // the parallel key menu (1552, 1553)
    SInt16 Volumeindex = 0;        // 1-based index into Volumeliste; -1 until the first build
    SInt16 Volumerefnum = 0;       // that volume's reference number
    SInt16 Pfadtiefe = 0;          // -1 the Desktop, 0 the volume root, n the n-th level of Pfadeintraege
    Handle Pfadeintraege{};        // path entries, outermost first
    SInt16 Pfaditem = 0;           // dialog item of the path popup (1, 4)
    SInt16 Pfadmenueid = 0;        // 1550/1551
    SInt16 Symbolmenueid = 0;      // 1552/1553
    ControlRef Pfadpopup{};        // the path popup
    SInt16 Pfadwahl = 0;           // value of the path popup (1 = current folder)
    struct Browserdateirec* Dateiliste{};  // head of the side's entries, one per list row
    MenuRef Formatmenue{};         // the side's format popup menu
    SInt16 Formatmenueid = 0;      // 2002/2003
    SInt16 Formatitem = 0;         // item 3/6
    // Source: the load-format choice handed to every load of a run.
    // Target: the save-popup position of the target format (not a save code).
    SInt16 Formatwahl = 0;
};

// Volumeliste and Pfadeintraege hold the batch window's volume and path
// entries (name, volume, and for paths the folder id); the batch window
// defines them.

// The three run-wide answers of the overwrite question, kept in Laufmarken
// (cleared before each run).
enum : int { kLaufalleueberspringen = 0, kLaufalleersetzen = 1, kLaufallefreiername = 2 };

struct Mfrec {
    Str63 Fenstername;             // compared when a window record is linked in; never filled
    UInt8 Quellfokus = 0;          // 1 source list has the keyboard focus, 0 target list
    Mfseite Quelle;                // the source side
    ControlRef Quellformatpopup{}; // source format popup (dialog item 3)
    Mfseite Ziel;                  // the target side
    ControlRef Zielformatpopup{};  // target (save) format popup (dialog item 6)
    Handle Volumeliste{};          // volume entries, one per mounted volume
    SInt16 Volumeanzahl = 0;
    SInt16 Volumeausnahme = 0;     // cleared at every volume-list rebuild
    SInt16 Neuesvolume = 0;        // 1-based index of a volume that appeared since the last rebuild
    SInt32 Dateizaehler = 0;       // files added to the run's list (the run counts it when below 1)
    SInt32 Ordnerzaehler = 0;      // folders added to the run's list
    GWorldPtr Katalogseitenbild{}; // catalog page / joined composite being built
    FSSpec Picsdatei;              // the PICS file collecting every image of a run
    FSSpec Ausgabedatei;           // catalog destination, "mean.txt", IPTC export file
    Rect Katalogseitenrect{};
    SInt16 Ausgabedateinummer = 0; // open output text file (codes 11, 14); pages done in catalogs
    SInt16 Katalogzellenbelegt = 0;
    SInt32 Katalogseitenanzahl = 0;
    SInt32 Katalogbildnummer = 0;
    SInt32 Katalogtextlaenge = 0;
    Ptr Katalogtext{};
    UInt8 Katalogzeileoffen = 0;
    UserItemUPP Benutzeritemupps[5]{};  // draw procedures of items 2, 5, 10, 11 and 19
    UInt8 Sammeldateibegonnen = 0; // the collecting target file has been started
    FSSpec Sammeldatei;            // the collecting target file (the first image written)
    FSSpec Bilderordner;           // web catalog: images folder
    FSSpec Thumbordner;            // web catalog: thumbnails folder
    // The overwrite question's run-wide answers: skip all, replace all, free
    // names for all (indexes kLauf…); cleared before each run.
    UInt8 Laufmarken[3]{};
    SInt32 Laufzaehler = 0;        // running index of the rename function
    SInt32 Dpxbildzaehler = 0;     // 16-bit TIFF to DPX: frames converted in this run (their time code)
    SInt32 Verbindenanzahl = 0;    // join: images placed into the current composite
    SInt32 Verbindenbreite = 0, Verbindenhoehe = 0;
    CTabHandle Verbindenfarbtabelle{};
    Str255 Verbindenname;
    RGBColor Verbindenpalette[256]{};
    SInt32 Verbindentiefe = 0;
    double Verbindenxaufloesung = 0, Verbindenyaufloesung = 0;
    UInt8 Verbindenalpha = 0;
    UInt8 Dialogerweiterungda = 0;
    DialogRef Dialog{};            // the batch window's dialog (DLOG 152); nil without a window
    UInt8 Ueberwachung = 0;        // watch mode on
    SInt32 Letzterblick = 0;       // tick count of the last watch-mode re-read
    SInt32 Listdefupp = 0, Listdeftyp = 0, Listdefproc = 0;
    void* Hilfeupp{};              // help-tag callback of the window
    void* Fenstereventupp{};
    void* Fenstereventref{};
    void* Radeventupp{};
    void* Radeventref{};
    Rect Grundrechtecke[25]{};     // item rectangles of the base layout (520 by 404)
    SInt32 Sammelbreite = 0, Sammelhoehe = 0;  // size of the first image in Sammeldatei
    FSSpec Referenzdatei;          // the intact TIFF of the repair function (code 15)
    SInt32 Filmbildanzahl = 0;     // batch movie: frames written
    SInt32 Filmbildzaehler = 0;    // batch movie: images offered
    Str255 Navigationsbilder[5];   // web catalog navigation image names
    SInt32 Filmbreite = 0, Filmhoehe = 0;  // batch movie frame size (0 at the start of a run)
    GWorldPtr Filmrahmen{};        // batch movie: the frame buffer the images are drawn into, kept for the run
    // Reader choices of a run: zero-filled by Start, handed to every load of
    // the run; readers whose dialog the user applies to all files keep their
    // answers here. Laufpsdbatch is the Photoshop reader's batch flag.
    Ladeoptionen Laufbereich;
    // The convert run's read-ahead (nil: every file is loaded in its own
    // step) and the source the run converts after the current one, which the
    // current step may ask it to load while it saves (Laufnaechstergesetzt 0:
    // none, or one that the current save might write). Laufnaechste: that
    // source and those after it in the same folder, as many as the run's
    // work threads, which a step of a run of frames asks for at once.
    pv::batch::ReadAhead* Laufvorausladen{};
    FSSpec Laufnaechster;
    UInt8 Laufnaechstergesetzt = 0;
    std::vector<FSSpec> Laufnaechste;
    UInt8 Laufpsdbatch = 0;
    GWorldPtr Sonderbild1{}, Sonderbild2{};  // cut-out backgrounds (code -1)

    // Outcome of the last run, for callers that report it (the command-line
    // mode's exit status). Set by Listekonvertieren and the per-file steps.
    SInt32 Laufdateienfehlgeschlagen = 0;  // files not converted as asked (unreadable, failed action or save, not reached)
    SInt32 Laufdateienuebersprungen = 0;   // files whose existing target was kept (not written)
    UInt8 Laufabgebrochen = 0;             // the loop ended on an error, a stop or a cancel
    SInt32 Laufnichterreicht = 0;          // files of the list the run never tried (it stopped before them)
    // Told of every file that counts as failed, as it happens (nil: nobody
    // listens); the command-line mode names the file on its output.
    void (*Laufdateifehlgeschlagenmelden)(const struct Mfdateirec& eintrag, void* kontext) = nullptr;
    void* Laufmeldekontext = nullptr;
    // While Laufdateifehlgeschlagenmelden is told of a file: why it failed,
    // as the end of a sentence (UTF-8; empty when nobody knows).
    std::string Laufablehnungsgrund;
    // Set by Aktionausfuehren when an action of the list could not be carried
    // out (its operation is missing or failed); the convert step clears it
    // per file and counts the file as failed.
    UInt8 Laufschrittfehler = 0;
    // The file the convert step saved last and its size right after the
    // save (watch mode checks it before it touches the source).
    FSSpec Laufgeschrieben;
    SInt64 Laufgeschriebengroesse = 0;
    UInt8 Laufgeschriebengesetzt = 0;
    // Set with it when the source's reader said it read the whole picture
    // and nothing was reported: only such a source may be deleted.
    UInt8 Laufquelleganz = 0;
    // The targets this run has written (volume, folder and name): a later
    // source of the same target is not converted over it.
    std::set<std::string> Laufziele;

    // Folder drops on the window (BatchFolderDrops.h): the two handler
    // references, whether the drag being tracked offers a file, and which
    // folder area (source item 2, target item 5) shows the drop highlight.
    ProcPtr Foldertrackinghandler{};
    ProcPtr Folderreceivehandler{};
    UInt8 Folderdragangenommen = 0;
    UInt8 Quellhiliteaktiv = 0;
    UInt8 Zielhiliteaktiv = 0;

    Mfrec* Mfnaechster{};          // next record of the G_anfmfptr list (nil = end)
};

extern Mfrec* G_anfmfptr;  // dummy head of the batch windows
