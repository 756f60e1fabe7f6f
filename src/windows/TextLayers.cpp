/*
 * Keeps an image's text layers in a table hung on the image record, draws them and merges them
 * into the pixels. Entry 0 stands for the image itself, so the drawing loops start at 1 and a
 * table of fewer than two entries has nothing to draw. Layerinpuffer renders one entry into a
 * buffer, and the window view, merging and saving all go through it, which keeps their results
 * alike. Geflachtfuerspeichern merges for a save and puts the pixels back afterwards. The table
 * owns its Unicode strings, so code that moves or drops entries must release each reference
 * exactly once.
 */
#include "windows/TextLayers.h"
#include "records/UndoContents.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvNames.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "tools/LayerPalette.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/TextRendering.h"

namespace {

constexpr SInt16 kLayerhintergrundname = 1165;
constexpr SInt16 kLayertextname = 1166;
constexpr SInt16 kLayervollalert = 283;
constexpr SInt16 kUndotextlayerentfernen = 80;
constexpr SInt32 kLayerhoechstzahl = kLayermaxanzahl - 1;  // the fiftieth slot is never filled

// QuickDraw rectangles hold 16-bit coordinates. Clamping keeps a far-off edge on its own side:
// 40000 becomes 32767, where a plain cast would wrap it to -25536.
SInt16 TextLayersKurz(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

bool Fuellensetting() {
    return G_origingParameterPtr && G_origingParameterPtr->Edittexttoolfillbackground != 0;
}

// Fills a slot from the image's current text settings; Pvactivatelayer copies the same fields the
// other way, so a new setting belongs in both. The old entry is overwritten without releasing its
// Unicode text, so the slot must not hold one. Pvaddlayer passes slot 0 of a fresh table or the
// slot just past the last used one.
void Eintragmachen(Bildrec* bild, SInt32 index, const Str255& name) {
    Layerrec& l = bild->Layerliste[index];
    l = Layerrec{};
    l.Layerbenutzt = 1;
    l.Layersichtbar = 1;
    l.Layername = name;
    l.Layerfont = bild->Textschriftindex;
    l.Layerausrichtung = bild->Textausrichtung;
    l.Layerstil = bild->Textstil;
    l.Layergroesse = bild->Textgroesse;
    l.Layertextfarbe = bild->Vordergrundfarbe;
    l.Layerfuellfarbe = bild->Hintergrundfarbe;
    l.Layerfuellen = Fuellensetting() ? 1 : 0;
}

// One zero-filled block of kLayermaxanzahl entries.
Layerrec* Neuetabelle() {
    Ptr block = NewPtrClear(Size(sizeof(Layerrec) * kLayermaxanzahl));
    if (!block) return nullptr;
    auto* t = reinterpret_cast<Layerrec*>(block);
    // The block is raw memory; constructing each entry in place makes it a real Layerrec,
    // including any default values the record declares. Returns null when there is no memory, and
    // the result must go back through Tabellefreigeben.
    for (SInt32 i = 0; i < kLayermaxanzahl; ++i) new (&t[i]) Layerrec{};
    return t;
}

// Releases the Unicode texts of the first `anzahl` entries, then the block. The count is capped at
// the table size so that a larger one cannot read past the end. The caller's pointer is set to
// null, so a second call does nothing.
void Tabellefreigeben(Layerrec*& tabelle, SInt32 anzahl) {
    if (!tabelle) return;
    for (SInt32 i = 0; i < std::min(anzahl, kLayermaxanzahl); ++i)
        if (tabelle[i].Layertextcf) {
            CFRelease(tabelle[i].Layertextcf);
            tabelle[i].Layertextcf = nullptr;
        }
    DisposePtr(reinterpret_cast<Ptr>(tabelle));
    tabelle = nullptr;
}

// Pvactivatelayer is the caller that passes true for `werkzeuge`, because it changes the text
// settings and colours in the image record; the other callers change the layers alone.
void TextLayersInvalidieren(Bildrec* bild, bool werkzeuge) {
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    if (bild->Layerfenster) Redrawlayerfenster(bild);
    if (werkzeuge && bild->Werkzeugfenster) Prvinvalfenster(bild->Werkzeugfenster);
}

bool Rechtleer(const PrvLongRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Draws one entry over the pixels of `ziel`, a buffer covering `bereich` of
// the image; with `alpha` (a buffer over the same area) the entry's opaque
// part goes into the alpha channel too.
bool Layerinpuffer(Bildrec* bild, const Layerrec& l, GWorldPtr ziel, const PrvLongRect& bereich, GWorldPtr alpha) {
    // An empty box or one outside the area counts as success, since there is nothing to draw.
    // False is kept for a missing render buffer.
    if (Rechtleer(l.Layerrect) || !ziel) return true;
    PrvLongRect teil{std::max(l.Layerrect.left, bereich.left), std::max(l.Layerrect.top, bereich.top),
                     std::min(l.Layerrect.right, bereich.right), std::min(l.Layerrect.bottom, bereich.bottom)};
    if (Rechtleer(teil)) return true;
    GWorldPtr farbe = nullptr;
    const std::string text = pv::layers::Layertextutf8(l);
    const bool unicode = l.Layertextcf != nullptr;
    // Unicode text is laid out with the default layout (left aligned), as the
    // text box showed it while it was typed.
    const SInt32 ausrichtung = unicode ? 0 : (l.Layerausrichtung == 2 ? -1 : l.Layerausrichtung);
    const bool glaettung = unicode || bild->Textglaettung != 0;
    const SInt32 pixel = Getrealfontsize(bild, l.Layergroesse);
    // The rendered buffer covers the layer's whole box, not just the visible part, so the text is
    // laid out the same however much is cut off. It belongs to this method, which disposes of it
    // after copying.
    farbe = pv::textrender::Textrendern(ziel, bereich, l.Layerrect, text, l.Layerfont, ausrichtung, l.Layerstil, pixel,
                                        glaettung, l.Layertextfarbe, l.Layerfuellfarbe, l.Layerfuellen != 0);
    if (!farbe) return false;
    const SInt32 lx = l.Layerrect.left, ly = l.Layerrect.top;
    {
        Rect zb;
        PrvGetGWorldBounds(ziel, &zb);
        // The same visible part is expressed once relative to the layer and once relative to the
        // target. A layer spanning 100 to 300 in an area spanning 150 to 250 is copied from 50 to
        // 150 in its own buffer to 0 to 100 in a target whose bounds start at 0.
        const Rect quelle{TextLayersKurz(teil.top - ly), TextLayersKurz(teil.left - lx), TextLayersKurz(teil.bottom - ly), TextLayersKurz(teil.right - lx)};
        const Rect zielrect{TextLayersKurz(teil.top - bereich.top + zb.top), TextLayersKurz(teil.left - bereich.left + zb.left),
                            TextLayersKurz(teil.bottom - bereich.top + zb.top), TextLayersKurz(teil.right - bereich.left + zb.left)};
        pv::bridges::GWorldLock sperre(ziel);
        Prvcopybitsgworldtogworld(farbe, ziel, quelle, zielrect, srcCopy, nullptr);
    }
    PrvDisposeGWorld(&farbe);
    // Unicode layers go into an alpha buffer whenever one is passed; Mac Roman layers do so when
    // the drawing setting asks for it.
    const bool inalpha = alpha && (unicode || (G_origingParameterPtr && G_origingParameterPtr->Editdrawinalphachannel));
    if (!inalpha) return true;
    // The alpha channel: black is opaque. A filled box becomes opaque as a
    // whole, else the glyphs do (their edges partly).
    const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
    if (l.Layerfuellen != 0 && unicode) {
        // Box and glyphs are equally opaque here, so a plain black rectangle replaces a second
        // text rendering. If the allocation fails, the null pointer is caught by the check shared
        // with the other branch.
        farbe = nullptr;
        PrvNewGWorld(&farbe, l.Layerrect.right - lx, l.Layerrect.bottom - ly, 32, nullptr);
        if (farbe) {
            // PrvSetGWorld changes the current drawing port, so the previous one is saved and
            // restored around the painting. Pvcreateflattenbackground holds such a pair around
            // this one, so the two calls have to nest.
            GWorldRetten();
            PrvSetGWorld(farbe);
            RGBForeColor(&schwarz);
            Rect alles;
            PrvGetGWorldBounds(farbe, &alles);
            PaintRect(&alles);
            ForeColor(blackColor);
            GWorldRestaurieren();
        }
    } else {
        // Black text; a Mac Roman layer's box is white in the channel when
        // it is filled (as the text tool draws it there).
        farbe = pv::textrender::Textrendern(alpha, bereich, l.Layerrect, text, l.Layerfont, ausrichtung, l.Layerstil,
                                            pixel, glaettung, schwarz, weiss, !unicode && l.Layerfuellen != 0);
    }
    // At this point the colour pixels are already in `ziel`; false reports that the alpha part
    // could not be rendered.
    if (!farbe) return false;
    Rect ab;
    PrvGetGWorldBounds(alpha, &ab);
    const Rect quelle{TextLayersKurz(teil.top - ly), TextLayersKurz(teil.left - lx), TextLayersKurz(teil.bottom - ly), TextLayersKurz(teil.right - lx)};
    const Rect zielrect{TextLayersKurz(teil.top - bereich.top + ab.top), TextLayersKurz(teil.left - bereich.left + ab.left),
                        TextLayersKurz(teil.bottom - bereich.top + ab.top), TextLayersKurz(teil.right - bereich.left + ab.left)};
    {
        pv::bridges::GWorldLock sperre(alpha);
        Prvcopybitsgworldtogworld(farbe, alpha, quelle, zielrect, srcCopy, nullptr);
    }
    PrvDisposeGWorld(&farbe);
    return true;
}

// ---- Stored form of the table (undo levels), little-endian field by field.
void Schreiben32(std::vector<UInt8>& o, UInt32 v) {
    // Lowest byte first, whatever the machine's byte order: 0x4C595254 is stored as 54 52 59 4C.
    // Layertabellelesen sets its reader to little-endian to match.
    for (int i = 0; i < 4; ++i) o.push_back(UInt8(v >> (8 * i)));
}
void Schreiben16(std::vector<UInt8>& o, UInt16 v) {
    o.push_back(UInt8(v));
    o.push_back(UInt8(v >> 8));
}
void Schreibenbytes(std::vector<UInt8>& o, const void* d, std::size_t n) {
    const auto* b = static_cast<const UInt8*>(d);
    o.insert(o.end(), b, b + n);
}
constexpr UInt32 kTabellenkennung = 0x4C595254;  // 'LYRT'

}  // namespace

bool Pvaddlayer(Bildrec* bild, bool aktivieren) {
    // Layers need a 32-bit image and the layer setting switched on. These refusals are silent,
    // while a full table shows an alert.
    if (!bild || bild->Bildtiefe < 32 || !G_origingParameterPtr ||
        G_origingParameterPtr->Editlayercreationactive == 0)
        return false;
    // The background counts towards the limit. With fifty slots, a count of 48 still passes and
    // becomes 49, and the next call is refused.
    if (bild->Layeranzahl > kLayerhoechstzahl - 1) {
        Alrtausfuehren(kLayervollalert, 0);
        return false;
    }
    // The table is created with the first layer, so that call takes the count from 0 to 2:
    // background, then text. Freeing first keeps a leftover block from leaking when the count is 0
    // but a table still exists.
    if (bild->Layeranzahl == 0 || !bild->Layerliste) {
        Tabellefreigeben(bild->Layerliste, bild->Layeranzahl);
        bild->Layerliste = Neuetabelle();
        if (!bild->Layerliste) {
            bild->Layeranzahl = 0;
            return false;
        }
        Str255 name;
        Stringholen(kLayerhintergrundname, name);
        Eintragmachen(bild, 0, name);
        bild->Layeranzahl = 1;
    }
    const SInt32 n = bild->Layeranzahl;
    Str255 name;
    Stringholen(kLayertextname, name);
    std::string text(name.view());
    // The number is the entry's position counted from 1, with the background as number 1. The
    // first text layer therefore finds n = 1 and is named with a 2.
    if (!text.empty() && text.back() != ' ') text += ' ';
    text += std::to_string(n + 1);
    name.assign(text);
    Eintragmachen(bild, n, name);
    bild->Layeranzahl = n + 1;
    if (aktivieren) Pvactivatelayer(bild, n);
    if (!bild->Layerfenster) {
        if (bild->Bildfenster) Layerfenstertoggeln(bild->Bildfenster);
    } else {
        Updatelayerfenster(bild);
        Redrawlayerfenster(bild);
    }
    return true;
}

// Makes the entry current and loads its text settings into the image, so that further typing uses
// them. The fill flag goes into the program-wide parameters, not the image record. A hidden layer
// becomes visible by being activated, and an index outside the table is ignored.
void Pvactivatelayer(Bildrec* bild, SInt32 index) {
    if (!bild || !bild->Layerliste || index < 0 || index >= bild->Layeranzahl) return;
    bild->Aktlayer = index;
    Layerrec& l = bild->Layerliste[index];
    l.Layersichtbar = 1;
    bild->Textschriftindex = l.Layerfont;
    bild->Textausrichtung = l.Layerausrichtung;
    bild->Textstil = l.Layerstil;
    bild->Textgroesse = l.Layergroesse;
    bild->Vordergrundfarbe = l.Layertextfarbe;
    bild->Hintergrundfarbe = l.Layerfuellfarbe;
    if (G_origingParameterPtr) G_origingParameterPtr->Edittexttoolfillbackground = l.Layerfuellen ? 1 : 0;
    TextLayersInvalidieren(bild, true);
}

void Pvremovelayer(Bildrec* bild, SInt32 index, bool mitundo) {
    // The background entry stands for the image's own pixels and stays.
    if (!bild || !bild->Layerliste || index < 1 || index >= bild->Layeranzahl) return;
    // The background becomes current before the entry goes, so the current index does not fall on
    // whichever layer moves into the gap. The undo level is saved next, while the entry and its
    // text are still in the table.
    if (index == bild->Aktlayer) Pvactivatelayer(bild, 0);
    if (mitundo) Bildretten(bild, kUndotextlayerentfernen, kUndoinhaltlayer, false);
    Layerrec* t = bild->Layerliste;
    if (t[index].Layertextcf) CFRelease(t[index].Layertextcf);
    // Plain copying moves each text reference along with its entry. With 5 layers and index 2,
    // entries 3 and 4 move to 2 and 3; slot 4 then repeats a reference that slot 3 owns, so it is
    // blanked without a release.
    for (SInt32 i = index; i + 1 < bild->Layeranzahl; ++i) t[i] = t[i + 1];
    t[bild->Layeranzahl - 1] = Layerrec{};
    --bild->Layeranzahl;
    // The current layer keeps its identity when it moves down: after removing entry 2, current
    // entry 4 is found at 3.
    if (bild->Aktlayer > index) --bild->Aktlayer;
    TextLayersInvalidieren(bild, false);
}

// Drops the table without drawing, saving an undo level or refreshing windows. Callers that want
// the text kept merge it first with Pvcreateflattenbackground.
void Pvdeletelayers(Bildrec* bild) {
    if (!bild) return;
    Tabellefreigeben(bild->Layerliste, bild->Layeranzahl);
    bild->Layeranzahl = 0;
    bild->Aktlayer = 0;
}

void Pvstorecurrentlayer(Bildrec*) {}

void Textlayersausgeben(Bildrec* bild) {
    if (!bild || !bild->Layerliste || bild->Layeranzahl < 2 || !bild->Bildfenster || !bild->Bildgworld) return;
    // The layers are drawn over a copy of the image where they lie, one
    // after the other as they are merged, so the window shows what saving
    // and merging give. While the pointer tool drags the current layer it is
    // shown moved by the drag's offset.
    const auto gezeigt = [&](SInt32 i) {
        // Works on a copy, so the drag offset does not get into the table. The copy shares the
        // entry's Unicode text without retaining it and must not release it.
        Layerrec l = bild->Layerliste[i];
        if (i == bild->Aktlayer && (bild->Layerverschiebungh != 0 || bild->Layerverschiebungv != 0)) {
            l.Layerrect.left += bild->Layerverschiebungh;
            l.Layerrect.right += bild->Layerverschiebungh;
            l.Layerrect.top += bild->Layerverschiebungv;
            l.Layerrect.bottom += bild->Layerverschiebungv;
        }
        return l;
    };
    PrvLongRect u{};
    bool erstes = true;
    for (SInt32 i = 1; i < bild->Layeranzahl; ++i) {
        const Layerrec l = gezeigt(i);
        if (!l.Layersichtbar || Rechtleer(l.Layerrect)) continue;
        // The first visible layer starts the union, because starting from the empty rectangle
        // would stretch it to the image's origin. Boxes spanning 100 to 200 and 150 to 300 give
        // 100 to 300, not 0 to 300.
        if (erstes) u = l.Layerrect;
        else u = PrvLongRect{std::min(u.left, l.Layerrect.left), std::min(u.top, l.Layerrect.top),
                             std::max(u.right, l.Layerrect.right), std::max(u.bottom, l.Layerrect.bottom)};
        erstes = false;
    }
    if (erstes) return;
    // Text hanging over the image's edge is cut off here, as it would be by merging, and the copy
    // needs no more memory than the visible part.
    u = PrvLongRect{std::max(u.left, 0), std::max(u.top, 0), std::min(u.right, bild->Bildbreite),
                    std::min(u.bottom, bild->Bildhoehe)};
    if (Rechtleer(u)) return;
    GWorldPtr kopie = nullptr;
    if (PrvNewGWorld(&kopie, u.right - u.left, u.bottom - u.top, 32, nullptr) != noErr || !kopie) return;
    Rect kb, bb;
    PrvGetGWorldBounds(kopie, &kb);
    PrvGetGWorldBounds(bild->Bildgworld, &bb);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        const Rect quelle{TextLayersKurz(u.top + bb.top), TextLayersKurz(u.left + bb.left), TextLayersKurz(u.bottom + bb.top), TextLayersKurz(u.right + bb.left)};
        Prvcopybitsgworldtogworld(bild->Bildgworld, kopie, quelle, kb, srcCopy, nullptr);
    }
    // Later entries cover earlier ones. No alpha buffer is passed, because showing the layers must
    // not change the image's alpha channel. A layer that cannot be rendered is left out and the
    // rest are still shown.
    for (SInt32 i = 1; i < bild->Layeranzahl; ++i)
        if (bild->Layerliste[i].Layersichtbar) Layerinpuffer(bild, gezeigt(i), kopie, u, nullptr);
    SInt32 l = 0, t = 0, r = 0, b = 0;
    // Both corners are converted, so the target rectangle carries the zoom and the final copy
    // scales the buffer to fit it.
    Grafikinbildschirmumrechnen(bild, u.left, u.top, l, t);
    Grafikinbildschirmumrechnen(bild, u.right, u.bottom, r, b);
    const Rect ziel{TextLayersKurz(t), TextLayersKurz(l), TextLayersKurz(b), TextLayersKurz(r)};
    // QuickDraw tints copied pixels with the current fore and back colours; black on white leaves
    // them unchanged.
    ForeColor(blackColor);
    BackColor(whiteColor);
    Prvcopybitsgworldtowindowptr(kopie, bild->Bildfenster, kb, ziel, srcCopy, nullptr);
    PrvDisposeGWorld(&kopie);
}

// Draws the visible layers into the image's own buffers but keeps the table. A second call would
// draw the text over itself, so callers either delete the layers afterwards or put the old pixels
// back, as Geflachtfuerspeichern does.
void Pvcreateflattenbackground(Bildrec* bild) {
    if (!bild || !bild->Layerliste || bild->Layeranzahl <= 1 || !bild->Bildgworld) return;
    // Both locks are held for the whole loop, and Layerinpuffer locks the same buffers again for
    // each copy, so locking has to nest. The alpha lock is optional because an image may have no
    // alpha channel.
    pv::bridges::GWorldLock bildsperre(bild->Bildgworld);
    std::optional<pv::bridges::GWorldLock> alphasperre;
    if (bild->Alphagworld) alphasperre.emplace(bild->Alphagworld);
    GWorldRetten();
    const PrvLongRect bereich{0, 0, bild->Bildbreite, bild->Bildhoehe};
    for (SInt32 i = 1; i < bild->Layeranzahl; ++i)
        if (bild->Layerliste[i].Layersichtbar)
            Layerinpuffer(bild, bild->Layerliste[i], bild->Bildgworld, bereich, bild->Alphagworld);
    GWorldRestaurieren();
}

// Merging must come before the deletion, which discards the texts for good, including hidden
// layers that were not merged. With `alphabehalten` 0 the alpha channel is removed as well.
void Flattenlayer(Bildrec* bild, SInt32 alphabehalten) {
    if (!bild) return;
    Pvcreateflattenbackground(bild);
    Pvdeletelayers(bild);
    if (alphabehalten == 0 && bild->Alphagworld) Alphakanalentfernen(bild);
    Aktbildundoaus(bild);
    TextLayersInvalidieren(bild, false);
}

namespace pv::layers {

// Merges a single layer, which need not be in the table, and ignores its visibility flag. An empty
// box returns true.
bool Layereinzeichnen(Bildrec* bild, const Layerrec& layer) {
    if (!bild || !bild->Bildgworld) return false;
    pv::bridges::GWorldLock bildsperre(bild->Bildgworld);
    std::optional<pv::bridges::GWorldLock> alphasperre;
    if (bild->Alphagworld) alphasperre.emplace(bild->Alphagworld);
    const PrvLongRect bereich{0, 0, bild->Bildbreite, bild->Bildhoehe};
    return Layerinpuffer(bild, layer, bild->Bildgworld, bereich, bild->Alphagworld);
}

std::string Layertextutf8(const Layerrec& layer) {
    if (layer.Layertextcf) {
        // The length counts UTF-16 units, not characters, so a character outside the basic plane
        // takes two. That is the size the buffer needs.
        const CFIndex n = CFStringGetLength(layer.Layertextcf);
        std::u16string units(std::size_t(std::max<CFIndex>(n, 0)), u'\0');
        if (n > 0)
            CFStringGetCharacters(layer.Layertextcf, CFRange{0, n}, reinterpret_cast<UniChar*>(units.data()));
        return pv::text::Utf16ToUtf8(units);
    }
    return pv::text::MacRomanToUtf8(layer.Layertext.view());
}

// Renders a layer by itself, over the image pixels beneath it, so that smoothed edges blend with
// the real background. The caller owns the returned buffer and the mask. The mask can be null even
// when the result is not, if its allocation failed.
GWorldPtr Layerrendern(Bildrec* bild, const Layerrec& layer, GWorldPtr* maske) {
    if (maske) *maske = nullptr;
    if (!bild || Rechtleer(layer.Layerrect)) return nullptr;
    const PrvLongRect& r = layer.Layerrect;
    GWorldPtr puffer = nullptr;
    if (PrvNewGWorld(&puffer, r.right - r.left, r.bottom - r.top, 32, nullptr) != noErr || !puffer) return nullptr;
    Rect pb;
    PrvGetGWorldBounds(puffer, &pb);
    if (bild->Bildgworld) {
        const PrvLongRect bild_r{0, 0, bild->Bildbreite, bild->Bildhoehe};
        const PrvLongRect teil{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, bild_r.right),
                               std::min(r.bottom, bild_r.bottom)};
        if (!Rechtleer(teil)) {
            Rect bb;
            PrvGetGWorldBounds(bild->Bildgworld, &bb);
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            // The source is in image coordinates, the target in the layer's own. For a box from
            // -20 to 80 the image part is 0 to 80, and it lands at 20 to 100 in the buffer.
            const Rect quelle{TextLayersKurz(teil.top + bb.top), TextLayersKurz(teil.left + bb.left), TextLayersKurz(teil.bottom + bb.top),
                              TextLayersKurz(teil.right + bb.left)};
            const Rect ziel{TextLayersKurz(teil.top - r.top), TextLayersKurz(teil.left - r.left), TextLayersKurz(teil.bottom - r.top),
                            TextLayersKurz(teil.right - r.left)};
            Prvcopybitsgworldtogworld(bild->Bildgworld, puffer, quelle, ziel, srcCopy, nullptr);
        }
    }
    GWorldPtr a = nullptr;
    // Black is opaque in the mask, so it starts white, meaning fully transparent, before the layer
    // is drawn.
    if (maske && PrvNewGWorld(&a, r.right - r.left, r.bottom - r.top, 32, nullptr) == noErr && a) PrvEraseWhiteGWorld(a);
    Layerinpuffer(bild, layer, puffer, r, a);
    if (maske) *maske = a;
    return puffer;
}

Geflachtfuerspeichern::Geflachtfuerspeichern(Bildrec* bild) {
    if (!bild || !bild->Layerliste || bild->Layeranzahl < 2 || !bild->Bildgworld) return;
    bild_ = bild;
    pixelpuffer_ = bild->Bildgworld;
    // The copies must be taken before the merge at the end, since they are what the destructor
    // puts back. The buffer pointers are remembered so that it can tell whether the image still
    // uses the same ones.
    pixel_ = Clonegworld(bild->Bildgworld, bild->Bildfarbtabelle);
    alphapuffer_ = bild->Alphagworld;
    if (bild->Alphagworld) alpha_ = Clonegworld(bild->Alphagworld, bild->Alphafarbtabelle);
    Pvcreateflattenbackground(bild);
}

// Undoes the merge. The layer table was not touched in between, so the layers are editable again
// over their old pixels.
Geflachtfuerspeichern::~Geflachtfuerspeichern() {
    auto zurueck = [](GWorldPtr kopie, GWorldPtr puffer) {
        if (!kopie || !puffer) return;
        Rect a, b;
        PrvGetGWorldBounds(kopie, &a);
        PrvGetGWorldBounds(puffer, &b);
        // With a different size or depth the copy would scale or convert the pixels instead of
        // restoring them, so such a buffer is left alone.
        if (!EqualRect(&a, &b) || PrvGetPixelDepth(kopie) != PrvGetPixelDepth(puffer)) return;
        pv::bridges::GWorldLock sperre(puffer);
        PrvLockGWorld(kopie);
        Prvcopybitsgworldtogworld(kopie, puffer, a, b, srcCopy, nullptr);
        PrvUnlockGWorld(kopie);
    };
    // Only the buffers the save started with, when they are still the image's.
    if (bild_ && bild_->Bildgworld == pixelpuffer_) zurueck(pixel_, pixelpuffer_);
    if (bild_ && bild_->Alphagworld == alphapuffer_) zurueck(alpha_, alphapuffer_);
    PrvDisposeGWorld(&pixel_);
    PrvDisposeGWorld(&alpha_);
}

bool Hatlayer(const Bildrec* bild) { return bild && bild->Layerliste && bild->Layeranzahl > 1; }

void Layerfuerganzbildeinrechnen(Bildrec* bild) {
    // Either sign of a selection, the flag or the outline region, keeps the layers separate.
    // Without one they are merged for good.
    if (!Hatlayer(bild) || bild->Markierungvorhanden != 0 || bild->Markierungsregion != nullptr) return;
    Pvcreateflattenbackground(bild);
    Pvdeletelayers(bild);
    TextLayersInvalidieren(bild, false);
}

// Adds the layer table to what an undo level saves when there are text layers; otherwise `inhalt`
// comes back unchanged.
SInt32 Geometrieundoinhalt(const Bildrec* bild, SInt32 inhalt) {
    return inhalt | (Hatlayer(bild) ? kUndoinhaltlayer : 0);
}

// The form is a 12-byte header of identifier, count and current entry, followed by the entries. An
// image without layers gives just the header with count 0, which clears the table when read back.
// A null image gives no bytes at all, which the reader rejects.
std::vector<UInt8> Layertabelleschreiben(const Bildrec* bild) {
    std::vector<UInt8> o;
    if (!bild) return o;
    const SInt32 anzahl = bild->Layerliste ? std::clamp<SInt32>(bild->Layeranzahl, 0, kLayermaxanzahl) : 0;
    Schreiben32(o, kTabellenkennung);
    Schreiben32(o, UInt32(anzahl));
    Schreiben32(o, UInt32(bild->Aktlayer));
    for (SInt32 i = 0; i < anzahl; ++i) {
        const Layerrec& l = bild->Layerliste[i];
        o.push_back(l.Layerbenutzt);                                           // +0
        o.push_back(l.Layersichtbar);                                          // +1
        Schreibenbytes(o, l.Layername.data, std::size_t(l.Layername[0]) + 1);  // +2 length-prefixed
        Schreibenbytes(o, l.Layertext.data, std::size_t(l.Layertext[0]) + 1);
        const std::string u = l.Layertextcf ? Layertextutf8(l) : std::string();
        // An empty Unicode text and a missing one both have length 0. The flag tells them apart,
        // which matters because Layerinpuffer draws the two kinds differently.
        o.push_back(l.Layertextcf ? 1 : 0);
        Schreiben32(o, UInt32(u.size()));
        Schreibenbytes(o, u.data(), u.size());
        Schreiben32(o, UInt32(l.Layerrect.left));
        Schreiben32(o, UInt32(l.Layerrect.top));
        Schreiben32(o, UInt32(l.Layerrect.right));
        Schreiben32(o, UInt32(l.Layerrect.bottom));
        Schreiben32(o, UInt32(l.Layerfont));
        Schreiben32(o, UInt32(l.Layerausrichtung));
        Schreiben32(o, UInt32(l.Layerstil));
        UInt64 g = 0;
        // Stores the exact bit pattern of the size, so it comes back without rounding. The field
        // must be eight bytes wide.
        std::memcpy(&g, &l.Layergroesse, sizeof g);
        Schreiben32(o, UInt32(g));
        Schreiben32(o, UInt32(g >> 32));
        for (const RGBColor* c : {&l.Layertextfarbe, &l.Layerfuellfarbe}) {
            Schreiben16(o, c->red);
            Schreiben16(o, c->green);
            Schreiben16(o, c->blue);
        }
        o.push_back(l.Layerfuellen);
    }
    return o;
}

// Builds a complete new table before touching the image, so damaged data leaves the old layers in
// place. Fields must be read in the order Layertabelleschreiben writes them. Windows are not
// refreshed here.
bool Layertabellelesen(Bildrec* bild, const UInt8* daten, std::size_t laenge) {
    if (!bild) return false;
    pv::bytes::ByteReader r(std::span<const UInt8>(daten, daten ? laenge : 0));
    r.setLittleEndian(true);
    if (r.u32() != kTabellenkennung) return false;
    const UInt32 anzahl = r.u32();
    const UInt32 aktuell = r.u32();
    // The count is checked before it serves as a loop bound, as the new table has room for exactly
    // kLayermaxanzahl entries.
    if (!r.ok() || anzahl > UInt32(kLayermaxanzahl)) return false;
    Layerrec* neu = nullptr;
    if (anzahl > 0) {
        neu = Neuetabelle();
        if (!neu) return false;
    }
    for (UInt32 i = 0; i < anzahl && r.ok(); ++i) {
        Layerrec& l = neu[i];
        l.Layerbenutzt = r.u8();
        l.Layersichtbar = r.u8();
        for (Str255* s : {&l.Layername, &l.Layertext}) {
            const UInt8 n = r.u8();
            const auto b = r.view(n);
            if (r.ok()) s->assign(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
        const bool hatcf = r.u8() != 0;
        const UInt32 ulen = r.u32();
        const auto ub = r.view(ulen);
        // The created string belongs to the new table, which releases it later. If the bytes are
        // not valid UTF-8 the result is null, and the layer falls back to its Mac Roman text.
        if (r.ok() && hatcf)
            l.Layertextcf = CFStringCreateWithBytes(nullptr, ub.data(), CFIndex(ub.size()), kCFStringEncodingUTF8, false);
        l.Layerrect.left = SInt32(r.u32());
        l.Layerrect.top = SInt32(r.u32());
        l.Layerrect.right = SInt32(r.u32());
        l.Layerrect.bottom = SInt32(r.u32());
        l.Layerfont = SInt32(r.u32());
        l.Layerausrichtung = SInt32(r.u32());
        l.Layerstil = SInt32(r.u32());
        const UInt64 g = UInt64(r.u32()) | (UInt64(r.u32()) << 32);
        std::memcpy(&l.Layergroesse, &g, sizeof g);
        for (RGBColor* c : {&l.Layertextfarbe, &l.Layerfuellfarbe}) {
            c->red = r.u16();
            c->green = r.u16();
            c->blue = r.u16();
        }
        l.Layerfuellen = r.u8();
    }
    if (!r.ok()) {
        // The full count is fine even if reading stopped early, because entries not reached have
        // no Unicode text to release.
        Tabellefreigeben(neu, SInt32(anzahl));
        return false;
    }
    Tabellefreigeben(bild->Layerliste, bild->Layeranzahl);
    bild->Layerliste = neu;
    bild->Layeranzahl = SInt32(anzahl);
    // The stored current entry may lie past the end, so it is limited to the last one: 7 with 3
    // entries becomes 2.
    bild->Aktlayer = anzahl ? std::min<SInt32>(SInt32(aktuell), SInt32(anzahl) - 1) : 0;
    return true;
}

}  // namespace pv::layers
