// Opening the browser's files elsewhere, slide shows, catalogs and the batch
// functions started from the browser's selection. Other programs are started
// from their file with the files as arguments (never through a shell);
// revealing asks the desktop's file manager. The exports to disc burning and
// disc labels drive programs of another system: they tell the user that this
// version cannot do them.
#pragma once

#include <vector>

#include "batch/BatchFiles.h"
#include "platform/MacTypes.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Browserrec;
struct Bildrec;
struct Mfrec;

// The name (at most 31 characters) and the parent id of the folder given by
// volume and directory id; true on success.
bool Getparidandname(SInt16 volume, SInt32 dirID, Str63& name, SInt32& parentID);

// Closes the in-place name field (keeping the typed name); true when the
// command may go on: with more than 9 selected entries and "open warn before
// opening more than 10" on, alert 517 must be answered with its button 2.
bool Vieleoeffnenfragen(Browserrec* browser);
// True with `psn` {0, process id} when a running program has this name
// (case and diacritical marks aside; a name with ".app" also without its
// last four characters).
bool Psnsuchen(const Str255& name, ProcessSerialNumber& psn);
// Opens the selected files with the shift-open application (alert 282 when
// it is gone).
void Doshiftopen(Browserrec* browser);
// Hands every selected file to the running program {high, low} = {0, pid}:
// its own file is started with the files as arguments.
void Browserviewwithapp(Browserrec* browser, UInt32 prozesshoch, UInt32 prozesstief);
// One file to the shift-open application.
void Openwithopenwithapp(const FSSpec& datei);
// Shows the selected entries in the file manager, or only the folder of the
// folder row given (its own directory id in parID, as browsers are opened).
void Browserrevealinfinder(Browserrec* browser, const FSSpec* kontextordner = nullptr);
// Shows the target of the first selected alias selected in a browser of its
// folder (opened when none shows it).
void Browsershoworiginal(Browserrec* browser);
// Fills the global file list from the browser: all files when none is
// selected; with one selected and `abgewaehlt`, it and every file after it;
// otherwise the selected files.
void Dateilisteausbrowser(Browserrec* browser, bool abgewaehlt);
void Browserslideshow(Browserrec* browser);
// All open image windows that show a file as a slide show.
void Viewallopenwindowsinslideshow();
// A printed catalog sheet of the selection.
void Browserkatalogselected(Browserrec* browser);
// The FSSpecs of the selected entries that are no folders.
void Auswahlspecliste(std::vector<FSSpec>& block, SInt32& anzahl, Browserrec* browser);
// Waits until `ticks` ticks have passed since `start`.
void Waitticks(UInt32 ticks, UInt32 start);
// Sets the rectangle empty.
void Targetrectholen(Browserrec* browser, Rect& rechteck);

// The exports to a disc burning program and to a disc label program: both
// answer the "not available" alert with the command's name.
void Exporttoast(Browserrec* browser);
void Exportdisclabel(Browserrec* browser);

// IPTC export of the selection into the browser's folder (its settings asked
// first), and with fixed settings (one file, comments extracted as kind 2).
void Browserexportiptc(Browserrec* browser);
void Browsersonderfunktion(Browserrec* browser);
// Cut-out pictures of the selection on their backgrounds: the settings
// dialog, then batch function -1 into a new folder "Konvertiert".
void Browsersonderfunktiondialog(Browserrec* browser);
// The selection from 16-bit TIFF to 10-bit DPX into a chosen folder.
void Tiff16todpx10sonderfunktion(Browserrec* browser);
// Catalog (kind 0 web, 1 image) of the selection into the given folder.
void Browserkatalog(Browserrec* browser, SInt16 volume, SInt32 ordner, const Str255& name, SInt16 art);
// The tool bar's catalog of the selection: the catalog settings (kind 0 web,
// 1 image), then the destination folder, then Browserkatalog.
void Browserkatalogmitparametern(Browserrec* browser, SInt16 art);
// Embeds a chosen ICC profile into the selected files (file command 48,
// which takes the profile as a Memory Manager block whose size is its
// length).
void Browsertagprofile(Browserrec* browser);
// Writes the block as a new profile file.
OSErr Saveprofile(const FSSpec& datei, SInt32 laenge, const void* daten);
// Whether the tool bar shows the conversion controls.
bool Getconversionavailable();

// Catalog submenu: an HTML catalog of a folder (with options when set).
void Filekatalog(SInt16 withOptions);

// The file of action file n of the Actions folders (0 is the first); the
// empty FSSpec when there is no such file.
void Getactionspec(SInt32 n, FSSpec& spec);
// Runs the actions of action file `number` (1 is the first) on the image,
// replacing the current action list; with `undo` the image gets an undo
// level first and is marked changed and redrawn afterwards. With `kopie`
// the image is a copy made from its file (a mailed picture, a catalog's
// image or thumbnail): an action that deletes the source is passed over, so
// making the copy never deletes the user's file.
void Dobildaktionausfuehren(Bildrec* bild, SInt32 number, bool undo, bool kopie = false);
