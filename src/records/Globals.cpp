/*
 * Gives the application-wide state its storage and its start values, from script results and
 * messages through string lists, dialogs and cursors to the main loop's flags and the GPS track.
 * It is plain data, shared by including the header and changed directly. Pointers and handles
 * start nil and counts start at 0, so a list reads as empty until something fills it.
 */
#include "records/Globals.h"

bool G_scriptaktiv = false;
SInt16 G_scriptfehler = 0;
Str255 G_ScriptResultStr;
bool G_messagenormal = true;
Str255 G_messagestr;
bool G_evtflag = false;
SInt16 G_evtcode = 0;
Str255 G_evtmsgstr;
bool G_showerrors = true;

Handle G_inhdl = nullptr;
SInt32 G_inanz = 0;

FSSpec G_fehlerindateispecrec{};

Stringcacherec* G_stringcache145ptr = nullptr;
Stringcacherec* G_stringcache146ptr = nullptr;
Stringcacherec* G_stringcache147ptr = nullptr;
Stringcacherec* G_stringcache148ptr = nullptr;
Stringcacherec* G_stringcache151ptr = nullptr;
Stringcacherec* G_stringcache181ptr = nullptr;
Stringcacherec* G_stringcache182ptr = nullptr;
Stringcacherec* G_stringcache183ptr = nullptr;
Stringcacherec* G_stringcache184ptr = nullptr;
Stringcacherec* G_stringcache186ptr = nullptr;
Stringcacherec* G_stringcache187ptr = nullptr;
Stringcacherec* G_stringcache402ptr = nullptr;
Stringcacherec* G_stringcache1501ptr = nullptr;
Stringcacherec* G_stringcache1900ptr = nullptr;
Stringcacherec* G_stringcache3000ptr = nullptr;
Stringcacherec* G_stringcache3003ptr = nullptr;
Stringcacherec* G_stringcache8301ptr = nullptr;
Stringcacherec* G_stringcache8302ptr = nullptr;
Stringcacherec* G_stringcache9993ptr = nullptr;
Stringcacherec* G_stringcache9999ptr = nullptr;
Stringcacherec* G_stringcache10000ptr = nullptr;
Stringcacherec* G_stringcache10001ptr = nullptr;
Stringcacherec* G_stringcache10002ptr = nullptr;
Stringcacherec* G_stringcache10003ptr = nullptr;
Stringcacherec* G_stringcache10004ptr = nullptr;

// No initialiser is needed: the record's own default sets anz to 0, so each list starts without
// words.
Ignorelistrec G_ignorelistrec;
Ignorelistrec G_ignorelist2rec;
Ignorelistrec G_ignorelist3rec;

// Both arrays share one index. With G_dialoganz at 2, slots 0 and 1 are in use and slot 1 is the
// top dialog.
OpaqueWindowPtr* G_dialogarr[kDialogStackMax] = {};
SInt32 G_dialogindex[kDialogStackMax] = {};
SInt32 G_dialoganz = 0;
SInt16 G_modalmausform = 0;
bool Alt_taste = false;
SInt16 G_mausform = -1;
Largecursorrec G_largecursorrec;
SInt32 G_toolwindowcounter = 0;
OpaqueMenuRef* G_fontmenuhdl = nullptr;
bool G_shownotifications = true;
bool G_zwischenablageoeffnen = false;
bool G_icinitialized = false;

bool Ende = false;
bool Apfel_taste = false;
bool Shift_taste = false;
bool Ctrl_taste = false;
bool G_openedbyevent = false;
SInt16 Meineresource = 0;
SInt16 G_Language = 0;
bool G_twainprint = false;
bool G_digitalgecheckt = false;
OpaqueMenuRef* G_filterhdl = nullptr;
FSSpec G_letzterordner{};
bool G_iptcappendmode = false;
bool G_lastreglergueltig = false;
bool G_filerequesteroffen = false;
Handle G_tagdicomhdl = nullptr;
Handle G_vpbhdl = nullptr;
Ptr G_datecacheptr = nullptr;
bool G_previewwarnunggezeigt = false;
// G_gpxcount must stay at or below G_gpxarrlen, the number of points the block has room for.
Gpxpunkt* G_gpxptr = nullptr;
SInt32 G_gpxcount = 0;
SInt32 G_gpxarrlen = 0;
Utilfensterrec** G_utilfensterhdl = nullptr;

// The static flag makes repeated calls harmless. The first call does no more than set it, since
// the globals get their values from their definitions above.
void Top_init() {
    static bool done = false;
    if (done) return;
    done = true;
}
