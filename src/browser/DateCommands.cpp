// The browser's date commands: their dialogs and own per-file routines
// (see DateCommands.h).
#include "browser/DateCommands.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "browser/CommandDialogs.h"
#include "browser/ExifCommands.h"
#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Messages.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/OutsideTools.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr SInt16 kDatumdialog = 469;
constexpr SInt16 kExifverschiebendialog = 462;
constexpr SInt16 kExifreihedialog = 471;
constexpr SInt16 kDateiverschiebendialog = 4052;
constexpr SInt16 kMusterdialog = 4064;
constexpr SInt16 kSoftwarefrage = 2017;
constexpr SInt16 kMeldungvor1970 = 273;       // message: dates before 1970 cannot be set
constexpr SInt16 kKeindatumalert = 31160;        // the name gives no valid date

// Remembered positions (slots of the dialog positions); dialogs 462 and 471
// share one.
constexpr SInt16 kPosDatumdialog = 182;
constexpr SInt16 kPosExifdatum = 181;
constexpr SInt16 kPosDateiverschieben = 188;
constexpr SInt16 kPosMuster = 189;

bool DateVerbose() { return Befehlseinstellungen().Miscverboseconsole != 0; }
bool DateKeep() { return Befehlseinstellungen().Browserkeepfiledateaftermetadatachange != 0; }

// The date and time texts of dialog 469: "YYYY-MM-DD" and "HH:MM:SS".
std::string DateDayText(SInt64 sekunden) {
    // The casts to long long match the %lld formats whatever integer type SInt64 is. Month and day
    // are padded to two digits and the year to four, so the text reads back through
    // DateThreeNumbers.
    const Datumzeit d = Sekundenzudatum(sekunden);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(d.jahr),
                  static_cast<long long>(d.monat), static_cast<long long>(d.tag));
    return text;
}

std::string DateTimeText(SInt64 sekunden) {
    const Datumzeit d = Sekundenzudatum(sekunden);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(d.stunde),
                  static_cast<long long>(d.minute), static_cast<long long>(d.sekunde));
    return text;
}

// Three numbers separated by anything but digits; false for any other text.
bool DateThreeNumbers(const std::string& text, SInt64 (&zahl)[3]) {
    // Space, '-', ':', '.' and '/' may stand between, before or after the numbers, in runs of any
    // length: "2024-03-05" and "2024. 3. 5" both give 2024, 3, 5. A '-' is a separator, not a
    // sign, so no number comes out negative.
    int n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (text[i] != ' ' && text[i] != '-' && text[i] != ':' && text[i] != '.' && text[i] != '/') return false;
            ++i;
            continue;
        }
        // A fourth number makes the text invalid instead of being dropped, and the test also keeps
        // the write below inside the three elements of zahl.
        if (n == 3) return false;
        SInt64 v = 0;
        std::size_t ziffern = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // At most six digits count as a number, so v stays below 1,000,000 and cannot
            // overflow. Leading zeros count too: "0002024" has seven digits and is refused.
            if (++ziffern > 6) return false;
            v = v * 10 + (text[i++] - '0');
        }
        zahl[n++] = v;
    }
    return n == 3;
}

// The month must already be 1 to 12, because it indexes the table directly. February has 29 days
// in 2024 and 2000, but 28 in 1900, which divides by 100 and not by 400.
SInt64 DateDaysInMonth(SInt64 jahr, SInt64 monat) {
    static constexpr int kTage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
    return monat == 2 && schalt ? 29 : kTage[monat - 1];
}

bool DateValid(const Datumzeit& d) {
    // The month's range is tested before DateDaysInMonth is reached; && stops at the first
    // failure, so a month of 0 or 13 never indexes the table. Keep that order when adding a test.
    return d.jahr >= 1 && d.jahr <= 9999 && d.monat >= 1 && d.monat <= 12 && d.tag >= 1 &&
           d.tag <= DateDaysInMonth(d.jahr, d.monat) && d.stunde >= 0 && d.stunde <= 23 && d.minute >= 0 &&
           d.minute <= 59 && d.sekunde >= 0 && d.sekunde <= 59;
}

// The moment of a date text and a time text; false when either does not
// parse into a valid date.
bool DateFromTexts(const std::string& tag, const std::string& zeit, Datumzeit& d) {
    SInt64 t[3] = {}, z[3] = {};
    // When a text does not parse, d keeps its old contents. When both parse, d is filled before it
    // is checked: "2023-02-29" with "12:00:00" stores that date and still returns false, so d may
    // be used after true alone.
    if (!DateThreeNumbers(tag, t) || !DateThreeNumbers(zeit, z)) return false;
    d = Datumzeit{t[0], t[1], t[2], z[0], z[1], z[2]};
    return DateValid(d);
}

std::string DateItemText(DialogRef d, SInt16 item) {
    Str255 s;
    Itemtextholen(d, item, s);
    return s.str();
}

void DateSetItem(DialogRef d, SInt16 item, const std::string& text) { ItemTextSetzen(d, item, Str255(text)); }

// The file's long name (UTF-8), as the file system holds it.
std::string DateLongName(const FSSpec& datei) {
    std::string pfad;
    // Without a path the name in the spec serves instead. Its first byte is the length of a Pascal
    // string, so 0 there means an empty name.
    if (pv::files::SpecToPath(datei, pfad) != noErr) return datei.name[0] ? std::string(Str255(datei.name).str()) : "";
    // If the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole text is
    // taken as the name.
    return pfad.substr(pfad.rfind('/') + 1);
}

}  // namespace

// Both dates go in as proposals and come back changed only on OK, each only if its own checkbox (3
// creation, 4 modification) is on. Items 5 and 6 hold the creation day and time, 7 and 8 the
// modification ones. Radio-like switches 9 and 10 link the pairs: with 9 the creation date leads,
// with 10 the modification date.
bool Dateidatumdialog(SInt64& erstellt, SInt64& geaendert) {
    Parameterrec& p = Befehlseinstellungen();
    SInt32& position = G_dialogposptr->pos[kPosDatumdialog];
    DialogRef d = ModalZeichnen(kDatumdialog, position);
    if (!d) return false;
    Controlstatussetzen(d, 3, p.Browsersetcreationdate != 0);
    Controlstatussetzen(d, 4, p.Browsersetmodificationdate != 0);
    DateSetItem(d, 5, DateDayText(erstellt));
    DateSetItem(d, 6, DateTimeText(erstellt));
    DateSetItem(d, 7, DateDayText(geaendert));
    DateSetItem(d, 8, DateTimeText(geaendert));
    Controlstatussetzen(d, 9, p.Browserdatesettings == 1);
    Controlstatussetzen(d, 10, p.Browserdatesettings == 2);
    Integersetzen(d, 11, p.Browsersetdateoffset);
    // A link remembered from the last use is applied before the first wait, so the following pair
    // already shows the leader's texts.
    if (p.Browserdatesettings == 1) {
        DateSetItem(d, 7, DateItemText(d, 5));
        DateSetItem(d, 8, DateItemText(d, 6));
    } else if (p.Browserdatesettings == 2) {
        DateSetItem(d, 5, DateItemText(d, 7));
        DateSetItem(d, 6, DateItemText(d, 8));
    }
    Itemtextselektieren(d, 5);
    SInt16 item = 0;
    Datumzeit e, g;
    for (;;) {
        // A linked pair follows its leader while it is typed.
        if (Controlstatusholen(d, 9)) {
            // The follower is written only where its text differs. Without the comparison its
            // items would be set again on every pass of the loop, even when nothing was typed.
            if (DateItemText(d, 7) != DateItemText(d, 5)) DateSetItem(d, 7, DateItemText(d, 5));
            if (DateItemText(d, 8) != DateItemText(d, 6)) DateSetItem(d, 8, DateItemText(d, 6));
        } else if (Controlstatusholen(d, 10)) {
            if (DateItemText(d, 5) != DateItemText(d, 7)) DateSetItem(d, 5, DateItemText(d, 7));
            if (DateItemText(d, 6) != DateItemText(d, 8)) DateSetItem(d, 6, DateItemText(d, 8));
        }
        // Each link can be switched on only while the other is off, so the two pairs can never
        // both be leader. Both may be off, and then the dates are independent.
        Controlflagsetzen(d, 9, !Controlstatusholen(d, 10));
        Controlflagsetzen(d, 10, !Controlstatusholen(d, 9));
        // OK is available only while all four texts parse, including those of a date whose
        // checkbox is off.
        const bool lesbar = DateFromTexts(DateItemText(d, 5), DateItemText(d, 6), e) &&
                            DateFromTexts(DateItemText(d, 7), DateItemText(d, 8), g);
        Controlflagsetzen(d, 1, lesbar);
        // The state is asked here, before the wait, and once more after it; either answer is
        // enough to end a dialog whose dates were refused.
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 2) break;
        if (item == 3 || item == 4) Checkbox(d, item);
        if (item == 9 || item == 10) {
            Checkbox(d, item);
            // Switching a link on copies the leader's texts at once; switching it off leaves both
            // pairs as they stand.
            if (item == 9 && Controlstatusholen(d, 9)) {
                DateSetItem(d, 7, DateItemText(d, 5));
                DateSetItem(d, 8, DateItemText(d, 6));
            }
            if (item == 10 && Controlstatusholen(d, 10)) {
                DateSetItem(d, 5, DateItemText(d, 7));
                DateSetItem(d, 6, DateItemText(d, 8));
            }
        }
        if (item != 1) continue;
        // The texts are parsed again because they may have changed during the wait, after the
        // check that enabled OK. This parse also leaves in e and g the values that are converted
        // after the loop.
        const bool ok = DateFromTexts(DateItemText(d, 5), DateItemText(d, 6), e) &&
                        DateFromTexts(DateItemText(d, 7), DateItemText(d, 8), g);
        bool vor1970 = false;
        // The year limit counts only for a date that will be set: 1969 in the creation texts
        // passes while checkbox 3 is off. After the message the dialog stays open for a
        // correction.
        if (ok && ((Controlstatusholen(d, 3) && e.jahr < 1970) || (Controlstatusholen(d, 4) && g.jahr < 1970))) {
            ALRTOK(kMeldungvor1970, Str255(), Str255(), 0);
            vor1970 = true;
        }
        if (ok && !vor1970) break;
        // Without a person to correct the texts the dialog would never end.
        if (sofort || pv::ui::ModalAnswersAtOnce()) {
            item = 2;
            break;
        }
    }
    // The items are read before ModalLoeschen takes the dialog away. Cancel skips this block, so
    // neither the settings nor the caller's dates change.
    if (item == 1) {
        const bool mitneu = Controlstatusholen(d, 3), mitaend = Controlstatusholen(d, 4);
        p.Browsersetcreationdate = mitneu ? 1 : 0;
        p.Browsersetmodificationdate = mitaend ? 1 : 0;
        p.Browserdatesettings = Controlstatusholen(d, 9) ? 1 : Controlstatusholen(d, 10) ? 2 : 0;
        if (mitneu) erstellt = Datumzusekunden(e);
        if (mitaend) geaendert = Datumzusekunden(g);
        // The step between entries is limited to 3600 either way: 5000 is stored as 3600 and -4000
        // as -3600. Negative steps are allowed.
        SInt32 schritt = Integerholen(d, 11);
        p.Browsersetdateoffset = schritt < -3600 ? -3600 : schritt > 3600 ? 3600 : schritt;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

// Each pair ties a dialog item to the setting it edits. Browserexifchangesetsfiledate is shared
// with Exifdatumreihedialog, where it is item 17 and not 16, so a choice made in one dialog also
// holds for the other.
bool Exifdatumverschiebendialog() {
    Parameterrec& p = Befehlseinstellungen();
    return Befehlsdialog(kExifverschiebendialog, kPosExifdatum,
                            {{5, &p.Metadatachangeexifdate1},
                             {7, &p.Metadatachangeexifdate2},
                             {9, &p.Metadatachangeexifdate3},
                             {11, &p.Metadatachangeexifdate4},
                             {13, &p.Metadatachangeexifdate5},
                             {15, &p.Metadatachangeexifdate6}},
                            {{16, &p.Browserexifchangesetsfiledate}});
}

bool Exifdatumreihedialog() {
    Parameterrec& p = Befehlseinstellungen();
    return Befehlsdialog(kExifreihedialog, kPosExifdatum,
                            {{3, &p.Browsersetexifdate1},
                             {4, &p.Browsersetexifdate2},
                             {5, &p.Browsersetexifdate3},
                             {6, &p.Browsersetexifdate4},
                             {7, &p.Browsersetexifdate5},
                             {8, &p.Browsersetexifdate6},
                             {16, &p.Browserexifincrementsecs}},
                            {{17, &p.Browserexifchangesetsfiledate}});
}

bool Dateidatumverschiebendialog() {
    Parameterrec& p = Befehlseinstellungen();
    // The six amounts lie in one array, and the odd items 5 to 15 map onto it in order: item 9
    // belongs to um[2], item 15 to um[5].
    SInt32* um = p.Browserchangefiledate;
    return Befehlsdialog(kDateiverschiebendialog, kPosDateiverschieben,
                            {{5, &um[0]}, {7, &um[1]}, {9, &um[2]}, {11, &um[3]}, {13, &um[4]}, {15, &um[5]}},
                            {{16, &p.Browserchangecreationdate}, {17, &p.Browserchangemoddate}});
}

bool Datumsmusterdialog() {
    // This is the same string slot from which Dateidatumausname takes its pattern.
    return Befehlstextdialog(kMusterdialog, kPosMuster, 3, G_prefstrptr->str[kPrefstrDatumsmuster]);
}

bool Softwaretagsfrage() { return Alrtausfuehrenmitrueckgabe(kSoftwarefrage, 0, Str255(), Str255()) == 1; }

void Exifdatumausdateidatum(const FSSpec& datei) {
    // The four camera texts lie in consecutive slots, 95 to 98, so texte[3] is the date.
    // Exifkameradatensetzen gets no text arguments, so the date is handed over by placing it in
    // these slots for the length of the call, with the other three empty.
    Str255* texte = &G_prefstrptr->str[kPrefstrKamerahersteller];
    const Str255 gerettet[4] = {texte[0], texte[1], texte[2], texte[3]};
    for (int i = 0; i < 4; ++i) texte[i].clear();
    SInt64 erstellt = 0, geaendert = 0;
    if (Dogetfiledate(datei, erstellt, geaendert) == noErr) {
        const SInt64 datum = erstellt != 0 ? erstellt : geaendert;
        // When both file dates are 0 there is nothing to write, and the file is left alone.
        if (datum != 0) {
            texte[3] = Str255(Exifdatumtext(Sekundenzudatum(datum)));
            Exifkameradatensetzen(datei);
        }
    }
    // The stored texts come back on every path, also when the dates could not be read. An early
    // return added above would leave the user's camera texts cleared.
    for (int i = 0; i < 4; ++i) texte[i] = gerettet[i];
}

bool Datumausname(const std::string& name, const std::string& muster, Datumzeit& datum) {
    // The work is done on a copy, so datum is untouched when the result is not a valid date.
    Datumzeit d = datum;
    SInt64* teile[] = {&d.jahr, &d.monat, &d.tag, &d.stunde, &d.minute, &d.sekunde};
    const char buchstaben[] = {'Y', 'M', 'D', 'h', 'm', 's'};
    for (int i = 0; i < 6; ++i) {
        const std::size_t p = muster.find(buchstaben[i]);
        // A letter missing from the pattern leaves that part of the basis date: with "YYYYMMDD"
        // the hour, minute and second stay as they came in.
        if (p == std::string::npos) continue;
        // The length of the letter's run is the number of bytes taken from the name at the same
        // offset. "IMG_YYYYMMDD" applied to "IMG_20240305" takes four bytes at 4, two at 8 and two
        // at 10, giving 2024, 3 and 5. The pattern's other characters only hold places and are not
        // compared with the name.
        std::size_t n = 0;
        while (p + n < muster.size() && muster[p + n] == buchstaben[i]) ++n;
        // The characters at the pattern's place; what lies past the name's
        // end is not there. A leading run of digits counts (at most 18, so
        // that no number overflows).
        const std::string stueck = p < name.size() ? name.substr(p, n) : std::string();
        // A place without leading digits gives 0. For year, month or day that makes the date
        // invalid; for hour, minute or second it is a valid value. "YYYY-MM-DD" on "2024-3-5"
        // reads month 3 from "3-", but the day's place lies past the end, so the name is refused.
        SInt64 wert = 0;
        std::size_t k = 0;
        while (k < stueck.size() && k < 18 && std::isdigit(static_cast<unsigned char>(stueck[k])))
            wert = wert * 10 + (stueck[k++] - '0');
        *teile[i] = wert;
    }
    if (!DateValid(d)) return false;
    datum = d;
    return true;
}

OSErr Dateidatumausname(const FSSpec& datei) {
    const std::string name = DateLongName(datei);
    SInt64 erstellt = 0, geaendert = 0;
    const OSErr gelesen = Dogetfiledate(datei, erstellt, geaendert);
    if (gelesen != noErr) return gelesen;
    // The file's present date is the basis: parts that the pattern does not name, such as the time
    // of day, are taken over from it.
    Datumzeit d = Sekundenzudatum(erstellt != 0 ? erstellt : geaendert);
    if (!Datumausname(name, G_prefstrptr->str[kPrefstrDatumsmuster].str(), d)) {
        Alrtausfuehrenmitrueckgabe(kKeindatumalert, 0, Str255(datei.name), Str255());
        return paramErr;
    }
    const SInt64 sekunden = Datumzusekunden(d);
    return Dosetfiledatefromsecs(datei, sekunden, sekunden, false);
}

void Iptcdatumzuexif(const FSSpec& datei) {
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    std::string datum;
    // The date is copied into a string of its own here, because the record is released two steps
    // further on.
    if (Iptcrec* r = Iptcrecholen(iptc)) datum = pv::iptc::Text(r->Datecreated);
    Exitiptchdl(iptc);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    XMPDispose(xmp);
    // Fewer than eight characters cannot hold year, month and day, and the file is passed over
    // without a message. The length test also keeps the substr calls below within the text.
    if (datum.size() < 8) return;
    // The parts are cut by position: "20240305" becomes "2024:03:05 12:00:00". Anything after the
    // eighth character is ignored.
    const std::string text = datum.substr(0, 4) + ":" + datum.substr(4, 2) + ":" + datum.substr(6, 2) + " 12:00:00";
    const OSErr err = ExiftoolSetDates(datei, text, DateVerbose(), DateKeep());
    if (err != noErr) Systemalrtausfuehren(err, Str255(datei.name), 0);
}

void Softwaretagsentfernen(const FSSpec& datei) {
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    if (!exif) return;
    std::string datum;
    // The EXIF original date (36867) comes first and the digitized date (36868) is the fallback;
    // the first that holds text wins.
    for (const UInt16 tag : {UInt16(36867), UInt16(36868)}) {
        SInt32 index = 0, ifd = 0;
        if (!ExifNextTagIndex(index, tag, ifd, exif)) continue;
        UInt32 laenge = 0;
        UInt8* daten = nullptr;
        UInt16 typ = 0;
        ExifGetTagAt(exif, index, laenge, daten, typ);
        if (!daten || laenge == 0) continue;
        // EXIF text is counted and normally includes its closing NUL. It is copied by length and
        // then cut at the first NUL; without one, find gives npos and all of it stays. A value of
        // nothing but NULs becomes empty, so the next tag is tried.
        datum.assign(reinterpret_cast<const char*>(daten), laenge);
        datum = datum.substr(0, datum.find('\0'));
        if (!datum.empty()) break;
    }
    // The tool also runs when neither tag gave a date; datum is then empty.
    ExiftoolRemoveSoftwareTags(datei, datum, DateVerbose(), DateKeep());
    ExifDisposeInfo(exif);
}
