// Stand-ins for the CCITT fax codecs until they are written: each records
// its call and fails (see Ccitt.h).
#include "formats/core/Ccitt.h"

#include "windows/WindowStandIns.h"

namespace {
// Codec calls report their own name and one number to RecordCall through this helper, then fail
// without touching pixels, files or the progress dialog. Initccitt hands out nil trees, and the
// decoders ignore the trees they are given. Deinitccitt records nothing.
void Aufzeichnen(const char* routine, SInt32 nummer) {
    pv::standins::RecordCall(routine, nullptr, nullptr, nummer);
}
}  // namespace

bool Initccitt(SInt32 modus, Ccittbaum*& weiss, Ccittbaum*& schwarz, Ccittbaum*& modi, Ccittbaum*& erweiterungen) {
    Aufzeichnen("Initccitt", modus);
    // Overwrites whatever the caller's variables held, so a Deinitccitt after the failure meets
    // nil, not stale pointers.
    weiss = schwarz = modi = erweiterungen = nullptr;
    return false;
}

void Deinitccitt(Ccittbaum*& baum) {
    // No tree is ever built, so there is nothing to free.
    baum = nullptr;
}

void Deinitccitt(Ccittbaeume& baeume) {
    // Each member selects the single-pointer overload, so this does not recurse; calling it twice
    // is harmless.
    Deinitccitt(baeume.weiss);
    Deinitccitt(baeume.schwarz);
    Deinitccitt(baeume.modi);
    Deinitccitt(baeume.erweiterungen);
}

bool Unccittclass3(const Ccittbaeume&, const UInt8*, SInt32, UInt8*, SInt32 zeilen, SInt32, SInt32, SInt32, SInt32,
                   UInt8&, SInt32, SInt32, Prozentdialogrec*) {
    // `abbruch` keeps the caller's value, so this false does not signal a cancel.
    Aufzeichnen("Unccittclass3", zeilen);
    return false;
}

bool Unfaxccittclass3(const Ccittbaeume&, const UInt8*, SInt32, UInt8*, SInt32 zeilen, SInt32, SInt32, SInt32, SInt32,
                      SInt32, bool, UInt8&, SInt32, SInt32, Prozentdialogrec*) {
    Aufzeichnen("Unfaxccittclass3", zeilen);
    return false;
}

bool Unfaxccittclass3_2d(const Ccittbaeume&, const UInt8*, SInt32, UInt8*, SInt32 zeilen, SInt32, SInt32, SInt32,
                         SInt32, SInt32, bool, UInt8&, SInt32, SInt32, Prozentdialogrec*) {
    Aufzeichnen("Unfaxccittclass3_2d", zeilen);
    return false;
}

bool Unfaxccittclass4(const Ccittbaeume&, const UInt8*, SInt32, UInt8*, SInt32 zeilen, SInt32, SInt32, SInt32, SInt32,
                      SInt32, UInt8&, SInt32, SInt32, Prozentdialogrec*) {
    Aufzeichnen("Unfaxccittclass4", zeilen);
    return false;
}

bool Doccitt3(const UInt8*, UInt8*, SInt32, SInt32, SInt32 zeilenanzahl, SInt16, SInt32& bytes, bool, SInt32) {
    Aufzeichnen("Doccitt3", zeilenanzahl);
    // Set despite the failure, so a caller adding up strip lengths never uses an uninitialised
    // count.
    bytes = 0;
    return false;
}

bool Doccitt4(const UInt8*, UInt8*, SInt32, SInt32, SInt32 zeilenanzahl, SInt16, SInt32& bytes, bool, SInt32) {
    // For a 100-row strip this records 100, while `bytes` still becomes 0.
    Aufzeichnen("Doccitt4", zeilenanzahl);
    bytes = 0;
    return false;
}
