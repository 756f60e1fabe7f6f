// Fuzz target for the AVI date chunk scan: the "IDIT" text in the first
// 1,024 bytes, read without leaving the data.
#include "browser/ExifDates.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzAviDate(const std::uint8_t* data, std::size_t size) {
    Datumzeit d;
    if (Avidatumlesen(data, size, d)) {
        // Every field comes from at most four digits.
        pv::fuzz::Check(d.jahr >= 0 && d.jahr <= 9999 && d.monat >= 0 && d.monat <= 99 && d.tag <= 99);
        Datumzusekunden(d);
    }
    return 0;
}
