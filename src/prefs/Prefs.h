// The settings store: every field of the main preference record under a key
// of its own, the further settings records, alias lists and histories, their
// defaults, the load at start-up and the save at quit and after each menu
// command chosen with the mouse. Everything is stored under the application
// identifier kPrefsApplicationID through the settings bridge (PrvPrefs…);
// records stored as their memory image carry the data suffix " i386" after
// their key.
#pragma once

#include "foundation/InternalFonts.h"  // InternalFontNumber
#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "prefs/Parameterrec.h"
#include "prefs/PrefsTable.h"

inline constexpr char kPrefsApplicationID[] = "com.orbweaver.pixvane";
inline constexpr char kPrefsDataSuffix[] = " i386";

// Fills the main record from the store. `valid` becomes true when the key
// "universal prefs valid" holds a non-zero number; every other key is read
// whatever it says. A key that is missing (or holds a value of another kind)
// leaves its field as it was.
void Prefsrecordlesen(CFStringRef appID, ConstStr255Param suffix, Boolean& valid);
// Stores every field of the main record, "universal prefs valid" (1) first,
// then the key table in order. Does not synchronise the store.
void Prefsrecordschreiben(CFStringRef appID, ConstStr255Param suffix);

// Gives every setting its default; runs once at start before Prefsladen.
void Standardsetzen();
// Loads every stored setting at start-up (after Standardsetzen).
void Prefsladen();
// Stores every setting and synchronises the store; true when the store
// reached the disk.
Boolean Prefssichern();

namespace pv::prefs {

// The same as the designed routines, for any record.
void ReadRecord(Parameterrec& rec, CFStringRef appID, ConstStr255Param suffix, Boolean& valid);
void WriteRecord(const Parameterrec& rec, CFStringRef appID, ConstStr255Param suffix);
// The record zero-filled, then its direct defaults (the record part of
// Standardsetzen before the preferences pages' defaults).
void SetRecordDefaults(Parameterrec& rec);

// Sets a numeric field of a row to a value: integer kinds take it as a
// 32-bit integer cut to the field's width, a flag becomes 0 or 1, a fixed
// field takes it as a real, a colour as 0xRRGGBB.
void SetFieldNumber(Parameterrec& rec, const KeyRow& row, double value);

// Releases what the settings records own (alias handles, the extension
// strings, histories, templates, the bad-pixel table, effect descriptions,
// print objects, the action list), leaving nil and empty records: the
// release at quit.
void ReleaseSettings();

// Whether the system's number format is metric (from the locale's
// measurement system; metric unless it names the US system).
bool SystemUsesMetric();

// 16.16 fixed point to and from floating point, as the toolbox converts:
// rounded to the nearest value and limited to the fixed range.
double FixedToDouble(Fixed value);
Fixed DoubleToFixed(double value);

}  // namespace pv::prefs
