// The browser's date commands (DateCommands.cpp): the dialogs that ask the
// dates, shifts and name pattern of the file-date and EXIF-date commands,
// and the per-file routines that are this window's own (EXIF dates from the
// file dates or the IPTC date, the software tags, file dates read out of the
// file name). The date arithmetic itself is in ExifDates.h.
#pragma once

#include <string>

#include "browser/ExifDates.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Slots of the long preference strings that hold the camera texts of the
// EXIF camera command and the name pattern of the file-dates-from-names
// command.
inline constexpr SInt16 kPrefstrKamerahersteller = 95;
inline constexpr SInt16 kPrefstrKameramodell = 96;
inline constexpr SInt16 kPrefstrKamerasoftware = 97;
inline constexpr SInt16 kPrefstrKameradatum = 98;
inline constexpr SInt16 kPrefstrDatumsmuster = 99;

// ---- Parameter steps (true on OK; the choices are stored in the settings)

// Dialog 469: which file dates commands 11 and 24 set, the start dates
// (in and out) and the step between entries.
bool Dateidatumdialog(SInt64& erstellt, SInt64& geaendert);
// Dialog 462: the amounts command 3 adds to the EXIF dates.
bool Exifdatumverschiebendialog();
// Dialog 471: the start and step of command 4's date series.
bool Exifdatumreihedialog();
// Dialog 4052: the amounts command 55 adds to the file dates.
bool Dateidatumverschiebendialog();
// Dialog 4064: the name pattern of command 63.
bool Datumsmusterdialog();
// Alert 2017 before command 35: true for its first button.
bool Softwaretagsfrage();

// ---- Per-file routines

// Command 45: the EXIF dates := the file's creation date (its modification
// date when the creation date is 0), through the camera-data writer.
void Exifdatumausdateidatum(const FSSpec& datei);
// Command 63: both file dates := the date read out of the file name by the
// stored pattern. A name that gives no valid calendar date (a month 13, a
// day 32, an hour 24) is reported and the file keeps its dates. noErr when
// the dates were written; paramErr for such a name.
OSErr Dateidatumausname(const FSSpec& datei);
// Command 59: the EXIF dates := the IPTC date created at 12:00:00.
void Iptcdatumzuexif(const FSSpec& datei);
// Command 35: HostComputer and Software cleared, ModifyDate := the capture
// date.
void Softwaretagsentfernen(const FSSpec& datei);

// The parts of `basis` that the pattern names replaced by the numbers at the
// same places of the name (Y year, M month, D day, h hour, m minute, s
// second; the first run of each letter counts). False when the result is no
// valid calendar date.
bool Datumausname(const std::string& name, const std::string& muster, Datumzeit& datum);
