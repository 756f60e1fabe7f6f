// Application-wide state held by the shell's globals module.
#pragma once

#include "foundation/RunState.h"  // G_abbrechen
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/quickdraw/QuickDraw.h"

// Script and message routing state, read and written by the reporting routines.
extern bool G_scriptaktiv;        // a scripting command is running
extern SInt16 G_scriptfehler;     // error code handed back to the running script
extern Str255 G_ScriptResultStr;  // result text handed back to the running script
extern bool G_messagenormal;      // false: messages are only kept in G_messagestr
extern Str255 G_messagestr;
extern bool G_evtflag;            // the convert event is running
extern SInt16 G_evtcode;
extern Str255 G_evtmsgstr;
extern bool G_showerrors;

// The input queue of files to open (entries Inlisteeintrag) and its count.
extern Handle G_inhdl;
extern SInt32 G_inanz;

// Counter of unique temporary names: 0 at start-up, incremented before each
// use, never reset during a run.
extern SInt32 G_tempcounter;

// The file the batch conversion is working on; written into error file 1
// with each batch error.
extern FSSpec G_fehlerindateispecrec;

// The cached string lists (filled by Pvinitstringcaches), one per list id.
struct Stringcacherec;
extern Stringcacherec* G_stringcache145ptr;
extern Stringcacherec* G_stringcache146ptr;
extern Stringcacherec* G_stringcache147ptr;
extern Stringcacherec* G_stringcache148ptr;
extern Stringcacherec* G_stringcache151ptr;
extern Stringcacherec* G_stringcache181ptr;
extern Stringcacherec* G_stringcache182ptr;
extern Stringcacherec* G_stringcache183ptr;
extern Stringcacherec* G_stringcache184ptr;
extern Stringcacherec* G_stringcache186ptr;
extern Stringcacherec* G_stringcache187ptr;
extern Stringcacherec* G_stringcache402ptr;
extern Stringcacherec* G_stringcache1501ptr;
extern Stringcacherec* G_stringcache1900ptr;
extern Stringcacherec* G_stringcache3000ptr;
extern Stringcacherec* G_stringcache3003ptr;
extern Stringcacherec* G_stringcache8301ptr;
extern Stringcacherec* G_stringcache8302ptr;
extern Stringcacherec* G_stringcache9993ptr;
extern Stringcacherec* G_stringcache9999ptr;
extern Stringcacherec* G_stringcache10000ptr;
extern Stringcacherec* G_stringcache10001ptr;
extern Stringcacherec* G_stringcache10002ptr;
extern Stringcacherec* G_stringcache10003ptr;
extern Stringcacherec* G_stringcache10004ptr;

// The three ignore lists of names that folder reading and the browser search
// skip: up to 128 words, upper case without diacritical marks.
inline constexpr SInt32 kIgnorelistMax = 128;
struct Ignorelistrec {
    SInt32 anz = 0;
    Str15 wort[kIgnorelistMax];
};
extern Ignorelistrec G_ignorelistrec;
extern Ignorelistrec G_ignorelist2rec;
extern Ignorelistrec G_ignorelist3rec;

// ---- Modal dialogs, cursors, palettes and menus
struct OpaqueMenuRef;
struct OpaqueWindowPtr;
struct CGImage;

// The stack of open modal dialogs: the dialogs, their 'DLOG' ids and how many
// entries are in use (the top entry is the most recent dialog).
inline constexpr SInt32 kDialogStackMax = 10;
extern OpaqueWindowPtr* G_dialogarr[kDialogStackMax];
extern SInt32 G_dialogindex[kDialogStackMax];
extern SInt32 G_dialoganz;
extern SInt16 G_modalmausform;  // cursor shape the modal loops set before each event (0 arrow)
extern bool Alt_taste;          // option key state of the last event of a modal loop

extern SInt16 G_mausform;  // cursor shape last set; -1 sets the next one whatever it is
// The large tool cursor the tool box prepares: an image, its hot spot and the
// cursor object currently made from it (nil when none).
struct Largecursorrec {
    CGImage* image = nullptr;
    SInt32 hotx = 0;
    SInt32 hoty = 0;
    void* cursor = nullptr;
    GWorldPtr gworld = nullptr;  // the buffer the image was made from
    SInt32 brushwidth = 0;       // the brush's size in window pixels
    SInt32 brushheight = 0;
};
extern Largecursorrec G_largecursorrec;

extern SInt32 G_toolwindowcounter;  // callers that want the floating palettes hidden
extern OpaqueMenuRef* G_fontmenuhdl;  // menu 601, built once from the installed fonts
extern bool G_shownotifications;      // reader notes may be shown
extern bool G_zwischenablageoeffnen;  // the clipboard window was open at suspend
// The program's version as the About box shows it and the update check
// compares it.
inline constexpr char C_versionstr[] = "0.1.0";
extern bool G_icinitialized;          // web links can be opened

// ---- The main program and its event loop
extern bool Ende;         // the quit flag: the main event loop ends at the top of its next pass
extern bool Apfel_taste;  // command key held in the last event of the main loop
extern bool Shift_taste;
extern bool Ctrl_taste;
// Set by the open-documents handler; the main loop then opens no browser at
// launch.
extern bool G_openedbyevent;
extern SInt16 Meineresource;  // the application's own resource file
// Localisation code of the running program (4: French), set with the menu bar.
extern SInt16 G_Language;
extern bool G_twainprint;     // the running scanner acquisition is to be printed
extern bool G_digitalgecheckt;  // the camera check on launch was considered
extern OpaqueMenuRef* G_filterhdl;  // the plug-in filter menu (nil when none)
extern OpaqueMenuRef* G_externalhdl;  // menu 704, the external editors (made by the menu bar)
extern FSSpec G_letzterordner;      // the last folder used
extern bool G_iptcappendmode;
extern bool G_lastreglergueltig;    // the last slider values are valid
extern bool G_filerequesteroffen;   // a file dialog is open
extern Handle G_tagdicomhdl;        // table of DICOM tag names (nil until needed)
extern Handle G_vpbhdl;             // the VPB writer's kept texts (nil until kept): six 256-byte texts
extern Ptr G_datecacheptr;          // the date conversion's cache block
// The note that previews or icons of some files could not be written (alert
// 2020) was shown; every new browser window clears it.
extern bool G_previewwarnunggezeigt;

// The loaded GPS track: its points in time order (32 bytes each: latitude,
// longitude and elevation, the time in seconds since 1904 UTC, 64 bits so
// that no date wraps), their count and the array's capacity; nil and 0
// while no track is loaded.
struct Gpxpunkt {
    double Breite = 0, Laenge = 0, Hoehe = 0;
    SInt64 Zeit = 0;
};
static_assert(sizeof(Gpxpunkt) == 32);
extern Gpxpunkt* G_gpxptr;
extern SInt32 G_gpxcount;
extern SInt32 G_gpxarrlen;

// The Window menu's window list: the listed windows in menu order (slot j is
// Window menu item 26 + j; a separator between two kinds of window holds
// nil), the same windows front to back for the scripting interface, and the
// number of used slots. The region is scratch space of the file-list
// window's drawing.
inline constexpr SInt32 kUtilfensterMax = 100;
struct Utilfensterrec {
    RgnHandle region = nullptr;
    OpaqueWindowPtr* windows[kUtilfensterMax] = {};
    OpaqueWindowPtr* frontToBack[kUtilfensterMax] = {};
    SInt16 count = 0;
};
extern Utilfensterrec** G_utilfensterhdl;

// The globals module's initialiser: runs once, before the first module that
// uses the globals. The globals start with their initial values; the
// start-up (Programminit) sets the rest.
void Top_init();
