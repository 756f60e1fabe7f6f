/*
 * Applies whole-image effects to a Bildrec: the depth is checked or raised to 32 bits where an
 * effect needs it, the offscreen world is locked, and a processing kernel or QuickDraw changes the
 * pixels. Interactive runs that save an undo level do so before the old pixels are altered or
 * released, and report the change through Bildgeaendert afterwards. The shadow, the filmstrip and
 * the video effect build a second world first and swap it in only when that has worked. Dialog
 * answers are kept in the shared Parameterrec and become the defaults of the next run.
 */
#include "effects/ColourEffects.h"

#include <algorithm>
#include <cstring>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "effects/Margins.h"
#include "effects/Undo.h"
#include "effects/VideoEffects.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/EffectKernels.h"
#include "processing/PictHandles.h"
#include "records/FilmFrameRecords.h"
#include "records/SlideshowSettings.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/FilmPalette.h"
#include "windows/ResourceCopies.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

// Numbers of the undo texts: they go to Bildretten and, for effects that may raise the depth, to
// Pixmapnach32bit as well.
constexpr SInt16 kRandundotext = 54, kSepiaundotext = 55, kFarbundotext = 57, kSchattenundotext = 61,
                 kBlauundotext = 85, kVideoeffektundotext = 60;
constexpr SInt16 kBorderdialog = 473, kSchattendialog = 486, kLivedialog = 497;
constexpr SInt16 kFarbprompt = 970;
constexpr ResType kSepiatyp = FourCC("sepi");

Parameterrec* ColourEffectsP() { return G_origingParameterPtr; }

// The sepia table (256 x red, green, blue); a grey ramp when the resource
// is missing.
void ColourEffectsSepiatabelle(UInt8 t[768]) {
    // The ramp is written first, so the table is complete whatever the resource lookup gives:
    // entry 100 is bytes 300 to 302, all holding 100.
    for (int i = 0; i < 256; ++i) t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = UInt8(i);
    Handle h = GetResource(kSepiatyp, 128);
    // A resource shorter than 768 bytes is ignored as a whole and of a longer one only the first
    // 768 bytes count. The handle belongs to the Resource Manager and is not disposed here.
    if (h && *h && GetHandleSize(h) >= 768) std::memcpy(t, *h, 768);
}

// Drawing procedure of the colour field in the live options. It reads the colour from the settings
// each time it draws, so a new colour has to be stored there before the field is redrawn.
void Livegridfarbezeichnen(DialogRef d, DialogItemIndex item) {
    if (ColourEffectsP()) Farbfeldmitrahmen(d, SInt16(item), ColourEffectsP()->Editlivegridcolor);
}

}  // namespace

OSErr Dosepia(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    // Only an image already at 32 bits gets its undo level here; at another depth the undo text
    // number is handed to the conversion below. A batch run saves none.
    if (bild->Bildtiefe == 32 && !batch) Bildretten(bild, kSepiaundotext, kUndoinhaltallesgeometrie, true);
    if (!Pixmapnach32bit(bild, !batch, kSepiaundotext, batch ? 1 : 0)) return memFullErr;
    UInt8 tabelle[768];
    ColourEffectsSepiatabelle(tabelle);
    {
        // Locked only after the conversion, so the lock applies to the world that is then in the
        // image. The block ends the lock before Bildgeaendert runs.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::processing::Sepiaanwenden(bild->Bildgworld, tabelle);
    }
    if (!batch) Bildgeaendert(bild, true, true, true, false);
    return noErr;
}

void Docolorize(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !ColourEffectsP()) return;
    Parameterrec& p = *ColourEffectsP();
    Str255 prompt;
    Stringholen(kFarbprompt, prompt);
    // Without the picker the remembered colour is used.
    RGBColor neu = p.Editcolorizerec;
    if (Colorpickerverfuegbar()) {
        // Cancelling the picker leaves here, before any undo level or depth conversion, so image
        // and remembered colour stay as they were.
        if (!GetColor(Point{0, 0}, prompt, &p.Editcolorizerec, &neu)) return;
        p.Editcolorizerec = neu;
    }
    if (bild->Bildtiefe == 32) Bildretten(bild, kFarbundotext, kUndoinhaltpixel, true);
    if (!Pixmapnach32bit(bild, true, kFarbundotext, 0)) return;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        // RGBColor has 16 bits per component and the kernel takes 8, so the high byte is passed:
        // 0xFFFF becomes 255, 0x8000 becomes 128.
        pv::processing::Einfaerben(bild->Bildgworld, UInt8(neu.red >> 8), UInt8(neu.green >> 8), UInt8(neu.blue >> 8));
    }
    Bildgeaendert(bild, true, true, true, false);
}

void Removeblue(Bildrec* bild) {
    // Other depths are left alone without a message; unlike sepia and colourising, this effect
    // does not convert the image.
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return;
    Bildretten(bild, kBlauundotext, kUndoinhaltpixel, true);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::processing::Blauentfernen(bild->Bildgworld);
    }
    Bildgeaendert(bild, true, true, true, false);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}

// Runs in three stages: the optional dialog, packing the alpha channel into the pixels, and
// building a larger world with the shadow. A wrong depth or a cancelled dialog also returns noErr;
// memFullErr is the one error and means the image kept its old pixels.
OSErr Shadoweffekt(Bildrec* bild, bool mitdialog, SInt32 abstand) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe != 32) return noErr;
    Parameterrec* p = ColourEffectsP();
    if (mitdialog) {
        if (!p || !G_dialogposptr) return noErr;
        SInt32 position = 0;
        DialogRef d = ModalZeichnen(kSchattendialog, position);
        if (!d) return noErr;
        Integersetzen(d, 4, abstand);
        Itemtextselektieren(d, 4);
        SInt16 item = 0;
        do {
            Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        } while (item != 1 && item != 2);
        // Read while the dialog still exists. The user's distance is held to 5 to 20, so 3 becomes
        // 5 and 50 becomes 20; after Cancel the value is dropped.
        const SInt32 wert = std::clamp<SInt32>(Integerholen(d, 4), 5, 20);
        ModalLoeschen(d, position);
        if (item != 1) return noErr;
        abstand = p->Editshadowdepth = wert;
    }
    // This wider range matters for a distance passed in without the dialog: 0 becomes 1.
    abstand = std::clamp<SInt32>(abstand, 1, 1000);
    const bool alpha = bild->Alphagworld != nullptr;
    // The channel is packed into byte 0 of each pixel and its own world and colour table are
    // released. From here on every exit has to call Alphakanalausbyte0 to build them again: from
    // the old world after a failure, from the new one after success.
    if (alpha) {
        Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
    }
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    GWorldPtr neu = nullptr;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        // The image's background colour is used only with the dialog; without it the ground is
        // white.
        neu = pv::processing::Schattenbauen(bild->Bildgworld, abstand, mitdialog ? bild->Hintergrundfarbe : weiss);
    }
    if (!neu) {
        if (alpha)
            Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette,
                               mitdialog ? 0 : 1, false);
        return memFullErr;
    }
    // Saved only once the new world exists, so a failed build adds no undo level, and before the
    // old world is disposed, because its pixels are what undo needs.
    if (mitdialog) Bildretten(bild, kSchattenundotext, kUndoinhaltpixelgeometrie, true);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    // The recorded size has to follow the new world: 400 x 300 with distance 10 becomes 410 x 310.
    // It is set before the alpha channel is unpacked again.
    bild->Bildbreite += abstand;
    bild->Bildhoehe += abstand;
    if (mitdialog) {
        Bildgeaendert(bild, true, true, false, false);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    }
    if (alpha)
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette,
                           mitdialog ? 0 : 1, false);
    return noErr;
}

void Addborder(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !ColourEffectsP() || !G_dialogposptr) return;
    Parameterrec& p = *ColourEffectsP();
    SInt32 position = 0;
    DialogRef d = ModalZeichnen(kBorderdialog, position);
    if (!d) return;
    // Kinds 0 to 2 belong to the radio buttons 4 to 6, so kind 1 is item 5. The clamp keeps a
    // stored value outside that range from naming another item; OK subtracts the 4 again.
    SInt16 art = SInt16(4 + std::clamp<SInt32>(p.Editaddborderkind, 0, 2));
    Radiobuttons(d, 4, 6, art);
    Integersetzen(d, 8, p.Editaddbordersize);
    Itemtextselektieren(d, 8);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        if (item >= 4 && item <= 6) {
            art = item;
            Radiobuttons(d, 4, 6, art);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        p.Editaddborderkind = art - 4;
        p.Editaddbordersize = std::clamp<SInt32>(Integerholen(d, 8), 1, 100);
    }
    ModalLoeschen(d, position);
    if (item != 1) return;
    const SInt32 w = p.Editaddbordersize, kind = p.Editaddborderkind;
    Bildretten(bild, kRandundotext, kUndoinhaltpixelgeometrie, true);
    // Growth on each side. With a width of 7, kind 1 gives 7 and the frame lies wholly in the new
    // margin, kind 2 gives 3 and it straddles the old edge, kind 0 gives 0 and it covers the
    // picture's own edge.
    const SInt32 rand = kind == 1 ? w : kind == 2 ? w / 2 : 0;
    RgnHandle region = nullptr;
    if (bild->Markierungsregion) {
        // The selection's outline in image coordinates, enlarged for the kind.
        region = NewRgn();
        // The region is stored relative to the selection rectangle, so adding left and top gives
        // image coordinates. The copy must be made before Markierungloeschen removes the selection
        // it comes from.
        CopyRgn(bild->Markierungsregion, region);
        OffsetRgn(region, SInt16(bild->Markierungsrect.left), SInt16(bild->Markierungsrect.top));
        Markierungloeschen(bild, true, true);
        // Negative insets enlarge the region. The image itself gets no margin when there is a
        // selection.
        if (rand > 0) InsetRgn(region, SInt16(-rand), SInt16(-rand));
    } else if (rand > 0 && !Randanfuegenausfuehren(bild, rand, rand, rand, rand, true, true, false, 0)) {
        // Nothing to clean up here: no region was created in this branch and the current port has
        // not been saved yet.
        return;
    }
    // Drawing below switches the current port, for the image and possibly for each frame;
    // GWorldRestaurieren after the loop brings the caller's port back.
    GWorldRetten();
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        PrvSetGWorld(bild->Bildgworld);
        Rect grenzen{};
        GetPortBounds(bild->Bildgworld, &grenzen);
        ClipRect(&grenzen);
        RGBForeColor(&bild->Vordergrundfarbe);
        PenSize(SInt16(w), SInt16(w));
        if (region) {
            FrameRgn(region);
        } else {
            // Rect has 16-bit coordinates, so each side is limited to 32767 before the cast; a
            // larger value would wrap to a negative one.
            const Rect ganz{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 32767)),
                            SInt16(std::min<SInt32>(bild->Bildbreite, 32767))};
            FrameRect(&ganz);
        }
        // Pen size and colour belong to the port of this world and would persist, so they go back
        // to one pixel and black for later drawing.
        PenSize(1, 1);
        const RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
    }
    // Every frame of an animation gets the same border, so it does not
    // vanish when another frame is shown or the animation is saved.
    if (!region && Filmworkslikegif(bild) && bild->Filmframes && *bild->Filmframes &&
        std::size_t(GetHandleSize(bild->Filmframes)) >= std::size_t(bild->Filmframeanzahl) * sizeof(Filmframeeintrag)) {
        const Rect ganz{0, 0, SInt16(std::min<SInt32>(bild->Bildhoehe, 32767)),
                        SInt16(std::min<SInt32>(bild->Bildbreite, 32767))};
        for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
            // The handle is dereferenced anew on each pass and only the world pointer is kept, so
            // no pointer into the relocatable block is held while drawing. Frames without a world
            // are skipped.
            GWorldPtr gw = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i].Framegworld;
            if (!gw) continue;
            pv::bridges::GWorldLock sperre(gw);
            PrvSetGWorld(gw);
            Rect grenzen{};
            GetPortBounds(gw, &grenzen);
            ClipRect(&grenzen);
            RGBForeColor(&bild->Vordergrundfarbe);
            RGBBackColor(&bild->Hintergrundfarbe);
            PenSize(SInt16(w), SInt16(w));
            FrameRect(&ganz);
            PenSize(1, 1);
            const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&schwarz);
            RGBBackColor(&weiss);
        }
    }
    GWorldRestaurieren();
    if (region) DisposeRgn(region);
    Bildgeaendert(bild, true, true, false, false);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}

void Liveoptionen() {
    if (!ColourEffectsP()) return;
    Parameterrec& p = *ColourEffectsP();
    SInt32 position = 0;
    DialogRef d = ModalZeichnen(kLivedialog, position);
    if (!d) return;
    Controlstatussetzen(d, 3, p.Editliveshowgrid != 0);
    Integersetzen(d, 6, p.Editlivegriddistance);
    Itemtextselektieren(d, 6);
    UserItemUPP feld = Useritemsetzen(d, 7, Livegridfarbezeichnen);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
        if (item == 3) {
            Checkbox(d, 3);
        } else if (item == 7) {
            RGBColor neu{};
            // The colour goes straight into the settings because the drawing procedure reads it
            // there; the check box and the distance wait for OK.
            if (GetColor(Point{0, 0}, Str255(), &p.Editlivegridcolor, &neu)) {
                p.Editlivegridcolor = neu;
                // Drawing directly, outside an update event, needs the dialog's port to be
                // current; the previous port is put back afterwards.
                GrafPtr alt = nullptr;
                GetPort(&alt);
                SetPortDialogPort(d);
                Livegridfarbezeichnen(d, 7);
                SetPort(alt);
            }
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        p.Editliveshowgrid = Controlstatusholen(d, 3) ? 1 : 0;
        p.Editlivegriddistance = std::clamp<SInt32>(Integerholen(d, 6), 4, 200);
    }
    ModalLoeschen(d, position);
    // Freed after the dialog is gone, since the dialog may call the procedure as long as it
    // exists.
    Useritemfreigeben(feld);
}

void nativeConvertToFilmstrip(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !bild->Filmframes || bild->Filmframeanzahl < 1) return;
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe, anzahl = bild->Filmframeanzahl;
    GWorldPtr streifen = nullptr;
    // The width is multiplied in 64 bits first: 4000 pixels x 600000 frames is 2400000000, above
    // 2147483647, and counts as out of memory instead of overflowing.
    SInt32 status = SInt64(w) * anzahl > 0x7FFFFFFF ? SInt32(memFullErr) : PrvNewGWorld(&streifen, w * anzahl, h, 32, nullptr);
    if (status != noErr) {
        PrvDisposeGWorld(&streifen);
        Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
        return;
    }
    // Cells of frames without pixels, and the space around smaller frames, stay white.
    PrvEraseWhiteGWorld(streifen);
    {
        pv::bridges::GWorldLock sz(streifen);
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
        for (SInt32 i = 0; i < anzahl; ++i) {
            const Filmframeeintrag& f = frames[i];
            if (!f.Framegworld) continue;
            // The frame's rectangle, shrunk to its cell when larger, centred there.
            const PrvLongRect zelle{i * w, 0, (i + 1) * w, h};
            Rect zellrect{}, ziel{};
            PrvLongRectToRect(&zelle, &zellrect);
            PrvLongRectToRect(&f.Framerect, &ziel);
            AinBZentrierenMitScale(ziel, zellrect);
            SInt32 fw = 0, fh = 0;
            // The source is the whole world of the frame at its real size, while the target is the
            // fitted rectangle, so the copy does the scaling.
            PrvGetGWorldSize(f.Framegworld, &fw, &fh);
            const PrvLongRect quelle{0, 0, fw, fh};
            const PrvLongRect hin{ziel.left, ziel.top, ziel.right, ziel.bottom};
            pv::bridges::GWorldLock sf(f.Framegworld);
            PrvCopyGWorldToGWorld(f.Framegworld, streifen, &quelle, &hin, srcCopy, nullptr);
        }
    }
    // The old state is released only now that the strip is finished. The film window is closed
    // while the frame list still exists.
    if (bild->Filmfenster) Filmfensterschliessen(bild);
    Undofreecomplete(bild);
    Bildfilmhdlloeschen(bild->Filmframes, bild->Filmframeanzahl, bild->Filmtyp);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    PrvDisposeGWorld(&bild->Bildgworld);
    // The strip has no alpha channel: one of the old size would not fit it.
    PrvDisposeGWorld(&bild->Alphagworld);
    PrvDisposeCTab(&bild->Alphafarbtabelle);
    bild->Bildgworld = streifen;
    bild->Bildtiefe = 32;
    // Five frames of 320 pixels give 1600; the height is unchanged.
    bild->Bildbreite = w * anzahl;
    // The three film controls go with the frame list; clearing the fields keeps a disposed control
    // from being used again.
    for (ControlRef* knopf : {&bild->Filmknopf1, &bild->Filmknopf2, &bild->Filmknopf3}) {
        if (*knopf) DisposeControl(*knopf);
        *knopf = nullptr;
    }
    Bildgeaendert(bild, true, true, true, false);
    if (bild->Bildfenster) Bildaufmaximalegroesse(bild, true);
}

void Quicktimesingleeffect(Bildrec* bild, SInt32 mitdialog) {
    if (!bild || !bild->Bildgworld) return;
    if (mitdialog) {
        Handle bildchen = Picthandleerzeugen(bild, bild->Bildbreite, bild->Bildhoehe, SInt32(bild->Aufloesungx),
                                             SInt32(bild->Aufloesungy));
        // The handle is global and outlives the call: it holds the chosen effect for a later call
        // without the dialog, which does nothing while there is none.
        if (!Gsingleimageeffekthdl) Gsingleimageeffekthdl = NewHandle(0);
        const SInt16 wahl = Gsingleimageeffekthdl ? PrvChooseSingleEffect(Gsingleimageeffekthdl, bildchen) : memFullErr;
        if (bildchen) DisposeHandle(bildchen);
        // Both 0 and 1 go on to rendering; another result, memFullErr from a failed handle
        // included, ends the call.
        if (wahl != 0 && wahl != 1) return;
    }
    if (!Gsingleimageeffekthdl) return;
    // Noted before the pixels are replaced, because the alpha channel is set up again from this
    // depth at the end.
    const SInt32 alphatiefe = Returnalphabits(bild);
    // The effect reads the image and writes the copy, so a failed rendering can simply drop the
    // copy.
    GWorldPtr klon = Clonegworld(bild->Bildgworld, bild->Bildfarbtabelle);
    if (!klon) {
        Systemalrtausfuehren(memFullErr, bild->Dateispec.name, 0);
        return;
    }
    SInt16 status = noErr;
    {
        pv::bridges::GWorldLock sq(bild->Bildgworld), sk(klon);
        status = PrvApplySingleEffect(bild->Bildgworld, klon, Gsingleimageeffekthdl);
    }
    // Only a rendered effect replaces the pixels (and is worth an undo level).
    if (status != noErr) {
        PrvDisposeGWorld(&klon);
        return;
    }
    // Must come before the old world is disposed, as the undo level is taken from it.
    Bildretten(bild, kVideoeffektundotext, kUndoinhaltpixel, true);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = klon;
    if (bild->Alphagworld) Setalphagworldto8bitifactive(bild, alphatiefe);
    Bildgeaendert(bild, true, true, true, false);
}
