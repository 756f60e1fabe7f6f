#include "foundation/Alerts.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "foundation/DialogPopups.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "foundation/UpperServices.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kMessageList = 400;
constexpr SInt16 kErrorFileNames = 181;
constexpr SInt16 kSlideshowAlert = 2001;
constexpr SInt16 kBatchAlert = 2002;
constexpr SInt16 kBatchErrorFile = 1;
constexpr SInt16 kBrowserErrorFile = 2;
constexpr ResType kErrorTextType = FourCC("Errs");
constexpr UInt8 kCR = 13;
constexpr std::size_t kPosixPathMax = 2048;

struct ParamTexts {
    Str255 text[4];
};
thread_local ParamTexts t_paramTexts;
std::atomic<SInt16> g_answer{0};
std::atomic<SInt32> g_slideshowErrorSwitch{0};
std::atomic<std::FILE*> g_echoStream{nullptr};
// Every "error:" line echoed so far (the command-line mode's exit status).
std::atomic<UInt64> g_echoedLines{0};
// Set while ALRTOK routes its message: the alert it may show is the same
// message and is not echoed a second time.
thread_local bool t_inMessage = false;
// The innermost file-name guard of the thread (nil: none).
thread_local const pv::alerts::ScopedShownFile* t_shownFile = nullptr;
// The innermost loading-file guard of the thread (nil: none).
thread_local const pv::alerts::ScopedLoadingFile* t_loadingFile = nullptr;
// The reports of the thread, and the status Systemalrtausfuehren hands to
// the ALRTOK it calls.
thread_local UInt64 t_reportCount = 0;
thread_local pv::alerts::Report t_lastReport;
thread_local SInt16 t_pendingStatus = 0;
// Name texts of NameText and the whole names they stand for, latest last.
thread_local std::deque<std::pair<std::string, std::string>> t_nameTexts;
constexpr std::size_t kNameTextsKept = 32;
// The list that keeps this thread's deliveries (nil: they are made at once).
thread_local pv::alerts::KeptDeliveries* t_kept = nullptr;

// A report made on a thread that kept its delivery counts again on the
// thread that delivers it.
void NoteDeliveredReport(const pv::alerts::Report& report) {
    ++t_reportCount;
    t_lastReport = report;
}

// Keeps `delivery` when the thread keeps its deliveries; false otherwise.
bool Kept(std::function<void()> delivery) {
    if (!t_kept) return false;
    t_kept->push_back(std::move(delivery));
    return true;
}

void NoteReport(SInt16 message, SInt16 alert, std::string text) {
    ++t_reportCount;
    t_lastReport.message = message;
    t_lastReport.alert = alert;
    t_lastReport.status = message != 0 ? t_pendingStatus : 0;
    t_lastReport.text = std::move(text);
}

const Parameterrec* Prefs() { return &pv::prefs::Settings(); }
bool VerboseConsole() { return Prefs() && Prefs()->Miscverboseconsole != 0; }
bool BatchShowErrorsInFile() { return Prefs() && Prefs()->Batchshowerrors == 1; }
bool BrowserLogging() { return Prefs() && Prefs()->Browserlogging != 0; }
bool BatchSilentMode() { return Prefs() && Prefs()->Batchsilentmode != 0; }

std::string AlertsUtf8(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

// Diagnostic lines of the log: standard error, so that standard output
// carries the command-line mode's own lines only.
void WriteDiagnostic(const std::string& line) {
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

Str255 Decimal(long n) { return Str255(std::to_string(n)); }

void Echo(const std::string& text) {
    std::FILE* out = g_echoStream.load();
    if (!out) return;
    const std::string line = "error: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
    g_echoedLines.fetch_add(1);
}

// What an alert shown by number says (UTF-8): its words with the texts put
// in for ^0 … ^3; for an alert without words, its number and the texts.
std::string AlertWords(SInt16 alertId, const Str255* texts, int count) {
    const std::string words = AlertStaticTexts(alertId);
    if (words.empty()) {
        std::string text = "alert " + std::to_string(alertId);
        for (int i = 0; i < count; ++i)
            if (!texts[i].empty()) text += " " + AlertsUtf8(texts[i]);
        return text;
    }
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == '^' && i + 1 < words.size() && words[i + 1] >= '0' && words[i + 1] <= '3') {
            const int n = words[i + 1] - '0';
            if (n < count) out += AlertsUtf8(texts[n]);
            ++i;
        } else {
            out += pv::text::MacRomanToUtf8(std::string_view(&words[i], 1));
        }
    }
    return out;
}

std::string AlertWords(SInt16 alertId, const Str255& text1, const Str255& text2) {
    const Str255 texts[2] = {text1, text2};
    return AlertWords(alertId, texts, 2);
}

// An alert shown by number: its words, as the alert shows them.
void EchoAlert(SInt16 alertId, const Str255* texts, int count) {
    if (t_inMessage || !g_echoStream.load()) return;
    Echo(AlertWords(alertId, texts, count));
}

void EchoAlert(SInt16 alertId, const Str255& text1, const Str255& text2) {
    const Str255 texts[2] = {text1, text2};
    EchoAlert(alertId, texts, 2);
}

Str255 AlertIdText(SInt16 alertId) {
    Str255 s("ALRT ID:");
    s.append(std::to_string(alertId));
    return s;
}

// Puts text1 at the first '#' of a message and text2 at its second. Both
// marks are those of the message itself: a '#' that text1 brings in (a file
// named "Invoice #12.jpg") is part of the name and stays as it is.
std::string InsertAtMarks(std::string_view s, std::string_view text1, std::string_view text2) {
    const std::size_t first = s.find('#');
    if (first == std::string_view::npos) return std::string(s);
    std::string out(s.substr(0, first));
    out += text1;
    const std::string_view rest = s.substr(first + 1);
    const std::size_t second = rest.find('#');
    if (second == std::string_view::npos) return out += rest;
    out += rest.substr(0, second);
    out += text2;
    out += rest.substr(second + 1);
    return out;
}

// The error file's path on the desktop; false when there is no desktop.
bool ErrorFileSpec(SInt16 fileIndex, FSSpec& spec) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    if (FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &dirID) != noErr) return false;
    Str255 name;
    PVGetIndString(name, kErrorFileNames, fileIndex);
    if (name.empty()) return false;
    const OSErr err = FSMakeFSSpec(volume, dirID, name, &spec);
    return err == noErr || err == fnfErr;
}

// Opens (creating when needed) the error file for writing at its end.
bool OpenErrorFile(SInt16 fileIndex, SInt16& refNum) {
    FSSpec spec;
    if (!ErrorFileSpec(fileIndex, spec)) return false;
    if (FSpOpenDF(&spec, fsRdWrPerm, &refNum) != noErr) {
        if (FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0) != noErr) return false;
        if (FSpOpenDF(&spec, fsRdWrPerm, &refNum) != noErr) return false;
    }
    if (SetFPos(refNum, fsFromLEOF, 0) != noErr) {
        FSClose(refNum);
        return false;
    }
    return true;
}

void AppendAndClose(SInt16 refNum, const std::string& bytes) {
    SInt32 count = static_cast<SInt32>(bytes.size());
    FSWrite(refNum, &count, bytes.data());
    FSClose(refNum);
}

// The display path of a file: its POSIX path (UTF-8), its name whole.
std::string DisplayPath(const FSSpec& spec) {
    std::string path;
    if (pv::files::SpecToPath(spec, path) != noErr) return pv::files::RealNamesInText(spec.name.view());
    return path;
}

std::string PosixPath(const FSSpec& spec) {
    char buffer[kPosixPathMax];
    if (PrvSpecToPosixPath(spec.vRefNum, spec.parID, spec.name, buffer, sizeof buffer) != noErr) return {};
    return buffer;
}

// An entry of an error file, in UTF-8 as the whole file is: date, time, the
// file's path and the message (with the files' real names).
void WriteErrorEntry(const std::string& messageUtf8, SInt16 fileIndex, const FSSpec* file) {
    SInt16 refNum = 0;
    if (!OpenErrorFile(fileIndex, refNum)) return;
    const UInt32 now = Prvcurrentseconds();
    Str255 date, time;
    Prvdatestring(now, 0, date);
    Prvtimestring(now, false, time);
    std::string entry = AlertsUtf8(date) + ' ' + AlertsUtf8(time);
    if (file) {
        entry += char(kCR);
        entry += DisplayPath(pv::alerts::ShownFile(*file));
        entry += char(kCR);
        entry += messageUtf8;
        entry += char(kCR);
        entry += char(kCR);
    } else {
        entry += ": ";
        entry += messageUtf8;
        entry += char(kCR);
    }
    AppendAndClose(refNum, entry);
}

// The batch alert: OK goes on, Cancel stops the run. A text that alert 2002's
// Mac Roman parameter text cannot hold whole (a long or non-Roman file name)
// is shown as a standard alert with the same texts and buttons.
void ShowBatchAlert(const Str255& message, const std::string& utf8) {
    bool lossless = true;
    const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    if (utf8.empty() || (lossless && roman.size() <= 255)) {
        if (Alrtausfuehrenmitrueckgabe(kBatchAlert, 1, message, Str255()) == 2) G_abbrechen = true;
        return;
    }
    if (!G_showerrors) return;
    pv::alerts::StandardAlert alert;
    alert.messageUtf8 = utf8;
    alert.explanation.assign("Click Cancel to stop the batch conversion.");
    alert.defaultTitle.assign("OK");
    alert.cancelTitle.assign("Cancel");
    alert.defaultButton = 1;
    alert.cancelButton = 2;
    if (pv::alerts::ShowStandardAlert(alert) == 2) G_abbrechen = true;
}

}  // namespace

namespace pv::alerts {
void SetParamTexts(const Str255& t0, const Str255& t1, const Str255& t2, const Str255& t3) {
    t_paramTexts.text[0] = t0;
    t_paramTexts.text[1] = t1;
    t_paramTexts.text[2] = t2;
    t_paramTexts.text[3] = t3;
}
void GetParamTexts(Str255& t0, Str255& t1, Str255& t2, Str255& t3) {
    t0 = t_paramTexts.text[0];
    t1 = t_paramTexts.text[1];
    t2 = t_paramTexts.text[2];
    t3 = t_paramTexts.text[3];
}
void AnswerAlertsWith(SInt16 item) { g_answer.store(item); }

ScopedShownFile::ScopedShownFile(const FSSpec& written, const FSSpec& shown)
    : ScopedShownFile(written, shown, Str255(shown.name.view())) {}
ScopedShownFile::ScopedShownFile(const FSSpec& written, const FSSpec& shown, const Str255& shownName)
    : written_(written), shown_(shown), shownName_(shownName), outer_(t_shownFile) {
    t_shownFile = this;
}
ScopedShownFile::~ScopedShownFile() { t_shownFile = outer_; }

Str255 ShownName(const Str255& text) {
    Str255 name = text;
    for (const ScopedShownFile* g = t_shownFile; g; g = g->outer_)
        if (!name.empty() && name.view() == g->written_.name.view()) name = g->shownName_;
    return name;
}

FSSpec ShownFile(const FSSpec& file) {
    FSSpec shown = file;
    for (const ScopedShownFile* g = t_shownFile; g; g = g->outer_)
        if (shown.vRefNum == g->written_.vRefNum && shown.parID == g->written_.parID &&
            shown.name.view() == g->written_.name.view())
            shown = g->shown_;
    return shown;
}
Str255 ResultText(const Str255& text, const std::string& utf8) {
    bool lossless = true;
    const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    if (utf8.empty() || !lossless || roman.size() > 255) return text;
    return Str255(roman);
}

Str255 NameText(const std::string& utf8) {
    bool lossless = true;
    std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    const bool fits = roman.size() <= 255;
    if (!fits) roman.resize(255);
    if (lossless && fits) return Str255(roman);
    for (auto it = t_nameTexts.begin(); it != t_nameTexts.end(); ++it)
        if (it->first == roman) {
            t_nameTexts.erase(it);
            break;
        }
    t_nameTexts.emplace_back(roman, utf8);
    if (t_nameTexts.size() > kNameTextsKept) t_nameTexts.pop_front();
    return Str255(roman);
}

std::string ShownNameUtf8(const Str255& text) {
    const Str255 shown = ShownName(text);
    const std::string_view view = shown.view();
    for (auto it = t_nameTexts.rbegin(); it != t_nameTexts.rend(); ++it)
        if (!view.empty() && it->first == view) return it->second;
    std::string real;
    if (pv::files::StandInDiskName(view, real)) return real;
    // A path (POSIX or Mac) whose last part is a stand-in name.
    const std::size_t cut = view.find_last_of("/:");
    if (cut != std::string_view::npos && cut + 1 < view.size() &&
        pv::files::StandInDiskName(view.substr(cut + 1), real))
        return pv::text::MacRomanToUtf8(view.substr(0, cut + 1)) + real;
    return AlertsUtf8(shown);
}

UInt64 ReportCount() { return t_reportCount; }
Report LastReport() { return t_lastReport; }

ScopedLoadingFile::ScopedLoadingFile(const Str255& name)
    : name_(name.empty() && t_loadingFile ? t_loadingFile->name_ : name), outer_(t_loadingFile) {
    // A picture read from inside another file without a name of its own
    // (a container's JPEG, a converter's output) is the user's file.
    t_loadingFile = this;
    pv::graphics::TakePictureRefusal();  // a size refused before belongs to another file
    if (const pv::memory::Refusal r = pv::memory::TakeRefusal(); r.limit != pv::memory::MemoryLimit::fileData)
        pv::memory::NoteRefusal(r.requested, r.room, r.limit);  // so does a file's bound
}
ScopedLoadingFile::~ScopedLoadingFile() { t_loadingFile = outer_; }
const Str255* ScopedLoadingFile::Current() { return t_loadingFile ? &t_loadingFile->name_ : nullptr; }

SInt16 PresetAnswer() { return g_answer.load(); }

ScopedKeptDeliveries::ScopedKeptDeliveries(KeptDeliveries& into) : outer_(t_kept) { t_kept = &into; }
ScopedKeptDeliveries::~ScopedKeptDeliveries() { t_kept = outer_; }

void DeliverKept(KeptDeliveries& kept) {
    KeptDeliveries now;
    now.swap(kept);
    for (auto& delivery : now) delivery();
}
void SetSlideshowErrorSwitch(SInt32 value) { g_slideshowErrorSwitch.store(value); }
void SetEchoStream(std::FILE* stream) { g_echoStream.store(stream); }
UInt64 EchoedLineCount() { return g_echoedLines.load(); }
SInt32 SlideshowErrorSwitch() { return g_slideshowErrorSwitch.load(); }
}  // namespace pv::alerts

void Diagnosezeileausgeben(const std::string& line) {
    if (Kept([line] { Diagnosezeileausgeben(line); })) return;
    if (VerboseConsole()) WriteDiagnostic(line);
}

void MyDebugStr(const Str255& text) {
    Diagnosezeileausgeben("Pixvane: " + AlertsUtf8(text));
}

void FehlerInDatei(const Str255& message, SInt16 fileIndex, const FSSpec* file) {
    if (t_kept) {
        const bool named = file != nullptr;
        const FSSpec shown = named ? pv::alerts::ShownFile(*file) : FSSpec();
        Kept([message, fileIndex, named, shown] { FehlerInDatei(message, fileIndex, named ? &shown : nullptr); });
        return;
    }
    WriteErrorEntry(pv::files::RealNamesInText(message.view()), fileIndex, file);
}

void Fehlerindateimitstringconst(SInt16 n, SInt16 fileIndex, const FSSpec* file) {
    Str255 message;
    Stringholen(n, message);
    FehlerInDatei(message, fileIndex, file);
}

void Messageindatei(const Messageindateirec& entry) {
    if (t_kept) {
        Messageindateirec shown = entry;
        shown.quellspec = pv::alerts::ShownFile(entry.quellspec);
        shown.zielspec = pv::alerts::ShownFile(entry.zielspec);
        Kept([shown] { Messageindatei(shown); });
        return;
    }
    SInt16 refNum = 0;
    if (!OpenErrorFile(entry.dateiindex, refNum)) return;
    // UTF-8 throughout, as the error file's other entries: the paths, and
    // the texts with the files' real names.
    std::string line = PosixPath(pv::alerts::ShownFile(entry.quellspec));
    line += pv::files::RealNamesInText(entry.quellstr.view());
    line += PosixPath(pv::alerts::ShownFile(entry.zielspec));
    line += pv::files::RealNamesInText(entry.zielstr.view());
    line += char(kCR);
    AppendAndClose(refNum, line);
}

namespace {
void DeliverMessage(SInt16 message, const Str255& text, const std::string& utf8, SInt32 context);
}  // namespace

void ALRTOK(SInt16 message, const Str255& fileText1, const Str255& fileText2, SInt32 context) {
    Str255 text;
    PVGetIndString(text, kMessageList, message);
    // A reader that names no file in a message about "the file #": the file
    // being read (a reader deep inside another file has no name at hand).
    Str255 name1 = fileText1;
    if (const Str255* loading = pv::alerts::ScopedLoadingFile::Current(); name1.empty() && loading) {
        const std::string_view v = text.view();
        const std::size_t mark = v.find('#');
        if (mark != std::string_view::npos && mark >= 5 && v.substr(mark - 5, 5) == "file ") name1 = *loading;
    }
    const Str255 text1 = pv::alerts::ShownName(name1), text2 = pv::alerts::ShownName(fileText2);
    Diagnosezeileausgeben("[PV] Error (ALRTOK): " + std::to_string(message) + " at: " + AlertsUtf8(text1) + AlertsUtf8(text2));
    if (text.empty()) return;
    // The whole text in UTF-8 as well, with the file names as they are on
    // disk (a Mac Roman message of 255 bytes cannot hold a long name).
    std::string utf8 = AlertsUtf8(text);
    text.assign(InsertAtMarks(text.view(), text1.view(), text2.view()));
    utf8 = InsertAtMarks(utf8, pv::alerts::ShownNameUtf8(text1), pv::alerts::ShownNameUtf8(text2));
    NoteReport(message, 0, utf8);
    if (Kept([message, text, utf8, context, report = t_lastReport] {
            NoteDeliveredReport(report);
            DeliverMessage(message, text, utf8, context);
        }))
        return;
    DeliverMessage(message, text, utf8, context);
}

namespace {

// ALRTOK's delivery of its finished text.
void DeliverMessage(SInt16 message, const Str255& text, const std::string& utf8, SInt32 context) {
    pv::alerts::SetParamTexts(text, Str255(), Str255(), Str255());
    Echo(utf8);
    const bool outer = !t_inMessage;
    t_inMessage = true;
    struct Leave {
        bool outer;
        ~Leave() {
            if (outer) t_inMessage = false;
        }
    } leave{outer};

    // What scripts, replies and the kept message get names the files by
    // their real names where the text can hold them.
    if (G_scriptaktiv || BatchSilentMode()) {
        G_ScriptResultStr = pv::alerts::ResultText(text, utf8);
        G_scriptfehler = -1;
        return;
    }
    if (!G_messagenormal) {
        G_messagestr = pv::alerts::ResultText(text, utf8);
        return;
    }
    if (G_evtflag) {
        G_evtcode = static_cast<SInt16>(-message);
        G_evtmsgstr = pv::alerts::ResultText(text, utf8);
        return;
    }
    switch (context) {
        case 2:
            if (pv::alerts::SlideshowErrorSwitch() != 0 &&
                Alrtausfuehrenmitrueckgabe(kSlideshowAlert, 2, Str255(), Str255()) == 2)
                G_abbrechen = true;
            return;
        case 4:
            if (BrowserLogging()) WriteErrorEntry(utf8, kBrowserErrorFile, nullptr);
            return;
        case 1:
            if (BatchShowErrorsInFile())
                WriteErrorEntry(utf8, kBatchErrorFile, &G_fehlerindateispecrec);
            else
                ShowBatchAlert(text, utf8);
            return;
        default: {
            pv::alerts::StandardAlert alert;
            alert.message = text;
            if (utf8 != AlertsUtf8(text)) alert.messageUtf8 = utf8;
            alert.defaultTitle = "OK";
            alert.defaultButton = 1;
            alert.cancelButton = 2;
            pv::alerts::ShowStandardAlert(alert);
            return;
        }
    }
}

// The delivery of an alert shown by number with its two texts.
SInt16 DeliverAlert(SInt16 alertId, SInt32 context, const Str255& text1, const Str255& text2) {
    EchoAlert(alertId, text1, text2);
    if (G_scriptaktiv) {
        G_scriptfehler = -1;
        G_ScriptResultStr = AlertIdText(alertId);
        return 1;
    }
    if (!G_messagenormal) {
        G_messagestr = AlertIdText(alertId);
        return 1;
    }
    // Browser errors are logged or dropped; slideshow errors are logged when
    // browser logging is on and shown otherwise (the slideshow's error
    // switch has already let them through).
    if (context == 4 || (context == 2 && BrowserLogging())) {
        if (BrowserLogging()) FehlerInDatei(AlertIdText(alertId), kBrowserErrorFile, nullptr);
        return 1;
    }
    if (context == 1 && BatchShowErrorsInFile()) {
        FehlerInDatei(AlertIdText(alertId), kBatchErrorFile, &G_fehlerindateispecrec);
        return 1;
    }
    if (!G_showerrors) return 1;
    pv::alerts::SetParamTexts(text1, text2, Str255(), Str255());
    return pv::alerts::ShowAlert(alertId, t_paramTexts.text);
}

// The delivery of an alert shown by number with the four texts it keeps.
void DeliverAlertTexts(SInt16 alertId, SInt32 context, const Str255 (&texts)[4]) {
    EchoAlert(alertId, texts, 4);
    if (G_scriptaktiv) {
        G_scriptfehler = -1;
        G_ScriptResultStr = AlertIdText(alertId);
        return;
    }
    if (!G_messagenormal) {
        G_messagestr = AlertIdText(alertId);
        return;
    }
    if (context == 4 || (context == 2 && BrowserLogging())) {
        if (BrowserLogging()) FehlerInDatei(AlertIdText(alertId), kBrowserErrorFile, nullptr);
        return;
    }
    if (context == 1 && BatchShowErrorsInFile()) {
        FehlerInDatei(AlertIdText(alertId), kBatchErrorFile, &G_fehlerindateispecrec);
        return;
    }
    if (!G_showerrors) return;
    pv::alerts::ShowAlert(alertId, texts);
}

}  // namespace

SInt16 Alrtausfuehrenmitrueckgabe(SInt16 alertId, SInt32 context, const Str255& fileText1,
                                  const Str255& fileText2) {
    const Str255 text1 = pv::alerts::ShownName(fileText1), text2 = pv::alerts::ShownName(fileText2);
    const bool noted = !t_inMessage;
    if (noted) NoteReport(0, alertId, AlertWords(alertId, text1, text2));
    if (Kept([alertId, context, text1, text2, noted, report = t_lastReport] {
            if (noted) NoteDeliveredReport(report);
            DeliverAlert(alertId, context, text1, text2);
        }))
        return 1;
    return DeliverAlert(alertId, context, text1, text2);
}

void Alrtausfuehren(SInt16 alertId, SInt32 context) {
    // Alert texts ^0 to ^3 stay as the caller set them: passing two empty
    // texts through Alrtausfuehrenmitrueckgabe would wipe the four texts that
    // the out-of-memory alerts carry.
    struct Texts {
        Str255 t[4];
    } texts;
    for (int i = 0; i < 4; ++i) texts.t[i] = pv::alerts::ShownName(t_paramTexts.text[i]);
    const bool noted = !t_inMessage;
    if (noted) NoteReport(0, alertId, AlertWords(alertId, texts.t, 4));
    if (Kept([alertId, context, texts, noted, report = t_lastReport] {
            if (noted) NoteDeliveredReport(report);
            DeliverAlertTexts(alertId, context, texts.t);
        }))
        return;
    DeliverAlertTexts(alertId, context, texts.t);
}

namespace {

constexpr SInt16 kCannotBeReadMessage = 1922;  // list 400: "The file # cannot be read: #"

// A count with its thousands apart: 60,000.
std::string Grouped(SInt64 n) {
    std::string digits = std::to_string(n);
    for (std::ptrdiff_t at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

void Systemalrtausfuehren(SInt16 error, const Str255& writtenName, SInt32 context) {
    // A reader that reports an error without the file's name: the file being read.
    const Str255* loading = pv::alerts::ScopedLoadingFile::Current();
    const Str255 fileName =
        pv::alerts::ShownName(writtenName.empty() && loading ? *loading : writtenName);
    t_pendingStatus = error;
    struct Clear {
        ~Clear() { t_pendingStatus = 0; }
    } clear;
    Diagnosezeileausgeben("[PV] Error: " + std::to_string(error) + " at file: " + AlertsUtf8(fileName));
    const pv::graphics::PictureRefusal picture = pv::graphics::TakePictureRefusal();
    const bool uebergross = picture.width > 0 &&
                            (picture.maxSide > 0 || picture.width * picture.height >
                                                        SInt64(pv::graphics::kMaxImageSide) * pv::graphics::kMaxImageSide);
    if (error == memFullErr && !uebergross) {
        // A buffer larger than the file being read can code: the file is
        // damaged, whatever memory is left.
        const pv::memory::Refusal r = pv::memory::TakeRefusal();
        if (r.limit == pv::memory::MemoryLimit::fileData && loading) {
            t_pendingStatus = 0;
            ALRTOK(kCannotBeReadMessage, fileName,
                   Str255(picture.width > 0
                              ? "it is damaged: its header claims a picture of " + Grouped(picture.width) + " x " +
                                    Grouped(picture.height) + " pixels, far larger than its data can hold"
                              : std::string("it is damaged: its header claims a picture far larger than its data can hold")),
                   context);
            return;
        }
        if (r.limit != pv::memory::MemoryLimit::none) pv::memory::NoteRefusal(r.requested, r.room, r.limit);
    }
    if (error == memFullErr && picture.width > 0) {
        const SInt64 side = pv::graphics::kMaxImageSide;
        if (picture.maxSide > 0) {
            t_pendingStatus = 0;
            pv::memory::TakeRefusal();
            ALRTOK(kCannotBeReadMessage, fileName,
                   Str255("it claims a picture of " + Grouped(picture.width) + " x " + Grouped(picture.height) +
                          " pixels, a side longer than the " + Grouped(picture.maxSide) +
                          " pixels a picture may have: the file is damaged"),
                   context);
            return;
        }
        if (picture.width * picture.height > side * side) {
            // More than any picture opened here: what the file claims, in words.
            t_pendingStatus = 0;
            pv::memory::TakeRefusal();
            ALRTOK(kCannotBeReadMessage, fileName,
                   Str255("it claims a picture of " + Grouped(picture.width) + " x " + Grouped(picture.height) +
                          " pixels, more than the " + Grouped(side) + " x " + Grouped(side) +
                          " Pixvane opens: the file is damaged, or its picture too large to open"),
                   context);
            return;
        }
        // Under that size but over what memory leaves: how much it needs.
        if (pv::memory::Refusal r = pv::memory::TakeRefusal(); r.limit != pv::memory::MemoryLimit::none) {
            pv::memory::NoteRefusal(r.requested, r.room, r.limit);
        } else {
            const pv::memory::MachineMemory m = pv::memory::CurrentMachineMemory();
            pv::memory::NoteRefusal(Size(picture.width * picture.height * 4), m.bytes, m.limit);
        }
    }
    switch (error) {
        case -1857: return;  // the user cancelled a drag: nothing to report
        case -8795: ALRTOK(226, fileName, Str255(), context); return;
        case -5000: ALRTOK(154, fileName, Str255(), context); return;
        case 128: ALRTOK(77, Decimal(error), fileName, context); return;
        default: break;
    }
    Str255 errorText = Decimal(error);
    if (Handle h = GetResource(kErrorTextType, error)) {
        // Two length-prefixed strings: the error's name, then its explanation.
        const auto* bytes = reinterpret_cast<const UInt8*>(*h);
        const Size size = *h ? GetHandleSize(h) : 0;
        if (size >= 1) {
            const Size second = 1 + Size(bytes[0]);
            if (second < size && second + 1 + Size(bytes[second]) <= size) {
                std::string text = "\"";
                text.append(reinterpret_cast<const char*>(bytes + second + 1), bytes[second]);
                text += " (" + std::to_string(error) + ")";
                // Which limit the memory met, and what it left.
                if (error == memFullErr)
                    text += ": " + pv::memory::RefusalText(pv::memory::TakeRefusal()) +
                            "; close other images or windows, or work on a smaller image";
                text += "\"";
                errorText.assign(text);
            }
        }
        ReleaseResource(h);
    }
    if (fileName.empty())
        ALRTOK(28, errorText, Str255(), context);
    else
        ALRTOK(29, errorText, fileName, context);
}

namespace {

constexpr SInt16 kCancelTitleString = 2000;
constexpr UInt32 kAlertFlashTicks = 8;

// The title of button `item` of the alert (empty when the item is no button).
Str255 ButtonTitle(DialogRef dialog, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    Str255 title;
    const DialogItemType base = kind & ~kItemDisableBit;
    ControlRef control = nullptr;
    if (base >= kButtonDialogItem && base <= kResourceControlDialogItem &&
        GetDialogItemAsControl(dialog, item, &control) == noErr && control)
        GetControlTitle(control, title);
    return title;
}

}  // namespace

Boolean Alrttastenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    if (!event || !item) return false;
    if (event->what == kHighLevelEvent) {
        // Apple events are served while the alert waits, as in the modal
        // dialogs: an open queues its files for the main loop, a script gets
        // its answer.
        if (auto f = pv::services::Shell().HighLevelEventAusfuehren) f(event);
        return false;
    }
    if (event->what == updateEvt) {
        WindowRef window = reinterpret_cast<WindowRef>(event->message);
        if (window != GetDialogWindow(dialog)) {
            if (auto f = pv::services::Shell().UpdateEventAusfuehren) f(window);
            SetThemeCursor(kThemeArrowCursor);
        }
        return false;
    }
    if (event->what != keyDown && event->what != autoKey) return false;
    const Str255 titles[3] = {ButtonTitle(dialog, 1), ButtonTitle(dialog, 2), ButtonTitle(dialog, 3)};
    unsigned char ch = static_cast<unsigned char>(event->message & charCodeMask);
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    DialogItemIndex chosen = 0;
    if (Returntaste(ch)) {
        // The default button, the one drawn framed (item 1 unless the alert
        // makes item 2 its default, as a question whose answer cannot be
        // taken back does).
        const DialogItemIndex standard = GetDialogDefaultItem(dialog);
        chosen = standard >= 1 && standard <= 3 ? standard : 1;
    } else if (Canceltaste(ch, event->modifiers)) {
        Str255 cancelTitle;
        if (StringHandle h = GetString(kCancelTitleString); h && *h) cancelTitle = Str255(reinterpret_cast<ConstStringPtr>(*h));
        for (DialogItemIndex i = 1; i <= 3 && chosen == 0; ++i)
            if (!cancelTitle.empty() && titles[i - 1] == cancelTitle) chosen = i;
    } else if (event->modifiers & cmdKey) {
        if (!titles[1].empty() && titles[1][1] == ch)
            chosen = 2;
        else if (!titles[2].empty() && titles[2][1] == ch)
            chosen = 3;
    }
    if (chosen == 0) return false;
    // The chosen button shows pressed for a moment.
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, chosen, &control) == noErr && control) {
        HiliteControl(control, kControlButtonPart);
        const UInt32 until = TickCount() + kAlertFlashTicks;
        while (TickCount() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        HiliteControl(control, kControlNoPart);
    }
    *item = chosen;
    return true;
}

SInt16 Mystandardalert(const Str255& message, const Str255& explanation, const Str255& defaultTitle,
                       const Str255& cancelTitle, const Str255& otherTitle, SInt16 defaultButton) {
    pv::alerts::StandardAlert alert;
    alert.message = message;
    alert.explanation = explanation;
    alert.defaultTitle = defaultTitle;
    alert.cancelTitle = cancelTitle;
    alert.otherTitle = otherTitle;
    alert.defaultButton = defaultButton;
    alert.cancelButton = defaultButton == 1 ? 2 : 1;
    if (Kept([alert] { pv::alerts::ShowStandardAlert(alert); })) return defaultButton;
    return pv::alerts::ShowStandardAlert(alert);
}
