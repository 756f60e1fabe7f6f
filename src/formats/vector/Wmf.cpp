// The Windows metafile reader (load code 51): placeable and plain metafiles
// drawn through Core Graphics into a white 32-bit image (enhanced metafiles
// go to their own record replay, Emf.cpp). Also the objects
// (pens, brushes, fonts), texts and bitmaps that the scan and the replay
// share.
#include "formats/vector/Wmf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvText.h"
#include "formats/core/Bmp.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrwmflesen = 346;   // progress title
constexpr SInt16 kStrwmfformat = 347;  // format name
constexpr SInt16 kMeldungzuklein = 61;  // width or height below one pixel

// Halves round away from zero. The clamp runs on the 64-bit result before the narrowing, so the
// cast cannot overflow: 3e9 comes out as 2000000000.
SInt32 Wmfrunden(double v) { return SInt32(std::clamp(std::llround(v), -2000000000LL, 2000000000LL)); }

// Compares against capitals because Endunguppercaseholen delivers the extension in upper case.
// Wmfkopflesen asks this for files without the placeable key, where the name has to vouch for the
// type.
bool Wmfendungpasst(const Str255& dateiname) {
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    const std::string e = endung.str();
    return e == "WMF" || e == "EMF";
}

}  // namespace

namespace pv::wmf {

// Fills rec from the file's start and returns true for placeable and plain metafiles whose records
// begin inside the data. An enhanced metafile returns false too, but with rec.enhanced set and its
// bounds read, so a caller can tell it from a file that is no metafile. aufloesung may be null.
bool Wmfkopflesen(Wmfrec& rec, const UInt8* daten, SInt32 laenge, const Str255& dateiname, double* aufloesung) {
    if (!daten || laenge < 18) return false;
    Leser l{daten, 0, laenge};
    rec.scale = 1.0;
    rec.key = UInt32(l.s32());
    SInt64 kopf = 0;
    if (rec.key == kPlaceablekey) {
        rec.placeable = true;
        l.skip(2);
        rec.boxlinks = l.s16();
        rec.boxoben = l.s16();
        rec.boxrechts = l.s16();
        rec.boxunten = l.s16();
        // The box's corners may come in either order: it names the same
        // rectangle, and the picture is the one of the box in order.
        if (rec.boxlinks > rec.boxrechts) std::swap(rec.boxlinks, rec.boxrechts);
        if (rec.boxoben > rec.boxunten) std::swap(rec.boxoben, rec.boxunten);
        rec.einheitenprozoll = l.s16();
        // Values outside 11 to 1999 units per inch are not passed on: *aufloesung then keeps what
        // the caller put there, which is 0 in Wmfauspacken.
        if (rec.einheitenprozoll > 10 && rec.einheitenprozoll < 2000 && aufloesung)
            *aufloesung = rec.einheitenprozoll;
        l.skip(6);
        // Length of the placeable header just read: 4 key + 2 + 8 box + 2 units + 6 = 22 bytes.
        // The standard header follows it.
        kopf = 22;
    } else {
        rec.placeable = false;
        // The four bytes read as a key belong to the standard header here, so reading starts over
        // at 0.
        l.pos = 0;
        if (!Wmfendungpasst(dateiname)) return false;
    }
    rec.typ = l.s16();
    rec.kopfgroesse = l.s16();
    // An enhanced metafile opens with the 32-bit record type 1, which reads here as the words 1
    // and 0. A standard header never has a size of 0 words.
    if (rec.typ == 1 && rec.kopfgroesse == 0) {
        rec.enhanced = true;
        // Goes back to the start of the header to read it in the enhanced layout: type (skipped),
        // size of the header record, then the bounds. The size is also the offset of the second
        // record.
        l.pos = kopf;
        l.skip(4);
        rec.recordstart = l.s32();
        for (SInt32& b : rec.emfbounds) b = l.s32();
        return false;  // enhanced metafiles are refused by the callers
    }
    rec.version = l.s16();
    rec.dateigroesse = l.s32();
    rec.objektanzahl = l.s16();
    rec.groessterrecord = l.s32();
    l.skip(2);
    // Catches a header cut short: a placeable file needs 22 + 18 = 40 bytes, while the check at
    // the top asks for only 18.
    if (l.aus) return false;
    // The header size counts 16-bit words. Anything up to 9, negative values included, is taken as
    // the standard 18 bytes; a placeable file with 9 words therefore starts its records at 22 + 18
    // = 40.
    rec.recordstart = SInt32(kopf + (rec.kopfgroesse > 9 ? 2 * SInt64(rec.kopfgroesse) : 18));
    // A negative object count must not get through, as Wmfauspacken converts it to an unsigned
    // size for the object table.
    return rec.recordstart > 0 && rec.recordstart < laenge && rec.objektanzahl >= 0;
}

// Turns the frame in rec into a pixel size and leaves in rec.scale the product of all reductions,
// which the replay applies to pens and fonts. Pictures are only made smaller. Example: 20000 x
// 10000 with limits 1000 x 400 becomes 1000 x 500 (scale 0.05), then 800 x 400 (scale 0.04).
bool Wmfgroessebestimmen(Wmfrec& rec, SInt32 maxbreite, SInt32 maxhoehe, SInt32& breite, SInt32& hoehe) {
    double b = std::fabs(double(rec.rechts) - rec.links), h = std::fabs(double(rec.unten) - rec.oben);
    if (b < 1 || h < 1) return false;
    // A limit below 1 stands for no limit of the caller's own; kPdfgrenze then takes its place.
    if (maxbreite < 1) maxbreite = kPdfgrenze;
    if (maxhoehe < 1) maxhoehe = kPdfgrenze;
    rec.scale = 1.0;
    if (b > maxbreite) {
        rec.scale = double(maxbreite) / b;
        b = maxbreite;
        h = std::round(h * rec.scale);
    }
    if (h > maxhoehe) {
        const double faktor = double(maxhoehe) / h;
        h = maxhoehe;
        b = std::round(b * faktor);
        rec.scale *= faktor;
    }
    // Within the pixel ceiling and the sides a drawing surface can have.
    const double decke = double(pv::graphics::MaxImagePixels());
    double faktor = 1.0;
    // The ceiling is on the area, so both sides shrink by the square root of the excess: four
    // times too many pixels give a factor of 0.5.
    if (b * h > decke) faktor = std::sqrt(decke / (b * h));
    faktor = std::min({faktor, 32767.0 / b, 32767.0 / h});
    if (faktor < 1.0) {
        // Rounded down, not to nearest, so that the product and both sides stay within the limits
        // just computed.
        b = std::floor(b * faktor);
        h = std::floor(h * faktor);
        rec.scale *= faktor;
    }
    // Checked again because a thin drawing can lose a side above: 100000 x 2 limited to a width of
    // 1000 gives a height of round(0.02) = 0.
    if (b < 1 || h < 1) return false;
    breite = SInt32(b);
    hoehe = SInt32(h);
    // Wmfdibzeichnen needs these two to flip y and to stretch a bitmap over the whole surface.
    rec.bildhoehe = hoehe;
    rec.bildbreite = breite;
    return true;
}

// Reads the record head at pos and sets l to the parameters behind it. The size is in 16-bit words
// and includes the head: two words of size and one of function, hence the minimum of 3. That
// minimum also makes a walk over the records advance by at least 6 bytes a step.
bool Wmfrecordlesen(const UInt8* daten, SInt32 laenge, SInt64 pos, SInt32& groesse, SInt16& funktion, Leser& l) {
    Leser kopf{daten, pos, laenge};
    groesse = kopf.s32();
    funktion = kopf.s16();
    if (kopf.aus || groesse < 3 || SInt64(groesse) > laenge / 2) return false;
    // The reader ends with the record, so reads of parameters cannot run into the next one. With
    // pos 40 and size 5 it covers bytes 46 to 49. A record that runs past the data is accepted
    // with its end cut to laenge; Wmfbisendrecord tests for that case itself.
    l = Leser{daten, kopf.pos, std::min<SInt64>(pos + 2 * SInt64(groesse), laenge)};
    return true;
}

// Walks the record heads alone and returns true if the end record (function 0) is reached with all
// records up to it lying wholly in the data.
bool Wmfbisendrecord(const Wmfrec& rec, const UInt8* daten, SInt32 laenge) {
    for (SInt64 pos = rec.recordstart; pos < laenge;) {
        SInt32 groesse = 0;
        SInt16 funktion = 0;
        Leser l;
        if (!Wmfrecordlesen(daten, laenge, pos, groesse, funktion, l) || pos + 2 * SInt64(groesse) > laenge)
            return false;
        if (funktion == 0) return true;
        pos += 2 * SInt64(groesse);
    }
    return false;
}

// Consumes four bytes whether it succeeds or not, so a caller can go on reading behind the colour.
// The high byte tells the kind: 0 is a plain RGB value, 2 a palette RGB value that also carries
// its components. For other kinds farbe stays untouched.
bool Wmffarbe(Leser& l, RGBColor& farbe) {
    const UInt8 r = l.u8(), g = l.u8(), b = l.u8(), hoch = l.u8();
    if (hoch != 0 && hoch != 2) return false;
    Rgb8bitsetzen(farbe, r, g, b);
    return true;
}

// Puts the new object into the lowest free slot. Later records name objects by slot number, so
// this order has to match the metafile rule exactly. With abspielen false the colours are
// collected in rec.palette and sizes stay in reference units; with true, sizes are multiplied by
// rec.scale.
void Wmfobjekterzeugen(Wmfrec& rec, Leser& l, SInt16 funktion, bool abspielen) {
    auto frei = std::find_if(rec.objekte.begin(), rec.objekte.end(), [](const auto& o) { return !o.has_value(); });
    // With the table full, the object is dropped and the slots in use keep their contents.
    if (frei == rec.objekte.end()) return;
    Wmfobjekt o;
    o.art = funktion;
    switch (funktion) {
    case kStift: {
        o.stil = l.s16();
        const SInt32 x = l.s16();
        // In the units of the first set-up (the file may have changed its
        // window since).
        const double bx = x * Wmfbezugfaktorx(rec);
        o.breite = abspielen ? Wmfrunden(bx * rec.scale) : Wmfrunden(bx);
        // A pen of width 0 still draws a line of one unit, and scaling down may round a thin pen
        // to 0 as well.
        if (o.breite <= 0) o.breite = 1;
        // The width is stored as a point; its y half has no meaning.
        l.skip(2);
        // A palette-relative colour draws black.
        if (!Wmffarbe(l, o.farbe)) o.farbe = RGBColor{0, 0, 0};
        if (!abspielen) Rgbeintrageinfuegen(o.farbe, rec.farbanzahl, rec.palette.data());
        break;
    }
    case kPinsel:
        o.stil = l.s16();
        if (!Wmffarbe(l, o.farbe)) o.farbe = RGBColor{0, 0, 0};
        o.schraffur = l.s16();
        // Style 1 is the hollow brush. It paints nothing, so its colour must not use up a palette
        // entry.
        if (!abspielen && o.stil != 1) Rgbeintrageinfuegen(o.farbe, rec.farbanzahl, rec.palette.data());
        break;
    case kSchrift: {
        const SInt32 h = l.s16();
        if (h != 0) {
            const double bh = std::abs(h) * Wmfbezugfaktory(rec);
            o.groesse = std::max<SInt32>(1, Wmfrunden(bh));
            if (abspielen) {
                o.groesse = Wmfrunden(bh * rec.scale);
                // A negative height comes out a quarter larger in the replay: -16 at factor and
                // scale 1 gives 16 / 0.8 = 20.
                if (h < 0) o.groesse = Wmfrunden(o.groesse / 0.8);
            }
        }
        l.skip(2);  // width
        // The escapement turns the line of text; the orientation (of each
        // character) follows it in the metafile's drawing model, and alone
        // turns nothing.
        const SInt32 escapement = l.s16();
        l.skip(2);  // orientation
        o.winkel = escapement;
        l.skip(2);  // weight
        const UInt8 kursiv = l.u8(), unterstrichen = l.u8();
        l.skip(1);  // strike-out
        const UInt8 zeichensatz = l.u8();
        l.skip(4);  // precisions, quality, pitch and family
        // Character set 2 is the Windows symbol set. A font named Symbol sets the same flag below,
        // whatever its character set.
        o.symbol = zeichensatz == 2;
        // QuickDraw style bits: 2 is italic, 4 underline.
        o.schriftstil = SInt16((kursiv ? 2 : 0) | (unterstrichen ? 4 : 0));
        std::string name;
        // The name field holds up to 32 bytes and may end early, at a zero byte or at the end of
        // the record.
        for (int i = 0; i < 32 && l.hat(1); ++i) {
            const UInt8 c = l.u8();
            if (c == 0) break;
            if (name.size() < 31) name += char(c);
        }
        {
            std::string klein = name;
            for (char& c : klein) c = char(std::tolower(UInt8(c)));
            if (klein == "symbol") o.symbol = true;
        }
        if (!name.empty()) {
            short nummer = 0;
            // GetFNum gives 0 for a name it does not know. Such names are noted in
            // rec.fehlendeschriften, each of them once and up to kMaxfehlendeschriften.
            GetFNum(Str255(name), &nummer);
            o.schriftnummer = nummer;
            if (nummer == 0 &&
                std::find(rec.fehlendeschriften.begin(), rec.fehlendeschriften.end(), name) ==
                    rec.fehlendeschriften.end() &&
                SInt32(rec.fehlendeschriften.size()) < kMaxfehlendeschriften)
                rec.fehlendeschriften.push_back(name);
        }
        break;
    }
    default:
        // Other kinds (palettes, regions, pattern brushes) are stored with nothing but their
        // function code. They must still occupy a slot, or the numbers of all later objects would
        // shift.
        break;
    }
    *frei = o;
}

// Copies the object's values into the current attributes. Since no pointer is kept, deleting the
// object afterwards does not change what is selected. Null is accepted and changes nothing.
void Wmfobjektwaehlen(Wmfrec& rec, const Wmfobjekt* o) {
    if (!o) return;
    Wmfattribute& a = rec.attr;
    switch (o->art) {
    case kStift:
        a.stiftfarbe = o->farbe;
        a.stiftbreite = o->breite;
        // The low four bits are the line style (solid, dashed and so on); the bits above them
        // describe line ends and joins and are dropped.
        a.stiftstil = SInt16(o->stil & 0x0F);
        break;
    case kPinsel:
        a.pinselfarbe = o->farbe;
        a.pinselstil = o->stil;
        a.pinselschraffur = o->schraffur;
        break;
    case kSchrift: {
        // The setting is a 16.16 fixed-point number: 65536 means 1.0, 98304 means 1.5. Zero,
        // negative or non-finite values count as 1. It is applied on selection, so the stored
        // object keeps its own size.
        double faktor = pv::prefs::Settings().Openmetafilefontscale / 65536.0;
        if (!(faktor > 0) || !std::isfinite(faktor)) faktor = 1.0;
        a.schriftgroesse = Wmfrunden(faktor * o->groesse);
        a.schriftstil = o->schriftstil;
        a.schriftwinkel = o->winkel;
        a.schriftnummer = o->schriftnummer;
        a.symbolschrift = o->symbol;
        break;
    }
    case kMusterpinsel:
        // The pattern's bitmap is not read: it paints black.
        a.pinselfarbe = RGBColor{0, 0, 0};
        a.pinselstil = 0;
        break;
    default:
        break;
    }
}

// Handles the records that create, select or delete objects. True means the function code belongs
// here, even if the slot number was useless; false leaves the reader where it was, so the caller
// can offer the record to another handler.
bool Wmfobjektrecord(Wmfrec& rec, Leser& l, SInt16 funktion, bool abspielen) {
    auto slot = [&](SInt32 i) -> std::optional<Wmfobjekt>* {
        // Slot numbers come from the file, so one outside the table yields null instead of an
        // access beyond it.
        return i >= 0 && i < SInt32(rec.objekte.size()) ? &rec.objekte[std::size_t(i)] : nullptr;
    };
    switch (UInt16(funktion)) {
    case 0x00F7:
    case 0x0142:
    case 0x01F9:
    case 0x02FA:
    case 0x02FB:
    case 0x02FC:
    case 0x06FF:
        Wmfobjekterzeugen(rec, l, funktion, abspielen);
        return true;
    case 0x012C:
    case 0x012D:
    case 0x0234:
        if (auto* o = slot(l.s16()); o && o->has_value()) Wmfobjektwaehlen(rec, &**o);
        return true;
    case 0x01F0:
        // Emptying the slot makes it available again to the search in Wmfobjekterzeugen.
        if (auto* o = slot(l.s16())) o->reset();
        return true;
    default:
        return false;
    }
}

namespace {
// Last step for a text: drops a leading "%u" and converts the Windows characters to Mac Roman in
// place. The byte count does not change in the conversion, so advances per byte still have to be
// matched against the raw text.
std::string Wmftextfertig(std::string s) {
    if (s.size() > 1 && s[0] == '%' && s[1] == 'u') s.erase(0, 2);
    if (!s.empty()) PrvWinAnsiToMacRoman(reinterpret_cast<UInt8*>(s.data()), SInt32(s.size()));
    return s;
}
}  // namespace

// With a positive count, all counted bytes are consumed even when fewer are kept, so the reader
// stands behind the text. Without one, the text ends at a zero byte, after 255 kept characters or
// at the end of the record. Control characters below 32 are left out, and 255 is the most a Str255
// holds.
std::string Wmftextlesen(Leser& l, SInt32 anzahl) {
    std::string s;
    if (anzahl > 0) {
        for (SInt32 i = 0; i < anzahl && !l.aus; ++i) {
            const UInt8 c = l.u8();
            // The test of aus comes after the read, so that a byte taken past the end is not
            // appended.
            if (!l.aus && c >= 32 && s.size() < 255) s += char(c);
        }
    } else {
        while (l.hat(1) && s.size() < 255) {
            const UInt8 c = l.u8();
            if (c == 0) break;
            if (c >= 32) s += char(c);
        }
    }
    return Wmftextfertig(std::move(s));
}

// Takes the text only if all counted bytes are there. gelesen separates a missing text from one
// that is empty because it held nothing but control characters.
std::string Wmfexttextlesen(Leser& l, SInt32 anzahl, bool& gelesen) {
    gelesen = anzahl > 0 && l.hat(anzahl);
    if (!gelesen) return std::string();
    return Wmftextlesen(l, anzahl);
}

// messport is created on demand by Wmftextmasse and belongs to rec, so it is released here on
// whatever path the reader leaves.
Wmfrec::~Wmfrec() { PrvDisposeGWorld(&messport); }

namespace {

// Map modes 1 to 6 fix the units: only the origins move the drawing.
bool Wmfskaliert(const Wmfabbildung& a) { return !(a.mapmode >= 1 && a.mapmode <= 6); }

// A coordinate through the window and viewport of `a` into device units,
// and back through those of `b` (the first set-up). A viewport without an
// extent of its own has that of the first window.
double Wmfumrechnen(double v, double wo, double we, bool fenster, double vo, double ve, bool viewport,
                    bool skaliert, double bwo, double bwe, bool bfenster, double bvo, double bve, bool bviewport,
                    bool bskaliert) {
    const double ausdehnung = viewport ? ve : (bfenster ? bwe : we);
    // Forward step to device units. Example: window extent 2000 now and 1000 in the reference, all
    // origins 0, no viewports: v = 500 becomes 500 * 1000 / 2000 = 250, and the way back below
    // leaves it at 250. Without a usable extent, just the origins count.
    const double geraet = skaliert && fenster && we != 0 ? (v - wo) * ausdehnung / we + vo : v - wo + vo;
    const double bausdehnung = bviewport ? bve : bwe;
    const double zurueck = bskaliert && bfenster && bausdehnung != 0 ? (geraet - bvo) * bwe / bausdehnung + bwo
                                                                     : geraet - bvo + bwo;
    // Extreme extents could yield huge or undefined values; the limit keeps them in a range that
    // later roundings to SInt32 can take.
    return std::isfinite(zurueck) ? std::clamp(zurueck, -1e9, 1e9) : 0;
}

// Freezes the mapping in force at the first conversion as the reference for the whole drawing.
// Later window and viewport records then move or scale coordinates relative to it. Converting a
// pen width or font height counts as a first conversion too.
void Wmfbezugfestlegen(Wmfrec& rec) {
    if (rec.bezuggesetzt) return;
    rec.bezug = rec.attr.abb;
    rec.bezuggesetzt = true;
}

}  // namespace

// Converts an x under the current mapping into the units of the reference. While the mapping is
// still the reference one, the value comes back as it went in. rec is not const because the call
// may set the reference.
double Wmfbezugx(Wmfrec& rec, double x) {
    Wmfbezugfestlegen(rec);
    const Wmfabbildung &a = rec.attr.abb, &b = rec.bezug;
    return Wmfumrechnen(x, a.wox, a.wex, a.fenster, a.vox, a.vex, a.viewport, Wmfskaliert(a), b.wox, b.wex,
                        b.fenster, b.vox, b.vex, b.viewport, Wmfskaliert(b));
}

double Wmfbezugy(Wmfrec& rec, double y) {
    Wmfbezugfestlegen(rec);
    const Wmfabbildung &a = rec.attr.abb, &b = rec.bezug;
    return Wmfumrechnen(y, a.woy, a.wey, a.fenster, a.voy, a.vey, a.viewport, Wmfskaliert(a), b.woy, b.wey,
                        b.fenster, b.voy, b.vey, b.viewport, Wmfskaliert(b));
}

// Length of one unit along x, measured as the distance between the images of 0 and 1: the origins
// cancel out, and fabs takes care of mirrored axes. A zero or absurdly large result is replaced by
// 1, so widths do not vanish or explode.
double Wmfbezugfaktorx(Wmfrec& rec) {
    const double f = std::fabs(Wmfbezugx(rec, 1) - Wmfbezugx(rec, 0));
    return f > 0 && f < 1e6 ? f : 1;
}

double Wmfbezugfaktory(Wmfrec& rec) {
    const double f = std::fabs(Wmfbezugy(rec, 1) - Wmfbezugy(rec, 0));
    return f > 0 && f < 1e6 ? f : 1;
}

// Applies one mapping record to the current attributes. True says that the function code was a
// mapping record, also when its values were cut short or unusable and therefore ignored.
bool Wmfabbildungsrecord(Wmfrec& rec, Leser& l, SInt16 funktion) {
    Wmfabbildung& a = rec.attr.abb;
    switch (UInt16(funktion)) {
    case 0x0103: {
        const SInt32 m = l.s16();
        if (!l.aus) a.mapmode = m;
        return true;
    }
    case 0x020B:
    case 0x020D:
    case 0x020F:
    case 0x0211: {
        // SETWINDOWORG, SETVIEWPORTORG, OFFSETWINDOWORG, OFFSETVIEWPORTORG: y, x.
        const SInt32 y = l.s16(), x = l.s16();
        // Leaves the origin alone if the record is too short, instead of setting half of it.
        if (l.aus) return true;
        const bool fenster = funktion == 0x020B || funktion == 0x020F;
        const bool versatz = funktion == 0x020F || funktion == 0x0211;
        double& ox = fenster ? a.wox : a.vox;
        double& oy = fenster ? a.woy : a.voy;
        // The offset records add to the origin, the others replace it: with an origin of 100, an
        // offset of -20 gives 80.
        ox = versatz ? ox + x : x;
        oy = versatz ? oy + y : y;
        return true;
    }
    case 0x020C:
    case 0x020E: {
        // SETWINDOWEXT, SETVIEWPORTEXT: y, x.
        const SInt32 y = l.s16(), x = l.s16();
        // Extents are divisors in Wmfumrechnen, so a zero on either axis discards the record and
        // the former extents stay.
        if (l.aus || x == 0 || y == 0) return true;
        if (funktion == 0x020C) a.wex = x, a.wey = y, a.fenster = true;
        else a.vex = x, a.vey = y, a.viewport = true;
        return true;
    }
    case 0x0410:
    case 0x0412: {
        // SCALEWINDOWEXT, SCALEVIEWPORTEXT: y denominator, y numerator, x
        // denominator, x numerator.
        const SInt32 yd = l.s16(), yn = l.s16(), xd = l.s16(), xn = l.s16();
        if (l.aus || xd == 0 || yd == 0 || xn == 0 || yn == 0) return true;
        // Scales an extent only after a record has set one. Example: wex 1000 with numerator 1 and
        // denominator 2 becomes 500.
        if (funktion == 0x0410 && a.fenster) a.wex = a.wex * xn / xd, a.wey = a.wey * yn / yd;
        if (funktion == 0x0412 && a.viewport) a.vex = a.vex * xn / xd, a.vey = a.vey * yn / yd;
        return true;
    }
    default: return false;
    }
}

namespace {

// The bytes of a text as stored, at most `anzahl`.
std::string Wmfrohtext(Leser l, SInt32 anzahl) {
    std::string s;
    // Works on its own copy of the reader, so the caller can read the same text once more with
    // Wmftextlesen. A count of zero or less gives an empty string.
    for (SInt32 i = 0; i < anzahl && i < 4096 && l.hat(1); ++i) s += char(l.u8());
    return s;
}

// The Symbol font's encoding from 0x20 on (0: the byte stays as it is).
constexpr char16_t kWmfsymbol[224] = {
    0, 0, 0x2200, 0, 0x2203, 0, 0, 0x220B, 0, 0, 0x2217, 0, 0, 0x2212, 0, 0,  // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                            // 0x30
    0x2245, 0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0x3D1, 0x39A, 0x39B, 0x39C, 0x39D,
    0x39F,  // 0x40
    0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396, 0, 0x2234, 0, 0x22A5,
    0,  // 0x50
    0x203E, 0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD,
    0x3BF,  // 0x60
    0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6, 0, 0, 0, 0x223C, 0,  // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                                   // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                                   // 0x90
    0x20AC, 0x3D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193,  // 0xA0
    0xB0, 0xB1, 0x2033, 0x2265, 0xD7, 0x221D, 0x2202, 0x2022, 0xF7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0,
    0x23AF, 0x21B5,  // 0xB0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209,  // 0xC0
    0x2220, 0x2207, 0xAE, 0xA9, 0x2122, 0x220F, 0x221A, 0x22C5, 0xAC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1,
    0x21D2, 0x21D3,  // 0xD0
    0x25CA, 0x2329, 0xAE, 0xA9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8,
    0x23A9, 0x23AA,  // 0xE0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC,
    0x23AD, 0,  // 0xF0
};

// Appends c as UTF-8 in one to three bytes, which is enough for the 16-bit values of kWmfsymbol.
// Example: 0x3B1 becomes 0xCE 0xB1.
void Wmfutf8(std::string& aus, char32_t c) {
    if (c < 0x80) {
        aus += char(c);
    } else if (c < 0x800) {
        aus += char(0xC0 | (c >> 6));
        aus += char(0x80 | (c & 0x3F));
    } else {
        aus += char(0xE0 | (c >> 12));
        aus += char(0x80 | ((c >> 6) & 0x3F));
        aus += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Expects the bytes as stored in the file (Wmftextlauf's roh), not the text converted to Mac
// Roman, as the table is indexed by the font's own codes. Example: 0x61 looks up entry 65, 0x3B1,
// the Greek alpha.
std::string Wmfsymboltext(std::string_view roh) {
    std::string aus;
    for (const char z : roh) {
        // char may be signed; without the cast, codes from 0x80 on would turn into negative
        // indexes.
        const UInt8 c = UInt8(z);
        if (c < 32) continue;
        const char16_t u = kWmfsymbol[c - 32];
        // Codes the font leaves empty draw nothing.
        if (u == 0 && (c >= 0x7F && c < 0xA0)) continue;
        Wmfutf8(aus, u ? char32_t(u) : char32_t(c));
    }
    return aus;
}

// Reads the three text records, whose fields come in different orders, into one form: text, point
// and, if lauf is given, the raw bytes and advances. False means the record was too short to use.
bool Wmftextrecordlesen(Leser& l, SInt16 funktion, std::string& text, SInt32& x, SInt32& y, Wmftextlauf* lauf) {
    if (lauf) *lauf = Wmftextlauf{};
    if (funktion == 0x0521) {
        // Count, the text padded to words, then the point.
        const SInt32 anzahl = l.s16();
        // Must come before Wmftextlesen, which moves the reader past these bytes.
        if (lauf) lauf->roh = Wmfrohtext(l, anzahl);
        text = Wmftextlesen(l, anzahl);
        // Steps over the padding byte: a text of 5 bytes takes up 6.
        if (anzahl & 1) l.skip(1);
        y = l.s16();
        x = l.s16();
        return !l.aus;
    }
    if (funktion == 0x062F) {
        // A format word, the count, the rectangle, then the text.
        l.skip(2);
        const SInt32 anzahl = l.s16();
        x = l.s16();
        y = l.s16();
        // Of the rectangle, the left and top corner serve as the text's point; right and bottom
        // are passed over.
        l.skip(4);
        if (l.aus) return false;
        if (lauf) lauf->roh = Wmfrohtext(l, anzahl);
        text = Wmftextlesen(l, anzahl);
        return true;
    }
    // EXTTEXTOUT: the point, the count, the options (a clipping or opaque
    // rectangle follows with 2 or 4), the text, then the spacing.
    y = l.s16();
    x = l.s16();
    const SInt32 anzahl = l.s16(), optionen = l.s16();
    if (optionen & 0x0006) l.skip(8);
    if (lauf && anzahl > 0) {
        lauf->roh = Wmfrohtext(l, anzahl);
        // The spacing follows the text (padded to words): one advance a byte.
        Leser k = l;
        // k looks ahead while l stays at the text. For 5 characters it skips 6 bytes and then
        // needs 10 bytes of advances; if they are not all there, abstaende stays empty.
        k.skip(anzahl + (anzahl & 1));
        if (!k.aus && k.hat(2 * SInt64(anzahl)))
            for (SInt32 i = 0; i < anzahl; ++i) lauf->abstaende.push_back(k.s16());
    }
    bool gelesen = false;
    text = Wmfexttextlesen(l, anzahl, gelesen);
    return gelesen;
}

// Measures the text in the current font attributes through a small offscreen port kept in rec. If
// that port cannot be made, it estimates: 4 characters at size 10 give a width of 24, with 8 above
// and 2 below the baseline.
void Wmftextmasse(Wmfrec& rec, const std::string& text, double& breite, double& oben, double& unten) {
    const SInt32 groesse = std::clamp<SInt32>(rec.attr.schriftgroesse, 1, 32767);
    // 8 x 8 pixels suffice, as nothing is drawn here; the port merely carries the font settings.
    if (!rec.messport && PrvNewGWorld(&rec.messport, 8, 8, 32, nullptr) != noErr) rec.messport = nullptr;
    if (!rec.messport) {
        breite = 0.6 * groesse * double(text.size());
        oben = 0.8 * groesse;
        unten = 0.2 * groesse;
        return;
    }
    // Saves the current port, which GWorldRestaurieren brings back at the end. The font resets
    // before that call have to stay there, as they are meant for messport and would otherwise
    // change the caller's port.
    GWorldRetten();
    PrvSetGWorld(rec.messport);
    TextFont(rec.attr.schriftnummer);
    TextSize(short(groesse));
    TextFace(Style(rec.attr.schriftstil));
    const Str255 messtext(text);
    breite = StringWidth(messtext.data);
    FontInfo info{};
    GetFontInfo(&info);
    oben = info.ascent;
    unten = info.descent;
    Systemfontsetzen();
    TextSize(12);
    TextFace(0);
    GWorldRestaurieren();
}

namespace {

struct Dibkopf {
    SInt32 kopfgroesse = 0, breite = 0, hoehe = 0, kompression = 0, farben = 0;
    SInt16 bits = 0;
};

bool Dibkopflesen(Leser& l, Dibkopf& k) {
    const SInt64 anfang = l.pos;
    k.kopfgroesse = l.s32();
    k.breite = l.s32();
    k.hoehe = l.s32();
    l.skip(2);
    k.bits = l.s16();
    k.kompression = l.s32();
    l.skip(12);
    k.farben = l.s32();
    l.skip(4);
    // 40 bytes is the plain bitmap info header, 124 the longest of its later versions. Older,
    // shorter headers have other field widths and are refused.
    if (l.aus || k.kopfgroesse < 40 || k.kopfgroesse > 124) return false;
    // Jumps by the size the header states, so the extra fields of longer versions are skipped.
    l.pos = anfang + k.kopfgroesse;
    // Bit-field masks follow the plain header.
    if (k.kompression == 3 && k.kopfgroesse == 40) l.skip(12);
    return !l.aus;
}

}  // namespace

// Reads the parameters in front of a bitmap and leaves l at the bitmap itself, ready for
// Wmfdibfarbenlesen or Wmfdibzeichnen. The fields before the destination differ from function to
// function.
bool Wmfbitmaprecordlesen(Leser& l, SInt16 funktion, SInt32 groesse, Wmfbitmaprecord& r) {
    r = Wmfbitmaprecord{};
    // Without a bitmap, the record is exactly as long as the high byte of its function code says,
    // plus 3 words: 0x0B41 gives 11 + 3 = 14.
    r.ohnebitmap = groesse == ((UInt16(funktion) >> 8) + 3);
    if (funktion == 0x0D33) {
        r.verwendung = l.s16();
        l.skip(8);
    } else {
        l.skip(4);
        if (funktion == 0x0F43) r.verwendung = l.s16();
        // 0x0940 copies at original size and so has no source extent in the record.
        if (funktion != 0x0940) {
            r.quellhoehe = l.s16();
            r.quellbreite = l.s16();
        }
        l.skip(4);
        // The form without a bitmap carries one unused word ahead of the destination.
        if (r.ohnebitmap) l.skip(2);
    }
    r.hoehe = l.s16();
    r.breite = l.s16();
    r.y = l.s16();
    r.x = l.s16();
    return !l.aus;
}

// Adds the bitmap's colour table to the palette being collected. l is a copy, so the caller's
// position does not move.
void Wmfdibfarbenlesen(Wmfrec& rec, Leser l, SInt16 verwendung) {
    Dibkopf k;
    if (!Dibkopflesen(l, k)) return;
    // 257 is one more than an 8-bit palette can hold, which marks the picture as having too many
    // colours for one.
    if (k.bits > 8 || k.farben == 0) {
        rec.farbanzahl = 257;
        return;
    }
    // The table may have at most 2 to the power of bits entries, 16 for 4 bits. With usage 1 it
    // holds palette indexes, which say nothing about colours.
    if (k.bits < 1 || k.farben < 0 || k.farben > (1 << k.bits) || verwendung == 1) return;
    for (SInt32 i = 0; i < k.farben && l.hat(4); ++i) {
        // Table entries are stored blue first, with an unused fourth byte.
        const UInt8 b = l.u8(), g = l.u8(), r = l.u8();
        l.skip(1);
        RGBColor c;
        Rgb8bitsetzen(c, r, g, b);
        Rgbeintrageinfuegen(c, rec.farbanzahl, rec.palette.data());
    }
}

// Decodes the bitmap into a temporary 32-bit world and draws that into the context. A bitmap that
// fails one of the checks is left out without a message, and the drawing goes on. With genau set,
// the destination is taken as given, even below the surface's bottom.
void Wmfdibzeichnen(Wmfrec& rec, Leser l, SInt16 verwendung, double x, double y, double breite, double hoehe,
                    CGContextRef context, bool genau) {
    Dibkopf k;
    if (!context || !Dibkopflesen(l, k)) return;
    const SInt32 w = k.breite, h = k.hoehe;
    // A negative height, which marks a bitmap stored top row first, is refused here along with 0,
    // so the code below can count on rows stored bottom up.
    if (w <= 0 || h <= 0 || w > kMaxbitmapseite || h > kMaxbitmapseite || k.bits < 1 || k.bits > 32) return;
    if (pv::graphics::PictureTooLarge(w, h)) return;
    const SInt32 tabelle = k.bits <= 8 ? (k.farben != 0 ? k.farben : (1 << k.bits)) : 0;
    // Also keeps the fill loops below inside farben, which has room for 256 entries.
    if (k.bits <= 8 && (k.farben < 0 || k.farben > (1 << k.bits))) return;
    std::array<UInt8, 256 * 3> farben{};
    for (SInt32 i = 0; i < 256; ++i) {
        // Starting colours are black for 0, white for 1 and black for the rest; indexes beyond a
        // short table thus have a defined colour.
        const UInt8 grau = i == 1 ? 255 : 0;
        farben[3 * i] = farben[3 * i + 1] = farben[3 * i + 2] = grau;
    }
    if (verwendung == 1) {
        // Indexes into a palette the file does not give: entries from 2 on
        // become grey levels.
        l.skip(2 * SInt64(tabelle));
        // Example with 16 entries: index 5 becomes 5 * 255 / 15 = 85.
        for (SInt32 i = 2; i < tabelle; ++i)
            farben[3 * i] = farben[3 * i + 1] = farben[3 * i + 2] = UInt8(i * 255 / std::max(1, tabelle - 1));
    } else {
        for (SInt32 i = 0; i < tabelle; ++i) {
            farben[3 * i + 2] = l.u8();
            farben[3 * i + 1] = l.u8();
            farben[3 * i] = l.u8();
            l.skip(1);
        }
    }
    // A colour table cut short ends here, before any memory is taken.
    if (l.aus) return;
    // Stored rows are padded to whole 32-bit words.
    const SInt32 zeilenlaenge = SInt32((SInt64(w) * k.bits + 31) / 32 * 4);
    // Run-length coding counts as such only in its matching depth: kind 1 with 8 bits, kind 2 with
    // 4.
    const bool gepackt = (k.kompression == 1 && k.bits == 8) || (k.kompression == 2 && k.bits == 4);
    // Rows stored as they are must all lie in the record.
    if (!gepackt && SInt64(zeilenlaenge) * h > l.ende - l.pos) return;
    // A run codes at most 255 pixels in two bytes: far more pixels than the
    // codes can cover are refused before any memory is taken.
    if (gepackt && SInt64(w) * h > 255 * (l.ende - l.pos) + 65536) return;

    GWorldPtr bild = nullptr;
    if (PrvNewGWorld(&bild, w, h, 32, nullptr) != noErr || !bild) return;
    {
        // The base address is used only inside this block, while the lock is held.
        pv::bridges::GWorldLock sperre(bild);
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild));
        const SInt32 zielzeile = PrvGetRowBytes(bild);
        const auto* quelle = reinterpret_cast<const char*>(l.d);
        const SInt32 ende = SInt32(l.ende);
        if (k.bits <= 8) {
            // Indexes, top row first, then through the colour table.
            std::vector<UInt8> indizes(std::size_t(zeilenlaenge) * h, 0);
            // The run decoders fill a buffer that starts out as zeros, so pixels the codes do not
            // reach keep index 0.
            if (gepackt) {
                SInt32 pos = SInt32(l.pos);
                auto* daten = reinterpret_cast<Ptr>(indizes.data());
                if (k.bits == 8)
                    Dekomprimieren8(nullptr, quelle, pos, daten, ende, SInt32(indizes.size()), zeilenlaenge, h, true,
                                    1, nullptr);
                else
                    Dekomprimieren4(nullptr, quelle, pos, daten, ende, SInt32(indizes.size()), zeilenlaenge, h, true,
                                    1, nullptr);
            } else if (k.kompression == 0) {
                // Turns the rows over: stored row 0 is the bottom one and goes to row h - 1.
                for (SInt32 zeile = 0; zeile < h; ++zeile)
                    std::memcpy(&indizes[std::size_t(h - 1 - zeile) * zeilenlaenge],
                                l.d + l.pos + SInt64(zeile) * zeilenlaenge, std::size_t(zeilenlaenge));
            }
            const SInt32 maske = (1 << k.bits) - 1;
            for (SInt32 zeile = 0; zeile < h; ++zeile) {
                const UInt8* q = &indizes[std::size_t(zeile) * zeilenlaenge];
                UInt8* z = ziel + std::size_t(zeile) * zielzeile;
                for (SInt32 s = 0; s < w; ++s) {
                    const SInt64 bit = SInt64(s) * k.bits;
                    // The leftmost pixel sits in the highest bits. Example with 4 bits, s = 3: bit
                    // 12 lies in byte 1, shifted by 8 - 4 - 4 = 0, which picks the low half.
                    const SInt32 index = (q[bit / 8] >> (8 - k.bits - bit % 8)) & maske;
                    // The pixel's bytes are alpha, red, green, blue; alpha is set to opaque.
                    z[4 * s] = 0xFF;
                    z[4 * s + 1] = farben[3 * index];
                    z[4 * s + 2] = farben[3 * index + 1];
                    z[4 * s + 3] = farben[3 * index + 2];
                }
            }
        } else if (k.bits == 24) {
            Bmp24dekomp(quelle, reinterpret_cast<Ptr>(ziel), w, h, SInt32(l.pos), zielzeile, 0, ende);
        } else if (k.bits == 32) {
            Bmp32dekomp(quelle, reinterpret_cast<Ptr>(ziel), w, h, SInt32(l.pos), zielzeile, ende);
        } else if (k.bits == 16) {
            Bmp16dekomp(quelle, reinterpret_cast<Ptr>(ziel), w, h, SInt32(l.pos), zielzeile, 16, k.kompression, ende);
        }
    }
    // Destination: at (x, y) when it fits above the surface's bottom, else
    // standing on y, and the whole surface for a bitmap at the origin.
    const double H = rec.bildhoehe;
    double links = x, oben = y, b = std::fabs(breite), hh = std::fabs(hoehe);
    // Example with H = 100, y = 90 and a height of 20: 110 lies below the bottom, so the top moves
    // to 70 and the bitmap stands on 90.
    if (!genau && y + hh > H) {
        if (x != 0 || y != 0) {
            oben = y - hh;
        } else {
            links = 0;
            oben = 0;
            hh = H;
            b = rec.bildbreite;
        }
    }
    if (b > 0 && hh > 0) {
        CGImageRef image = PrvCreateImageFromGWorld(bild, false);
        if (image) {
            // Saving the state confines the shift and the interpolation setting to this bitmap.
            CGContextSaveGState(context);
            // Bitmaps cover whole pixels.
            if (rec.pixelversatz) CGContextTranslateCTM(context, -0.5, 0.5);
            CGContextSetInterpolationQuality(context, kCGInterpolationNone);
            // Core Graphics counts y upwards from the bottom, so the lower edge is H - oben - hh:
            // for H = 100, a top of 70 and a height of 20, that is 10.
            CGContextDrawImage(context, CGRectMake(links, H - oben - hh, b, hh), image);
            CGContextRestoreGState(context);
            CGImageRelease(image);
        }
    }
    // Reached also when no image could be made or the destination is empty, so the temporary world
    // does not leak.
    PrvDisposeGWorld(&bild);
}

}  // namespace pv::wmf

// Unpacks a metafile into bild. False with abgebrochen untouched means the data was not taken as a
// metafile; false with abgebrochen set means an alert has already told the user why. Enhanced
// metafiles are handed to Emflesen before anything else is read.
Boolean Wmfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen) {
    using namespace pv::wmf;
    if (!bild || !puffer || laenge < 18) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (Emfistemf(d, laenge))
        return Emflesen(bild, d, laenge, dateiname, modus, prozent, vorschau, maxbreite, maxhoehe, abgebrochen);
    Wmfrec rec;
    double aufloesung = 0;
    if (!Wmfkopflesen(rec, d, laenge, dateiname, &aufloesung) || rec.enhanced) return false;
    // Has to precede Wmfgroessebestimmen, which works from links, oben, rechts and unten; the
    // header reader sets just the box fields.
    if (!Wmfrahmenbestimmen(rec, bild, d, laenge)) return false;
    // The caller's limits hold for previews alone; a real import takes them from the settings.
    if (!vorschau) {
        maxbreite = pv::prefs::Settings().Openmaximummetafileimportsize;
        maxhoehe = pv::prefs::Settings().Openmetafilemaxy;
    }
    SInt32 breite = 0, hoehe = 0;
    if (!Wmfgroessebestimmen(rec, maxbreite, maxhoehe, breite, hoehe)) {
        ALRTOK(kMeldungzuklein, dateiname, Str255(), modus);
        abgebrochen = true;
        return false;
    }
    // Still 0 if the header gave no usable resolution; bild then keeps its own values.
    if (aufloesung > 0) {
        bild->Aufloesungx = aufloesung;
        bild->Aufloesungy = aufloesung;
    }
    Zaehler_starten(bild);
    // Empties all slots before the replay, so objects get the same numbers again, counted from
    // slot 0.
    rec.objekte.assign(std::size_t(rec.objektanzahl), std::nullopt);
    Infotitelausgebennr(prozent, kStrwmflesen);
    Prozentbalkenzeichnen(prozent, true);
    // The image itself has 32 bits; the depth worked out here decides whether the collected
    // colours are offered as a palette. With 4 bits, 16 entries are copied.
    const SInt16 bits = Bitspropixelausfarbenbestimmen(rec.farbanzahl);
    if (bits <= 8)
        for (SInt32 i = 0; i < (1 << bits) && i < 256; ++i) bild->Bildpalette[i] = rec.palette[std::size_t(i)];
    const SInt32 status =
        Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (status != noErr || !bild->Bildgworld) {
        // Gives back whatever part was made before the failure and stops the timer started above.
        // A missing world without an error code is reported as lack of memory.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), dateiname, modus);
        abgebrochen = true;
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Stringholen(kStrwmfformat, bild->Formatname);
    {
        // The lock spans erasing, context and replay. White has to be laid down first, as the
        // records paint just their own shapes on top of it.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        PrvEraseWhiteGWorld(bild->Bildgworld);
        CGContextRef context = PrvCreateGWorldContext(bild->Bildgworld, false, nullptr, false);
        if (context) {
            Wmfabspielen(rec, bild, d, laenge, prozent, context);
            PrvReleaseContext(&context);
        }
    }
    bild->Formatcode = FourCC("WMF ");
    Zaehler_stoppen(bild);
    // Records that end before the end record (a file cut short, a record
    // running past the data): the picture is only what came before.
    pv::raster::Vollstaendigkeitmelden(!Wmfbisendrecord(rec, d, laenge), modus);
    return true;
}
