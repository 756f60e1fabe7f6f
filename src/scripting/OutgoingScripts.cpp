// Running scripts, and the hand-offs to other programs (see OutgoingScripts.h).
#include "scripting/OutgoingScripts.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bridges/PosixPath.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvFinderComments.h"
#include "bridges/PrvPackage.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/NotAvailable.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/AppleDouble.h"
#include "scripting/GpsDisplay.h"
#include "scripting/ScriptFrame.h"

namespace {

// Larger files are no scripts of the text form.
constexpr std::size_t kGroessteskript = 16u * 1024 * 1024;

// Shared by the runners: each run overwrites it, so Runmeldung speaks of the last run only.
// Runmeldung hands out a reference to this string, so a caller that needs the text beyond the next
// run must copy it.
std::string g_runmeldung;
pv::outgoing::detail::Textformleser g_textformleser = nullptr;

constexpr const char* kKeinskripttext =
    "Running script texts is not available in this version: only script files in the text form of pixvane-script run.";
constexpr const char* kKeinkompiliertesskript =
    "Running compiled scripts is not available in this version: only script files in the text form of pixvane-script "
    "run.";

// Whether the bytes are UTF-8 text without zero bytes (the text form);
// compiled scripts and other binary data are not.
bool Textform(const std::string& daten) {
    // These bytes are plain ASCII, so the decoding below might accept such data as text; the
    // signature has to be tested first.
    if (daten.rfind("FasdUAS", 0) == 0) return false;  // a compiled script's data
    std::size_t i = 0;
    const std::size_t n = daten.size();
    // Strict UTF-8 decoding: the lead byte gives the number of following bytes and the first bits
    // of the value. E2 82 AC, for example, has two following bytes and yields 2, then 0x82, then
    // 0x20AC. An empty text passes.
    while (i < n) {
        const auto c = static_cast<unsigned char>(daten[i]);
        if (c == 0) return false;
        std::size_t folge = 0;
        UInt32 wert = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            folge = 1;
            wert = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            folge = 2;
            wert = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            folge = 3;
            wert = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must lie within the data: with two bytes left and two following bytes
        // needed, 2 <= 2 refuses it before anything is read past the end.
        if (n - i <= folge) return false;
        for (std::size_t k = 1; k <= folge; ++k) {
            const auto f = static_cast<unsigned char>(daten[i + k]);
            if ((f & 0xC0) != 0x80) return false;
            wert = (wert << 6) | (f & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are no text.
        static constexpr UInt32 kKleinster[4] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of following bytes. C0 80 gives 0, which is below
        // 0x80, and is refused as an overlong form.
        if (wert < kKleinster[folge] || wert > 0x10FFFF || (wert >= 0xD800 && wert <= 0xDFFF)) return false;
        i += folge + 1;
    }
    return true;
}

// Reads at most kGroessteskript + 1 bytes of the file's data.
OSErr Dateilesen(const std::string& pfad, std::string& daten) {
    std::error_code fehler;
    // A folder or other special file answers paramErr, a missing one fnfErr.
    if (!std::filesystem::is_regular_file(pfad, fehler)) return std::filesystem::exists(pfad, fehler) ? paramErr : fnfErr;
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return permErr;
    // The one byte beyond the limit lets the caller tell a file of exactly the largest size from a
    // larger one without reading all of it.
    daten.assign(kGroessteskript + 1, '\0');
    f.read(daten.data(), std::streamsize(daten.size()));
    // A file shorter than the buffer sets the end and fail flags, which is the normal case here;
    // only a bad stream is an error.
    if (f.bad()) return ioErr;
    daten.resize(std::size_t(f.gcount()));
    return noErr;
}

std::string Zeilentext(SInt32 zeile, const std::string& text) {
    return zeile > 0 ? "Line " + std::to_string(zeile) + ": " + text : text;
}

// Delivers one event to this application's own handlers and waits for the
// answer: 0, or the event's error number (its text into `fehler`).
OSErr Zustellen(AppleEvent& event, std::string& fehler) {
    const ProcessSerialNumber prozess{0, kCurrentProcess};
    AEDesc adresse;
    OSErr status = AECreateDesc(typeProcessSerialNumber, &prozess, sizeof prozess, &adresse);
    // The event is addressed anew to this process, whatever target it was given when it was read.
    if (status == noErr) status = AEPutAttributeDesc(&event, keyAddressAttr, &adresse);
    AEDisposeDesc(&adresse);
    if (status != noErr) {
        fehler = pv::ae::ErrorText(status);
        return status;
    }
    AppleEvent antwort;
    status = AESend(&event, &antwort, kAEWaitReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
                    nullptr);
    SInt32 nummer = 0;
    Size groesse = 0;
    DescType typ = 0;
    // AESend's own status covers the sending, while a handler may report its failure only in the
    // reply. The reply's number is used when the sending itself went well, and a number of 0 is no
    // error.
    if (antwort.descriptorType != typeNull &&
        AEGetParamPtr(&antwort, keyErrorNumber, typeSInt32, &typ, &nummer, sizeof nummer, &groesse) == noErr &&
        nummer != 0 && status == noErr)
        status = OSErr(nummer);
    if (status != noErr) {
        fehler.clear();
        if (antwort.descriptorType != typeNull &&
            AESizeOfParam(&antwort, keyErrorString, &typ, &groesse) == noErr && groesse > 0) {
            std::string text(std::size_t(groesse), '\0');
            // The size was asked for the text as stored, but the text is read as UTF-8, so the
            // reported size is limited to the buffer before the bytes are taken over.
            if (AEGetParamPtr(&antwort, keyErrorString, typeUTF8Text, &typ, text.data(), groesse, &groesse) == noErr)
                fehler.assign(text.data(), std::min<std::size_t>(text.size(), std::size_t(groesse)));
        }
        // Without a text in the reply, the general text for the status stands in, so a failure
        // always has a message.
        if (fehler.empty()) fehler = pv::ae::ErrorText(status);
    }
    AEDisposeDesc(&antwort);
    return status;
}

}  // namespace

namespace pv::outgoing {

const std::string& Runmeldung() { return g_runmeldung; }

namespace detail {
void SetTextformleser(Textformleser leser) { g_textformleser = leser; }
}  // namespace detail

}  // namespace pv::outgoing

OSErr RunScriptText(const char*, SInt32) {
    g_runmeldung = kKeinskripttext;
    Diagnosezeileausgeben("PV: " + g_runmeldung);
    return unimpErr;
}

OSErr RunCompiledScriptFile(const FSSpec& file) {
    // Cleared first, so a message of an earlier run cannot be taken for this one's.
    g_runmeldung.clear();
    std::string pfad, daten;
    OSErr status = pv::files::SpecToPath(file, pfad);
    if (status == noErr) status = Dateilesen(pfad, daten);
    if (status != noErr) return status;
    std::vector<UInt8> ressourcen;
    // The resource fork is read only when the data fork is empty. A file with both forks empty
    // goes on as an empty script text.
    const bool nurressourcen = daten.empty() && pv::files::ReadResourceFork(pfad, ressourcen) == noErr &&
                               !ressourcen.empty();  // a compiled script kept in the resource fork
    if (daten.size() > kGroessteskript || nurressourcen || !Textform(daten)) {
        g_runmeldung = kKeinkompiliertesskript;
        Diagnosezeileausgeben("PV: " + g_runmeldung);
        return unimpErr;
    }
    std::vector<pv::outgoing::Textformereignis> ereignisse;
    std::string fehler;
    // The script's own folder is the base for its relative paths: for /home/a/test.txt it is
    // /home/a.
    const std::string ordner = pfad.substr(0, pfad.find_last_of('/') == std::string::npos ? 0 : pfad.find_last_of('/'));
    // The whole text is read into events before the first is delivered, so a line that is not
    // understood keeps the entire script from running.
    status = (g_textformleser ? g_textformleser : pv::outgoing::Textformlesen)(daten, ordner, ereignisse, fehler);
    // Delivery stops at the first failure. Events delivered before it keep their effect; nothing
    // is taken back.
    for (std::size_t i = 0; status == noErr && i < ereignisse.size(); ++i) {
        status = Zustellen(ereignisse[i].event, fehler);
        if (status != noErr) fehler = Zeilentext(ereignisse[i].zeile, fehler);
    }
    // Every event is disposed here, also those not delivered and those the reader left after a
    // failure.
    for (pv::outgoing::Textformereignis& e : ereignisse) AEDisposeDesc(&e.event);
    if (status != noErr) {
        g_runmeldung = fehler.empty() ? pv::ae::ErrorText(status) : fehler;
        Diagnosezeileausgeben("PV: " + g_runmeldung);
    }
    return status;
}

OSErr LoadScriptFromResources(const char* fileName, Handle& data) {
    // Set before any check, so the caller finds nil on every failure.
    data = nullptr;
    if (!fileName) return paramErr;
    FSSpec ordner{}, datei{};
    OSErr status = PrvGetResourcesFolderSpec(ordner);
    SInt32 ordnerid = 0;
    // The folder's spec names the folder within its parent; the file needs the folder's own
    // directory ID as its parent.
    if (status == noErr) status = GetSpecRecDirID(ordner, ordnerid);
    Str255 name;
    CToPStr(fileName, name);
    if (status == noErr) status = FSMakeFSSpec(ordner.vRefNum, ordnerid, Str63(name), &datei);
    if (status != noErr) return status;
    Ptr block = nullptr;
    SInt32 laenge = 0;
    status = PrvReadFileData(datei, block, laenge);
    if (status != noErr) return status;
    // The file's data comes as a pointer block and is copied into a handle. The block is disposed
    // on both ways out, and `data` is set only once the copy is complete.
    Handle h = NewHandle(laenge);
    if (!h) {
        DisposePtr(block);
        return memFullErr;
    }
    if (laenge > 0) std::memcpy(*h, block, std::size_t(laenge));
    DisposePtr(block);
    data = h;
    return noErr;
}

OSErr ExecuteScriptWithEvent(const AEDesc*, const AppleEvent*) { return paramErr; }

OSErr SetFinderCommentWithScript(const FSSpec& file, const char* comment, SInt32 length) {
    // A nil comment is allowed with length 0, the form that removes the comment.
    if (length < 0 || (length > 0 && !comment)) return paramErr;
    std::string pfad;
    OSErr status = pv::files::SpecToPath(file, pfad);
    if (status != noErr) return status;
    return OSErr(PrvSetFinderComment(pfad.c_str(), comment, length));
}

OSErr ExportToIDVDWithScript(const FSSpec*, SInt32, const Str255&, const Str255&) {
    Befehlnichtverfuegbar(Str255("Export to DVD"));
    return unimpErr;
}

OSErr ShowInGoogleEarthWithScript(double latitude, double longitude, double, double, double, double, bool,
                                  const std::string& labelUtf8) {
    return pv::gps::Karteoeffnen(latitude, longitude, labelUtf8);
}

OSErr SendFilesToDiscLabelScript(const FSSpec*, SInt32 count) {
    // An empty selection is no failure, so it is answered before the alert can appear.
    if (count < 1) return noErr;
    Befehlnichtverfuegbar(Str255("Disc Label"));
    return unimpErr;
}
