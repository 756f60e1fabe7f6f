// The named convolution matrices of the filter-matrix menu.
#include "prefs/MatrixList.h"

#include <algorithm>

#include "foundation/Messages.h"
#include "platform/bytes/ByteReader.h"
#include "platform/text/TextUtils.h"

namespace {

constexpr SInt16 kLaplacename = 477;
constexpr SInt16 kEinsenname = 478;

std::vector<Matrixeintrag>& ConvolutionListe() {
    static std::vector<Matrixeintrag> liste;
    return liste;
}

// Parses integers: maximal runs of digits and '-' (a run that is no number,
// such as "-" alone, reads as 0, as StringToNum reads it).
bool ConvolutionZahl(pv::bytes::ByteReader& r, SInt32& wert, std::size_t& ende) {
    while (r.has(1)) {
        const UInt8 c = r.peek(1)[0];
        if ((c >= '0' && c <= '9') || c == '-') break;
        r.skip(1);
    }
    if (!r.has(1)) return false;
    SInt64 v = 0;
    bool negativ = false;
    while (r.has(1)) {
        const UInt8 c = r.peek(1)[0];
        if (c == '-') negativ = !negativ;
        else if (c >= '0' && c <= '9') v = std::min<SInt64>(v * 10 + (c - '0'), SInt64(1) << 40);
        else break;
        r.skip(1);
    }
    wert = SInt32(std::clamp<SInt64>(negativ ? -v : v, -0x7FFFFFFF, 0x7FFFFFFF));
    ende = r.position();
    return true;
}

}  // namespace

void Matrixlistefreigeben() { std::vector<Matrixeintrag>().swap(ConvolutionListe()); }

const std::vector<Matrixeintrag>& Matrixliste() {
    if (ConvolutionListe().empty()) Matrixlisteanlegen();
    return ConvolutionListe();
}

void Matrixlisteanlegen() {
    auto& liste = ConvolutionListe();
    liste.clear();
    Matrixeintrag laplace, einsen;
    laplace.groesse = einsen.groesse = 3;
    Stringholen(kLaplacename, laplace.name);
    Stringholen(kEinsenname, einsen.name);
    laplace.gewichte = {0, 1, 0, 1, -4, 1, 0, 1, 0};
    einsen.gewichte.assign(9, 1);
    liste.push_back(std::move(laplace));
    liste.push_back(std::move(einsen));
}

bool Matrixtextlesen(std::span<const UInt8> text, const Str255& name) {
    // The first line ends after its first CR or LF (and an LF after a CR).
    std::size_t zeilenende = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n') {
            zeilenende = i + 1;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++zeilenende;
            break;
        }
    pv::bytes::ByteReader r(text);
    SInt32 n = 0, wert = 0;
    std::size_t ende = 0;
    while (true) {
        // Skip to the next number; it counts when it starts on the first line.
        while (r.has(1) && !((r.peek(1)[0] >= '0' && r.peek(1)[0] <= '9') || r.peek(1)[0] == '-')) r.skip(1);
        if (!r.has(1) || r.position() >= zeilenende) break;
        ConvolutionZahl(r, wert, ende);
        if (++n > kMatrixhoechstgroesse) break;
    }
    if (n < 1 || n % 2 == 0 || n > kMatrixhoechstgroesse) return false;
    Matrixeintrag m;
    m.groesse = n;
    m.name = name;
    m.gewichte.assign(std::size_t(n) * std::size_t(n), 0);
    pv::bytes::ByteReader alle(text);
    for (SInt32& g : m.gewichte)
        if (!ConvolutionZahl(alle, g, ende)) break;
    auto& liste = ConvolutionListe();
    if (liste.empty()) Matrixlisteanlegen();
    // Before the first entry when the name sorts before it; else before the
    // first later entry whose name does not sort before it, or at the end.
    auto it = liste.begin();
    if (RelString(name, it->name, false, false) >= 0) {
        ++it;
        while (it != liste.end() && RelString(it->name, name, false, false) < 0) ++it;
    }
    liste.insert(it, std::move(m));
    return true;
}
