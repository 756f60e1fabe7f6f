// Geotagging browser files from the loaded track, the time-zone dialog, the
// removal of GPS positions and the track dialog (see Geotagging.h).
#include "browser/Geotagging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/BrowserRedraw.h"
#include "browser/ExifDates.h"
#include "browser/GpsPositions.h"
#include "browser/GpxImport.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "browser/BrowserEntries.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "scripting/GpsDisplay.h"

namespace {

constexpr SInt16 GeokZeitzonendialog = 4048;
constexpr SInt16 GeokZeitzonenpopup = 4;
constexpr SInt16 GeokTrackdialog = 4046;
constexpr SInt16 GeokTrackliste = 2;
constexpr SInt16 GeokTrackkopf = 3;
constexpr SInt16 GeokEntfernenfrage = 2026;  // button 2 removes
constexpr SInt16 GeokPosZeitzone = 200;      // remembered dialog places
constexpr SInt16 GeokPosTrack = 201;
constexpr SInt16 GeokSpaltentitel = 1211;    // program strings 1211 to 1215
constexpr SInt16 GeokNichtgetaggt = 1488;    // "# …could not be geotagged"
constexpr SInt16 GeokNichtentfernt = 1489;   // "# …GPS data could not be removed"
constexpr SInt16 GeokZeilenhoehe = 16;
constexpr SInt16 GeokBalkenbreite = 15;

Parameterrec* GeoEinstellungen() { return G_origingParameterPtr; }
bool GeoAusfuehrlich() { return GeoEinstellungen() && GeoEinstellungen()->Miscverboseconsole != 0; }

// Says how many files were left out, with the program string's "#".
void GeoSummemelden(SInt16 string, SInt32 anzahl) {
    // A count of zero or less shows nothing, so callers can pass their failure counter without
    // testing it first. Only the first "#" is replaced; a string without one is shown as it is.
    if (anzahl <= 0) return;
    Str255 text;
    Stringholen(string, text);
    std::string t = text.str();
    const std::size_t p = t.find('#');
    if (p != std::string::npos) t.replace(p, 1, std::to_string(anzahl));
    Mystandardalert(Str255(t), Str255(), Str255("OK"), Str255(), Str255(), 1);
}

// ---- The track dialog's state

struct GeoTrackdialog {
    DialogRef dialog = nullptr;
    // Stays nil when the bar could not be made. The list then draws from point 0, and neither the
    // wheel nor a click scrolls.
    ControlRef balken = nullptr;
    // Whole rows that fit in the list, at least 1: the step of a page click.
    SInt32 zeilen = 1;
};
// Points at a local variable of Showgpxdata, and only while that dialog runs. The bar's action
// procedure and the dialog filter get no context pointer of their own, so they reach the state
// through here and must test it for nil.
GeoTrackdialog* Geog_trackdialog = nullptr;

// Draws at once instead of waiting for an update event, so the rows follow the bar while the mouse
// is held down. The caller's port is put back because this runs from inside callbacks.
void GeoListeneuzeichnen() {
    if (!Geog_trackdialog) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(Geog_trackdialog->dialog);
    Gpxlistezeichnen(Geog_trackdialog->dialog, GeokTrackliste);
    SetPort(alt);
}

// Callers may pass a value beyond either end: a page up from 5 with 20 visible rows asks for -15
// and lands on 0. The rows are redrawn even when the value stays the same.
void GeoBalkensetzen(SInt32 wert) {
    if (!Geog_trackdialog || !Geog_trackdialog->balken) return;
    const SInt32 hoechst = GetControl32BitMaximum(Geog_trackdialog->balken);
    SetControl32BitValue(Geog_trackdialog->balken, std::clamp<SInt32>(wert, 0, hoechst));
    GeoListeneuzeichnen();
}

// TrackControl calls this while a part of the bar is held. Arrows move by one point and page areas
// by the visible rows; for other parts, such as the thumb, the value is left to the control and
// only the rows are redrawn.
void GeoBalkenaktion(ControlRef balken, ControlPartCode teil) {
    if (!Geog_trackdialog) return;
    const SInt32 wert = GetControl32BitValue(balken);
    switch (teil) {
        case kControlUpButtonPart: GeoBalkensetzen(wert - 1); break;
        case kControlDownButtonPart: GeoBalkensetzen(wert + 1); break;
        case kControlPageUpPart: GeoBalkensetzen(wert - Geog_trackdialog->zeilen); break;
        case kControlPageDownPart: GeoBalkensetzen(wert + Geog_trackdialog->zeilen); break;
        default: GeoListeneuzeichnen(); break;
    }
}

OSStatus GeoTrackrad(EventHandlerCallRef, EventRef event, void*) {
    if (!Geog_trackdialog || !Geog_trackdialog->balken) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, Geog_trackdialog->dialog, delta, ort)) return eventNotHandledErr;
    // A positive delta lowers the value, so it moves the list towards the first point.
    GeoBalkensetzen(GetControl32BitValue(Geog_trackdialog->balken) - delta);
    return noErr;
}

Boolean GeoTrackfilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!Geog_trackdialog || !e) return false;
    if (e->what == keyDown || e->what == autoKey) {
        const char c = char(e->message & charCodeMask);
        // Return, Enter (3) and Escape (27) are all reported as item 1, the one item that ends the
        // loop in Showgpxdata.
        if (c == '\r' || c == 3 || c == 27) {
            *item = 1;
            return true;
        }
        return false;
    }
    if (e->what != mouseDown || !Geog_trackdialog->balken) return false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Point p = e->where;
    GlobalToLocal(&p);
    ControlRef c = nullptr;
    const ControlPartCode teil = FindControl(p, GetDialogWindow(d), &c);
    SetPort(alt);
    // Clicks outside this bar, or on no live part of it (part 0), go back to the dialog's normal
    // handling.
    if (c != Geog_trackdialog->balken || teil == 0) return false;
    // The port was put back after the hit test, so it is set again: TrackControl expects the start
    // point in the local coordinates of the dialog's port.
    SetPortDialogPort(d);
    TrackControl(c, p, GeoBalkenaktion);
    SetPort(alt);
    GeoListeneuzeichnen();
    *item = GeokTrackliste;
    // The click counts as handled and is reported as the list item, which the dialog loop ignores.
    return true;
}

// The width is measured in the port's current font, so font and size must be set before the call.
void GeoRechtsbuendig(SInt32 rechts, SInt32 grundlinie, const Str255& text) {
    MoveTo(SInt16(rechts - StringWidth(text)), SInt16(grundlinie));
    DrawString(text);
}

Str255 GeoReelltext(double x, SInt16 stellen) {
    Str255 s;
    Extendedinstring(x, stellen, s, false);
    return s;
}

}  // namespace

namespace pv::gpx {

bool Zeitzonenoffset(std::string_view text, SInt32& offset, SInt32& stunden, SInt32& minuten) {
    offset = 0;
    stunden = minuten = 0;
    // The hours must start at index 4. A text such as "UTC" alone leaves all three results at 0
    // and returns false.
    if (text.size() < 5 || text[4] < '0' || text[4] > '9') return false;
    // Only "-" makes the offset negative; another character at index 3 counts as plus.
    const SInt32 vorzeichen = text[3] == '-' ? -1 : 1;
    std::size_t p = 4;
    stunden = text[p++] - '0';
    if (p < text.size() && text[p] >= '0' && text[p] <= '9') stunden = stunden * 10 + (text[p++] - '0');
    // Minutes need the colon and two digits; otherwise they stay 0 and the hours still count, so
    // "UTC+5:3" gives 5 hours.
    if (p + 2 < text.size() + 0 && text[p] == ':' && text[p + 1] >= '0' && text[p + 1] <= '9' && text[p + 2] >= '0' &&
        text[p + 2] <= '9')
        minuten = (text[p + 1] - '0') * 10 + (text[p + 2] - '0');
    // The sign goes into the offset alone, while hours and minutes stay magnitudes. "UTC-3:30"
    // gives 3, 30 and -(10800 + 1800) = -12600.
    offset = vorzeichen * (stunden * 3600 + minuten * 60);
    return true;
}

bool Trackposition(SInt64 zeit, double& latitude, double& longitude, double& altitude) {
    // Interpolation needs two points. Applygpx lets a track of one point through, and its files
    // then simply find no position here.
    if (!G_gpxptr || G_gpxcount < 2) return false;
    const Gpxpunkt* erster = G_gpxptr;
    const Gpxpunkt* letzter = G_gpxptr + G_gpxcount - 1;
    if (zeit < erster->Zeit || zeit >= letzter->Zeit) return false;
    // The first i whose successor's time is not below the moment.
    const Gpxpunkt* nach =
        std::lower_bound(erster + 1, letzter + 1, zeit, [](const Gpxpunkt& p, SInt64 t) { return p.Zeit < t; });
    // The search starts at the second point, so there is a point before the one found. As the
    // moment lies before the last point's time, the search also stops within the track, provided
    // the points are in ascending time order.
    const Gpxpunkt* vor = nach - 1;
    const SInt64 spanne = nach->Zeit - vor->Zeit;
    // The weight of the later point. With points at 100 and 160 and a moment of 115, w is 15 / 60
    // = 0.25, so latitudes 10 and 14 give 0.75 * 10 + 0.25 * 14 = 11. Two points of equal time
    // would divide by zero; the earlier one is taken then.
    const double w = spanne == 0 ? 0.0 : double(zeit - vor->Zeit) / double(spanne);
    const double a = 1.0 - w;
    latitude = a * vor->Breite + w * nach->Breite;
    longitude = a * vor->Laenge + w * nach->Laenge;
    altitude = a * vor->Hoehe + w * nach->Hoehe;
    return true;
}

}  // namespace pv::gpx

bool Selecttimezone() {
    Parameterrec* p = GeoEinstellungen();
    if (!p || !G_dialogposptr) return false;
    // A reference into the stored dialog places, handed to both the opening and the closing call.
    SInt32& position = G_dialogposptr->pos[GeokPosZeitzone];
    DialogRef d = ModalZeichnen(GeokZeitzonendialog, position);
    if (!d) return false;
    ControlRef popup = DialogControlHandleHolen(d, GeokZeitzonenpopup);
    MenuRef menue = Popupmenuhandleholen(d, GeokZeitzonenpopup);
    const SInt32 anzahl = menue ? SInt32(CountMenuItems(menue)) : 0;
    // Menu items count from 1, so a stored 0 selects the first item and a number beyond the menu
    // the last. The clamp needs an upper end of at least 1, hence the test for an empty menu.
    if (popup && anzahl > 0) SetControlValue(popup, SInt16(std::clamp<SInt32>(p->Defaulttimezone, 1, anzahl)));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    // Cancel returns before the stored zone or offset is touched.
    if (item == 2) {
        ModalLoeschen(d, position);
        return false;
    }
    const SInt16 wahl = popup ? GetControlValue(popup) : 0;
    p->Defaulttimezone = wahl;
    Str255 text;
    if (menue && wahl >= 1 && wahl <= anzahl) GetMenuItemText(menue, MenuItemIndex(wahl), text.data);
    SInt32 offset = 0, stunden = 0, minuten = 0;
    const bool gelesen = pv::gpx::Zeitzonenoffset(text.view(), offset, stunden, minuten);
    // Stored even when the item text could not be read: the offset is 0 then, and capture times
    // are taken as UTC.
    p->Timezoneoffset = offset;
    if (gelesen && GeoAusfuehrlich())
        Diagnosezeileausgeben("[PV] Selected Time Zone Offset: " + std::to_string(stunden) + ":" + std::to_string(minuten) +
                              " > " + std::to_string(offset));
    ModalLoeschen(d, position);
    return true;
}

void Applygpx(Browserrec* browser) {
    if (!browser || !G_gpxptr || G_gpxcount < 1) return;
    if (!Selecttimezone()) return;
    // Read only after the dialog has closed, because Selecttimezone stores the offset that was
    // just chosen.
    const SInt64 offset = GeoEinstellungen() ? GeoEinstellungen()->Timezoneoffset : 0;
    Prozentdialogrec* fortschritt = Infodialogzeichnen(2, Str255(), Str255(), 0);
    Musterbalkenzeichnen(fortschritt);
    bool alle = false, abgebrochen = false;
    SInt32 fehlgeschlagen = 0, index = 0;
    // The index counts skipped entries too, since "continue" still runs the loop's step. It has to
    // stay the entry's place in the list for the redraw below.
    for (Browserdateirec* e = browser->Dateieintraege; e && !abgebrochen; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Eintragsart == 1) continue;
        const FSSpec spec = pv::browser::Eintragsdatei(*e);
        ExifInfo* exif = nullptr;
        ExifReadFromFile(spec, exif);
        Str255 datumtext;
        // A file without a readable capture date is passed over silently and does not enter the
        // failure count.
        if (exif && Getexifdatefromexifptr(exif, datumtext)) {
            Datumzeit d;
            Exifdatumtextlesen(datumtext, d);
            // Camera time minus the zone's offset gives UTC, the time base of the track: 14:00 at
            // UTC+2 becomes 12:00 by subtracting 7200 seconds.
            const SInt64 zeit = Datumzusekunden(d) - offset;
            double lat = 0, lon = 0, alt = 0;
            if (pv::gpx::Trackposition(zeit, lat, lon, alt)) {
                bool abgelehnt = false;
                // The argument !alle is worked out before the call, so an answer for all files,
                // which sets alle inside, stops the questions from the next file on.
                const OSErr status = Setfilegps(spec, lat, lon, alt, true, 0, 0, 0, false, !alle, true, alle, &abgelehnt);
                // A refused file also returns noErr, so the refusal flag is needed to keep it from
                // being marked and redrawn as newly tagged.
                if (status == noErr && !abgelehnt) {
                    e->Hatgps = 1;
                    Browserdateimitindexausgeben(browser, e, index);
                } else if (status != noErr) {
                    ++fehlgeschlagen;
                }
            }
        }
        if (exif) ExifDisposeInfo(exif);
        Infotitelausgeben(fortschritt, Str255(e->Dateiname.str()));
        const EventRecord keines{};
        // May set the cancel flag, which the loop tests before the next file. The current file is
        // finished by then, and files already written keep their new position.
        Musterkreiseln(fortschritt, abgebrochen, true, false, keines);
    }
    Infodialogloeschen(fortschritt);
    GeoSummemelden(GeokNichtgetaggt, fehlgeschlagen);
}

void Deletegps(Browserrec* browser) {
    if (!browser) return;
    if (Alrtausfuehrenmitrueckgabe(GeokEntfernenfrage, 0, Str255(), Str255()) != 2) return;
    const Parameterrec* p = GeoEinstellungen();
    const bool protokoll = p && p->Miscverboseconsole != 0;
    const bool behalten = p && p->Browserkeepfiledateaftermetadatachange != 0;
    SInt32 fehlgeschlagen = 0, index = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Eintragsart == 1) continue;
        const FSSpec spec = pv::browser::Eintragsdatei(*e);
        ExifInfo* exif = nullptr;
        ExifReadFromFile(spec, exif);
        // Files without a position never reach the outside tool and are not counted as failures.
        if (Gpspositionavailable(exif)) {
            if (ExiftoolDeleteGPS(spec, protokoll, behalten) == noErr) {
                e->Hatgps = 0;
                Browserdateimitindexausgeben(browser, e, index);
            } else {
                ++fehlgeschlagen;
            }
        }
        if (exif) ExifDisposeInfo(exif);
    }
    GeoSummemelden(GeokNichtentfernt, fehlgeschlagen);
}

void Gpxlistekopfzeichnen(DialogRef dialog, DialogItemIndex item) {
    const Rect r = Itemrechteck(dialog, item);
    const RGBColor grau{0x8888, 0x8888, 0x8888}, weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
    RGBForeColor(&grau);
    FrameRect(&r);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    RGBForeColor(&weiss);
    PaintRect(&innen);
    RGBForeColor(&schwarz);
    Genevasetzen();
    TextSize(12);
    // Right edges of the five columns. Gpxlistezeichnen uses the same offsets for its values, so a
    // change here must be made there too.
    const SInt32 kanten[5] = {100, 200, 400, 650, 900};
    for (SInt16 i = 0; i < 5; ++i) {
        Str255 titel;
        Stringholen(SInt16(GeokSpaltentitel + i), titel);
        GeoRechtsbuendig(r.left + kanten[i], r.top + 12, titel);
    }
    Systemfontsetzen();
    TextSize(12);
}

void Gpxlistezeichnen(DialogRef dialog, DialogItemIndex item) {
    const Rect r = Itemrechteck(dialog, item);
    const RGBColor grau{0x8888, 0x8888, 0x8888}, weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
    const RGBColor hellblau{233 * 257, 243 * 257, 252 * 257};
    RGBForeColor(&grau);
    FrameRect(&r);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    // Leaves the strip of the scroll bar out of both the painting and the clipping, so redrawing
    // the rows does not paint over the control.
    innen.right = SInt16(innen.right - GeokBalkenbreite);
    RGBForeColor(&weiss);
    PaintRect(&innen);
    // The old clip region is kept in a region of our own, put back at the end and then disposed
    // of.
    RgnHandle alteclip = NewRgn();
    GetClip(alteclip);
    ClipRect(&innen);
    Genevasetzen();
    TextSize(12);
    const ControlRef balken = Geog_trackdialog ? Geog_trackdialog->balken : nullptr;
    const SInt32 erster = balken ? GetControl32BitValue(balken) : 0;
    SInt32 oben = innen.top;
    // Goes on while a row still starts above the lower edge, so the last row may be cut off by the
    // clip. An inner height of 100 draws seven rows, the seventh starting at 96.
    for (SInt32 i = std::max<SInt32>(0, erster); G_gpxptr && i < G_gpxcount && oben < innen.bottom;
         ++i, oben += GeokZeilenhoehe) {
        const Gpxpunkt& pt = G_gpxptr[i];
        const Rect zeile{SInt16(oben), innen.left, SInt16(oben + GeokZeilenhoehe), innen.right};
        // The tint follows the point's index and not its place on screen, so a row keeps its
        // colour when the list scrolls.
        RGBForeColor(i % 2 == 1 ? &hellblau : &weiss);
        PaintRect(&zeile);
        RGBForeColor(&schwarz);
        const SInt32 y = oben + 12, x = innen.left;
        Str255 uhrzeit, datum;
        pv::gpx::Gpxzeittexte(pt.Zeit, uhrzeit, datum);
        GeoRechtsbuendig(x + 100, y, uhrzeit);
        GeoRechtsbuendig(x + 200, y, datum);
        MoveTo(SInt16(x + 210), SInt16(y));
        DrawString(Str255("UTC/GMT"));
        Str255 t = GeoReelltext(pt.Breite, 6);
        // 0xA1 is the degree sign in MacRoman.
        t.append('\xA1');
        GeoRechtsbuendig(x + 400, y, t);
        t = GeoReelltext(pt.Laenge, 6);
        t.append('\xA1');
        GeoRechtsbuendig(x + 650, y, t);
        // A height of exactly 0 leaves the column empty.
        if (pt.Hoehe != 0) {
            t = GeoReelltext(pt.Hoehe, 1);
            t.append('m');
            GeoRechtsbuendig(x + 900, y, t);
        }
    }
    Systemfontsetzen();
    TextSize(12);
    SetClip(alteclip);
    DisposeRgn(alteclip);
}

void Showgpxdata() {
    if (!G_dialogposptr) return;
    SInt32& position = G_dialogposptr->pos[GeokPosTrack];
    DialogRef d = Modalzeichnennoshow(GeokTrackdialog, position);
    if (!d) return;
    GeoTrackdialog zustand;
    zustand.dialog = d;
    const Rect liste = Itemrechteck(d, GeokTrackliste);
    // The frame takes 2 pixels off the height: a list 322 high holds 320 / 16 = 20 rows.
    zustand.zeilen = std::max<SInt32>(1, (liste.bottom - liste.top - 2) / GeokZeilenhoehe);
    // The highest first row, so that the last page is full: 100 points with 20 rows give 80. A
    // track that fits gives 0.
    const SInt32 hoechst = G_gpxcount > zustand.zeilen ? G_gpxcount - zustand.zeilen : 0;
    const Rect balkenrect{liste.top, SInt16(liste.right - GeokBalkenbreite), liste.bottom, liste.right};
    // NewControl takes a 16-bit maximum, so the value is capped here and the full one set with the
    // 32-bit call afterwards.
    zustand.balken = NewControl(GetDialogWindow(d), &balkenrect, Str255(), true, 0, 0, SInt16(std::min<SInt32>(hoechst, 32767)),
                                Scrollbarprocholen(true), 0);
    if (zustand.balken) {
        SetControl32BitMaximum(zustand.balken, hoechst);
        SetControlViewSize(zustand.balken, 12);
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(zustand.balken));
    }
    // Must be set before the window is shown, because the list's draw procedure reads the bar
    // through it.
    Geog_trackdialog = &zustand;
    EventHandlerUPP radupp = NewEventHandlerUPP(GeoTrackrad);
    EventHandlerRef rad = nullptr;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &zustand, kEventMouseWheelMoved);
    UserItemUPP liste_proc = Useritemsetzen(d, GeokTrackliste, Gpxlistezeichnen);
    UserItemUPP kopf_proc = Useritemsetzen(d, GeokTrackkopf, Gpxlistekopfzeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, GeoTrackfilter, false, false);
    } while (item != 1);
    // Cleared before the teardown, so a callback arriving from here on finds no state and does
    // nothing.
    Geog_trackdialog = nullptr;
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    // The draw procedures are released only after the dialog is gone, since closing it could still
    // call them.
    ModalLoeschen(d, position);
    Useritemfreigeben(liste_proc);
    Useritemfreigeben(kopf_proc);
}
