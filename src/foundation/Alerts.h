// Alerts, error reporting and the diagnostic log: how a message or an error
// reaches the user. Depending on where the failing work runs (the report
// context) a message becomes an alert, an entry in an error file on the
// desktop, the result text of the running script or event, or nothing.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

// Report contexts: 1 batch conversion, 2 slideshow, 4 browser, anything else
// (callers use 0) interactive use.

// Delivers message `message` of list 400 with its first two '#' replaced by
// text1 and text2.
void ALRTOK(SInt16 message, const Str255& text1, const Str255& text2, SInt32 context);
// Shows alert `alertId` with text1 and text2 as its ^0 and ^1 texts; returns
// the item hit (1 when nothing was shown).
SInt16 Alrtausfuehrenmitrueckgabe(SInt16 alertId, SInt32 context, const Str255& text1, const Str255& text2);
// Shows alert `alertId`; the item is dropped. The parameter texts ^0 to ^3
// stay as the caller set them (the out-of-memory alerts set all four).
void Alrtausfuehren(SInt16 alertId, SInt32 context);
// Reports an operating-system error code concerning the named file (empty: none).
void Systemalrtausfuehren(SInt16 error, const Str255& fileName, SInt32 context);
// A standard stop alert; returns the item hit. Empty cancel or other titles
// leave those buttons out.
SInt16 Mystandardalert(const Str255& message, const Str255& explanation, const Str255& defaultTitle,
                       const Str255& cancelTitle, const Str255& otherTitle, SInt16 defaultButton);

// The key filter of the alerts (a ModalFilterUPP): Return and Enter hit
// item 1; Escape and Command-period the first of buttons 1 to 3 titled like
// 'STR ' 2000 ("Cancel"); Command with the first letter of button 2's or 3's
// title hits that button. Update events of other windows redraw them.
Boolean Alrttastenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

// Appends an entry to error file `fileIndex` (item fileIndex of list 181) on
// the desktop; `file` (may be nil) names the file the error concerns.
void FehlerInDatei(const Str255& message, SInt16 fileIndex, const FSSpec* file);
// The same with program string n as the message.
void Fehlerindateimitstringconst(SInt16 n, SInt16 fileIndex, const FSSpec* file);

// One line of the batch log.
struct Messageindateirec {
    FSSpec quellspec;
    Str255 quellstr;
    FSSpec zielspec;
    Str255 zielstr;
    SInt16 dateiindex = 1;
};
void Messageindatei(const Messageindateirec& entry);

// One line "Pixvane: <text>" on standard output when verbose console output is on.
void MyDebugStr(const Str255& text);

// The diagnostic log: one line (UTF-8, the line end added) on standard error,
// only when verbose console output is on. Standard output belongs to the
// command-line mode's own lines.
void Diagnosezeileausgeben(const std::string& line);

namespace pv::alerts {
// The parameter texts ^0 to ^3 of the next alert.
void SetParamTexts(const Str255& t0, const Str255& t1, const Str255& t2, const Str255& t3);
void GetParamTexts(Str255& t0, Str255& t1, Str255& t2, Str255& t3);
// Test hook: the item that alerts answer with from now on (0, the alert's
// default button, to begin with).
void AnswerAlertsWith(SInt16 item);

// Showing an alert. Without a window server the alert answers with its
// default button (or the test hook's answer) and its text goes to standard
// error; the window server replaces these two routines (AlertDisplay.cpp).
// ShowAlert shows alert resource `alertId` with the parameter texts.
SInt16 ShowAlert(SInt16 alertId, const Str255 (&texts)[4]);
struct StandardAlert {
    Str255 message;
    std::string messageUtf8;  // when not empty, shown in place of `message` (a text Mac Roman cannot hold)
    Str255 explanation;
    Str255 defaultTitle;  // empty: "OK"
    Str255 cancelTitle;   // empty: no cancel button
    Str255 otherTitle;    // empty: no other button
    SInt16 defaultButton = 1;
    SInt16 cancelButton = 2;
};
SInt16 ShowStandardAlert(const StandardAlert& alert);
// The answer set by AnswerAlertsWith (0: none).
SInt16 PresetAnswer();

// While a stream is set, every message and alert that is reported (whatever
// route it then takes: alert, error file, script result) is also written to
// it as one line "error: <text>". The command-line mode sets its standard
// output for its run; nil turns it off.
void SetEchoStream(std::FILE* stream);
// How many such lines were echoed since the program started: a run that
// echoed any has met a problem (a file read only in part, say) even when
// every file was written.
UInt64 EchoedLineCount();

// While a guard lives on a thread, the alert routines above name file
// `shown` wherever they are handed file `written`: a file-name text that is
// exactly `written`'s name (the file named in ALRTOK's and
// Systemalrtausfuehren's texts, an alert's parameter texts) becomes
// `shown`'s name, and the path of `written` in an error-file or
// batch-log entry becomes that of `shown`. The writer dispatch sets one
// while a writer writes the temporary sibling that takes the place of the
// user's file once complete, so its alerts name the user's file. Guards
// nest: the innermost applies first and its result goes on to the outer
// ones; each restores the one before it when it ends.
class ScopedShownFile {
public:
    ScopedShownFile(const FSSpec& written, const FSSpec& shown);
    // The same with the name the texts show given whole: a long name that an
    // FSSpec cannot hold.
    ScopedShownFile(const FSSpec& written, const FSSpec& shown, const Str255& shownName);
    ~ScopedShownFile();
    ScopedShownFile(const ScopedShownFile&) = delete;
    ScopedShownFile& operator=(const ScopedShownFile&) = delete;

private:
    friend Str255 ShownName(const Str255& text);
    friend FSSpec ShownFile(const FSSpec& file);
    FSSpec written_;
    FSSpec shown_;
    Str255 shownName_;
    const ScopedShownFile* outer_;
};
// The name and the file that alerts show for `text` and `file` under the
// guards of this thread (unchanged without one).
Str255 ShownName(const Str255& text);
FSSpec ShownFile(const FSSpec& file);

// The text (UTF-8) that a name text of an alert shows: the name the guards
// above give it, and for a stand-in name of an FSSpec (a long
// name, or one with characters Mac Roman lacks) the file's real name; a
// path whose last part is such a name shows that part as the real name.
std::string ShownNameUtf8(const Str255& text);
// The name text by which the alert routines of this thread show a file's
// whole name `utf8` (any script, any length): its Mac Roman form when it has
// one of at most 255 bytes; else that form with '?' for the characters Mac
// Roman lacks, which ShownNameUtf8 (and so every alert) turns back into
// `utf8` (the latest 32 such names are known).
Str255 NameText(const std::string& utf8);
// The text that a script, an Apple-event reply or the kept message receives
// for a message whose UTF-8 form (with the files' real names) is `utf8`:
// that form in Mac Roman when it has one of at most 255 bytes, else `text`
// as it is (its stand-in names can be resolved: RealNamesInText of Files.h).
Str255 ResultText(const Str255& text, const std::string& utf8);

// What the alert routines reported last on this thread: the message number
// of ALRTOK (0 for an alert shown by number), the alert number, the error
// status when Systemalrtausfuehren reported it (0 otherwise), and the text
// as delivered (UTF-8). ReportCount counts every report of the thread, so a
// caller sees whether anything was reported while it worked.
struct Report {
    SInt16 message = 0;
    SInt16 alert = 0;
    SInt16 status = 0;
    std::string text;
};
UInt64 ReportCount();
Report LastReport();

// While a guard lives on a thread, an error that Systemalrtausfuehren is
// given without a file name names this file: the open routine sets one while
// a file is read, for readers that report an error without the file's name.
class ScopedLoadingFile {
public:
    explicit ScopedLoadingFile(const Str255& name);
    ~ScopedLoadingFile();
    ScopedLoadingFile(const ScopedLoadingFile&) = delete;
    ScopedLoadingFile& operator=(const ScopedLoadingFile&) = delete;
    static const Str255* Current();

private:
    Str255 name_;
    const ScopedLoadingFile* outer_;
};

// While a guard lives on a thread, what the routines above would deliver
// there (an alert, an error-file or batch-log entry, an "error:" line, a
// diagnostic line) is kept, in order, in the guard's list instead, with the
// file names as the thread's guards give them; the thread's own report
// count and last report go on as usual, and an alert that would ask answers
// with its default button. A load on a worker thread runs under one, and
// the thread that owns the windows delivers the list afterwards
// (DeliverKept), so that no alert opens and no line is written from the
// worker, and the lines come in the order of the files.
using KeptDeliveries = std::vector<std::function<void()>>;
class ScopedKeptDeliveries {
public:
    explicit ScopedKeptDeliveries(KeptDeliveries& into);
    ~ScopedKeptDeliveries();
    ScopedKeptDeliveries(const ScopedKeptDeliveries&) = delete;
    ScopedKeptDeliveries& operator=(const ScopedKeptDeliveries&) = delete;

private:
    KeptDeliveries* outer_;
};
// Delivers the kept list on this thread, in order, and empties it.
void DeliverKept(KeptDeliveries& kept);

// The slideshow's error switch: non-zero lets errors during a slideshow reach
// alert 2001. Kept here until the slideshow settings record has its fields.
void SetSlideshowErrorSwitch(SInt32 value);
SInt32 SlideshowErrorSwitch();
}  // namespace pv::alerts
