// The readers not written yet: each records its call in the shared stand-in
// log (windows/WindowStandIns.h) and returns false without a message, so
// that recognition by content goes on with the next reader.
#include "formats/core/LaterCoreReaders.h"

#include "windows/WindowStandIns.h"

namespace {
// Expects a string literal for `leser`: a literal lives as long as the program, so the pointer
// stays valid however long it is kept. `bild` is const here, so the record cannot be filled
// through it.
Boolean Nichtgelesen(const char* leser, const Bildrec* bild, SInt32 modus) {
    pv::standins::RecordCall(leser, nullptr, bild, modus);
    // Under the reader contract true would promise a complete image in the record, and nothing has
    // been decoded.
    return false;
}
}  // namespace

// `abgebrochen` is not written, so the caller reads back the value it had before the call.
Boolean _8bimauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen) {
    return Nichtgelesen("_8bimauspacken", bild, modus);
}

Boolean _8bpsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen) {
    return Nichtgelesen("_8bpsauspacken", bild, modus);
}

Boolean C4_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("C4_auspacken", bild, modus);
}

// `nurendung` has no influence: the result is false whether it is set or not.
Boolean Fax3_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool nurendung, SInt32 modus,
                       Prozentdialogrec* prozent) {
    return Nichtgelesen("Fax3_auspacken", bild, modus);
}

Boolean Faxexpressauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                            Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Faxexpressauspacken", bild, modus);
}

Boolean Faxstf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Faxstf_auspacken", bild, modus);
}


// A nil `puffer` is harmless, since the buffer is never dereferenced; `probe` does not change the
// result either.
Boolean Mitquicktimeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, bool probe,
                              SInt32 modus, Prozentdialogrec* prozent) {
    return Nichtgelesen("Mitquicktimeauspacken", bild, modus);
}


Boolean Sff_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite) {
    return Nichtgelesen("Sff_auspacken", bild, modus);
}

Boolean Skpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    return Nichtgelesen("Skpauspacken", bild, modus);
}

Boolean Winfaxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent, Seitenanforderung* seite) {
    return Nichtgelesen("Winfaxauspacken", bild, modus);
}

// `bild` is a reference to the caller's pointer, but it is handed on by value, so that pointer
// still names the same record afterwards.
Boolean Pcdauspacken(Bildrec*& bild, SInt32 laenge, const FSSpec& datei, SInt32 modus, bool fenster, bool vorschau,
                     bool& abgebrochen, Ladeoptionen* optionen) {
    return Nichtgelesen("Pcdauspacken", bild, modus);
}

// MovieFiles.cpp defines a function with this same signature; parameter names do not distinguish
// the two, so a program can link only one of them. That one sets its last argument to true after
// an alert, while here it stays as passed.
Boolean Quicktimeladen(Bildrec* bild, const FSSpec& datei, SInt32 modus, SInt32 reserviert, bool fenster,
                       bool& abgebrochen) {
    return Nichtgelesen("Quicktimeladen", bild, modus);
}
