// Calls through the tables of foundation/UpperServices.h, for lower code that
// reaches a routine of an upper layer: each helper keeps the routine's name
// and arguments and does what the table entry's comment says while the entry
// is not installed.
#pragma once

#include "foundation/NotAvailable.h"
#include "foundation/UpperServices.h"

namespace pv::services {

// ---- src/windows
inline void Bildnranspringen(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b) {
    if (auto f = Windows().Bildnranspringen) f(bild, index, redraw, a, b);
}
inline void Bildgeaendert(Bildrec* bild, bool modified, bool redrawNavigator, bool redrawWindow, bool redrawInfo) {
    if (auto f = Windows().Bildgeaendert) f(bild, modified, redrawNavigator, redrawWindow, redrawInfo);
}
inline void Fensternamesetzen(FSSpec spec, bool hasFile, bool modified, WindowRef window, const Bildrec* bild) {
    if (auto f = Windows().Fensternamesetzen) f(spec, hasFile, modified, window, bild);
}
inline void Fensterutilities_init() {
    if (auto f = Windows().Fensterutilities_init) f();
}
inline void Freescreengworlds(Bildrec* bild, bool invalidieren) {
    if (auto f = Windows().Freescreengworlds) f(bild, invalidieren);
}
inline void Copyscreentogworld(Bildrec* bild, SInt32 unbenutzt, bool auchMitMarkierung, bool neuberechnen) {
    if (auto f = Windows().Copyscreentogworld) f(bild, unbenutzt, auchMitMarkierung, neuberechnen);
}
inline void Redraw(Bildrec* bild, bool inUpdate, WindowRef window) {
    if (auto f = Windows().Redraw) f(bild, inUpdate, window);
}
inline void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen) {
    if (auto f = Windows().Markierungloeschen) f(bild, ablegen, neuzeichnen);
}
inline void Pvdeleteselectioninmasterbitmap(Bildrec* bild) {
    if (auto f = Windows().Pvdeleteselectioninmasterbitmap) f(bild);
}
inline void Bildaufmaximalegroesse(Bildrec* bild, bool mitReferenzrahmen) {
    if (auto f = Windows().Bildaufmaximalegroesse) f(bild, mitReferenzrahmen);
}
inline bool Neuesbild(Bildrec*& image, bool inList, SInt32 fileSize, bool hasFile, bool positionGiven, SInt16 left,
                      SInt16 top, SInt32 mode, bool askOnTitleClash, bool matchColours) {
    auto f = Windows().Neuesbild;
    return f && f(image, inList, fileSize, hasFile, positionGiven, left, top, mode, askOnTitleClash, matchColours);
}

inline bool Pictinbildrendern(Bildrec* bild, Handle picture, SInt32 size, const FSSpec& file, SInt32 mode) {
    auto f = Windows().Pictinbildrendern;
    return f && f(bild, picture, size, file, mode);
}

// ---- src/tools, src/effects
inline void Bildretten(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn) {
    if (auto f = Tools().Bildretten) f(bild, undoText, inhalt, warn);
}
inline void Aktbildundoaus(Bildrec* bild) {
    if (auto f = Tools().Aktbildundoaus) f(bild);
}
inline void Layerfuerganzbildeinrechnen(Bildrec* bild) {
    if (auto f = Tools().Layerfuerganzbildeinrechnen) f(bild);
}
inline SInt16 Tempsavenow(FSSpec& spec, GWorldPtr gw) {
    auto f = Tools().Tempsavenow;
    return f ? f(spec, gw) : SInt16(-1);
}
inline SInt16 Temprestorenow(const FSSpec& spec, GWorldPtr gw) {
    auto f = Tools().Temprestorenow;
    return f ? f(spec, gw) : SInt16(fnfErr);
}
inline SInt16 Tempdeletenow(const FSSpec& spec) {
    auto f = Tools().Tempdeletenow;
    return f ? f(spec) : SInt16(fnfErr);
}
inline bool Pvgetselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie) {
    auto f = Tools().Pvgetselectiondata;
    return f && f(bild, puffer, alpha, kopie);
}
inline void Pvreturnselectiondata(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie, bool geaendert) {
    if (auto f = Tools().Pvreturnselectiondata) f(bild, puffer, alpha, kopie, geaendert);
}
inline void Gifframekopieren(Bildrec* bild, const PrvLongRect& rect) {
    if (auto f = Tools().Gifframekopieren) f(bild, rect);
}
inline bool Randanfuegenausfuehren(Bildrec* bild, SInt32 oben, SInt32 unten, SInt32 links, SInt32 rechts,
                                   bool interaktiv, bool keinundo, bool zoomzuruecksetzen, SInt32 alertart) {
    auto f = Tools().Randanfuegenausfuehren;
    return f && f(bild, oben, unten, links, rechts, interaktiv, keinundo, zoomzuruecksetzen, alertart);
}
inline void Cropbox(SInt32 breite, SInt32 hoehe, const Str255& verhaeltnis, SInt32& boxbreite, SInt32& boxhoehe) {
    if (auto f = Tools().Cropbox) f(breite, hoehe, verhaeltnis, boxbreite, boxhoehe);
}
inline bool Breitehoehewertetesten(SInt32 width, SInt32 height, SInt32 alertContext) {
    auto f = Tools().Breitehoehewertetesten;
    return f && f(width, height, alertContext);
}

// ---- src/fileio
inline bool Formatholen(OSType dateityp, SInt16& code) {
    auto f = Files().Formatholen;
    return f && f(dateityp, code);
}

// ---- src/browser, src/slideshow, src/batch, src/printing
inline SInt16 Slideshowoeffnen(bool mitpuffern, bool mitladetask) {
    auto f = Documents().Slideshowoeffnen;
    return f ? f(mitpuffern, mitladetask) : SInt16(unimpErr);
}
inline void Slideshowschliessen() {
    if (auto f = Documents().Slideshowschliessen) f();
}
inline void Refreshdatei(const FSSpec& datei) {
    if (auto f = Documents().Refreshdatei) f(datei);
}
inline void Notealrtausfuehren(SInt16 nr, ConstStr255Param text, SInt32 kind) {
    if (auto f = Documents().Notealrtausfuehren) f(nr, text, kind);
}
inline bool Foldericoneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                                SInt32 modus, bool icnsdatei) {
    auto f = Documents().Foldericoneinpacken;
    return f && f(bild, quelle, breite, hoehe, ziel, modus, icnsdatei);
}
inline bool Iconwandeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                              SInt32 modus, Prozentdialogrec* prozent) {
    auto f = Documents().Iconwandeinpacken;
    return f && f(bild, quelle, breite, hoehe, ziel, modus, prozent);
}
inline OSErr Resourceinfosichern(Bildrec* bild, const FSSpec& datei, GWorldPtr quelle, SInt32 breite, SInt32 hoehe,
                                 bool mitfortschritt, OSType art, SInt32 modus, Prozentdialogrec* prozent,
                                 Handle vorschaubild, Speichereinstellungen& einstellungen) {
    auto f = Documents().Resourceinfosichern;
    return f ? f(bild, datei, quelle, breite, hoehe, mitfortschritt, art, modus, prozent, vorschaubild, einstellungen)
             : OSErr(unimpErr);
}
inline void Replacechars(char zeichen, Str255& text, SInt32 zahl) {
    if (auto f = Documents().Replacechars) f(zeichen, text, zahl);
}
inline bool Abspielen(Bildrec* bild, bool vollbild) {
    auto f = Documents().Abspielen;
    return f ? f(bild, vollbild) : true;
}
inline OSErr Browserdokopieren(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                               bool verschieben) {
    auto f = Documents().Browserdokopieren;
    return f ? f(datei, ziel, name, typ, creator, verschieben) : OSErr(unimpErr);
}
inline Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen) {
    auto f = Documents().Storyboardladen;
    return f ? f(datei, modus, abgebrochen) : Boolean(false);
}
inline Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha, SInt32 modus) {
    auto f = Documents().Icnsauspacken;
    return f ? f(bild, puffer, laenge, alpha, modus) : Boolean(false);
}
inline void Standardaufloesungsetzen(bool sitzungoeffnen) {
    if (auto f = Documents().Standardaufloesungsetzen) f(sitzungoeffnen);
}
inline void PrintUnlockOrientation(PMPageFormat seitenformat) {
    if (auto f = Documents().PrintUnlockOrientation) f(seitenformat);
}
inline SInt16 PrintGetPaperRect(PMPrintSession sitzung, PMPageFormat seitenformat, Rect* rect) {
    auto f = Documents().PrintGetPaperRect;
    return f ? f(sitzung, seitenformat, rect) : SInt16(paramErr);
}
inline SInt16 PrintGetPageRect(PMPrintSession sitzung, PMPageFormat seitenformat, Rect* rect) {
    auto f = Documents().PrintGetPageRect;
    return f ? f(sitzung, seitenformat, rect) : SInt16(paramErr);
}
inline void SeqGrabClose() {
    if (auto f = Documents().SeqGrabClose) f();
}
inline void Browserhintergrundundtextfarbesetzen() {
    if (auto f = Documents().Browserhintergrundundtextfarbesetzen) f();
}
inline void Browserdosearch(Browserrec* browser, const Searchrec& kriterien) {
    if (auto f = Documents().Browserdosearch) f(browser, kriterien);
}
inline bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder) {
    auto f = Documents().Neuerbrowser;
    return f && f(browser, folder);
}
inline bool Nameenthalten(const Str255& name, const Str255& text) {
    auto f = Documents().Nameenthalten;
    return f && f(name, text);
}
inline void Bufferfreigeben(Dateinamenrec* erster) {
    if (auto f = Documents().Bufferfreigeben) f(erster);
}
inline bool Getexifdate(Bildrec* bild, Str255& text) {
    text.clear();
    auto f = Documents().Getexifdate;
    return f && f(bild, text);
}

// ---- src/shell
inline void Formatpopupsbereitstellen() {
    if (auto f = Shell().Formatpopupsbereitstellen) f();
}
inline bool Bildwirklichschliessen(Bildrec* bild, bool quitting, OSType saveOption) {
    auto f = Shell().Bildwirklichschliessen;
    return f && f(bild, quitting, saveOption);
}
inline bool Seitenzahlholen(SInt32 aktuell, SInt32 anzahl, SInt32& seite, bool variante) {
    auto f = Shell().Seitenzahlholen;
    return f && f(aktuell, anzahl, seite, variante);
}
inline void Menuebehandlung(SInt16 menuId, SInt16 item, SInt16 modifiers, bool controlFlag) {
    if (auto f = Shell().Menuebehandlung) f(menuId, item, modifiers, controlFlag);
}
inline void Bildimordner(Bildrec* bild, SInt32 richtung) {
    if (auto f = Shell().Bildimordner) f(bild, richtung);
}
inline void Fetchnextimage(Bildrec* bild) {
    if (auto f = Shell().Fetchnextimage) f(bild);
}
inline void Showfontmenu() {
    if (auto f = Shell().Showfontmenu) f();
}
inline void Hidefontmenu() {
    if (auto f = Shell().Hidefontmenu) f();
}
inline Str255 MenuMessage(SInt16 n) {
    auto f = Shell().MenuMessage;
    return f ? f(n) : Str255();
}
inline OSErr Dateikopierenpfad(const std::string& von, const std::string& nach, bool verschieben, bool ersetzen) {
    auto f = Shell().Dateikopierenpfad;
    return f ? f(von, nach, verschieben, ersetzen) : OSErr(unimpErr);
}
inline void Clipboardsetzen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool jpeg, bool transfermodus) {
    if (auto f = Shell().Clipboardsetzen) f(bild, breite, hoehe, behalten, jpeg, transfermodus);
}
inline bool Clipboardholen(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 zentriert, SInt32 platzierung,
                           Bildrec* bild) {
    auto f = Shell().Clipboardholen;
    return f && f(neu, neuesbild, x, y, zentriert, platzierung, bild);
}

// ---- further entries
inline void Bildfilmhdlloeschen(Handle& frames, SInt32& count, OSType& kind) {
    if (auto f = Windows().Bildfilmhdlloeschen) f(frames, count, kind);
}
inline void Bildinhaltloeschen(Bildrec* image) {
    if (auto f = Windows().Bildinhaltloeschen) f(image);
}
inline Boolean Bildladen(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                  SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth, SInt32 previewHeight,
                  bool window, Seitenanforderung* pageRequest, Ladeoptionen* openOptions) {
    auto f = Files().Bildladen;
    return f ? f(formatIndex, bild, allocate, file, offerRawImport, openMode, rememberRecent, preview, previewWidth,
                  previewHeight, window, pageRequest, openOptions) : false;
}
inline bool Bildspeichern(Bildrec* bild, FSSpec ziel, HFSUniStr255& unicodename, SInt32& unicodeflag, bool namefragen,
                   bool unbeaufsichtigt, bool nurauswahl, bool kopie, SInt32 modus, bool splittenerlaubt,
                   Speichereinstellungen& einstellungen) {
    auto f = Files().Bildspeichern;
    return f ? f(bild, ziel, unicodename, unicodeflag, namefragen, unbeaufsichtigt, nurauswahl, kopie, modus,
                   splittenerlaubt, einstellungen) : false;
}
inline OSErr Dateieinlesen(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                    Prozentdialogrec*& prozent) {
    auto f = Files().Dateieinlesen;
    return f ? f(datei, puffer, laenge, modus, fortschritt, prozent) : ioErr;
}
inline void Drawshadow(Rect& rechteck, bool imbrowser) {
    if (auto f = Documents().Drawshadow) f(rechteck, imbrowser);
}
inline void Fensterinhaltloeschen(Bildrec*& image) {
    if (auto f = Windows().Fensterinhaltloeschen) f(image);
}
inline void Gifbilderkomponieren(Bildrec* bild, SInt32 n, const std::function<bool(SInt32)>& nachframe) {
    if (auto f = Documents().Gifbilderkomponieren) f(bild, n, nachframe);
}
inline void Gifbildrendern(Bildrec* bild, SInt32 n) {
    if (auto f = Documents().Gifbildrendern) f(bild, n);
}
inline SInt16 Gworldskalieren(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                       SInt32 alertContext, SInt32 interpolation, SInt32 gammaAware) {
    auto f = Tools().Gworldskalieren;
    return f ? f(gworld, colourTable, width, height, depth, alertContext, interpolation, gammaAware) : paramErr;
}
inline SInt16 Gworldskalierensoft(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 kernel,
                           SInt32 showProgress, SInt32 alertContext, Prozentdialogrec* progress) {
    auto f = Tools().Gworldskalierensoft;
    return f ? f(gworld, colourTable, width, height, kernel, showProgress, alertContext, progress) : paramErr;
}
inline OSErr Iptcmetadatenaktualisieren(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc, Handle paket,
                                 bool leise, bool exifaktualisieren) {
    auto f = Documents().Iptcmetadatenaktualisieren;
    return f ? f(datei, format, endung, iptc, paket, leise, exifaktualisieren) : paramErr;
}
inline bool Istypeavailable(DragRef drag, FlavorType flavour) {
    auto f = Windows().Istypeavailable;
    return f ? f(drag, flavour) : false;
}
inline void Fenster_loeschen(WindowRef& window, bool& refused) {
    if (auto f = Windows().Fenster_loeschen) f(window, refused);
}
inline bool Naechstebewegung(DialogRef dialog, Point& maus) {
    auto f = Tools().Naechstebewegung;
    return f ? f(dialog, maus) : false;
}
inline void Setgenericprofiles() {
    if (auto f = Tools().Setgenericprofiles) f();
}
inline void Farbensetzen(Bildrec* bild, bool mitmuster) {
    if (auto f = Tools().Farbensetzen) f(bild, mitmuster);
}
inline void Farbenzuruecksetzen(Bildrec* bild) {
    if (auto f = Tools().Farbenzuruecksetzen) f(bild);
}
inline void Wartenaufmaus(Point& maus, bool shiftBeobachten, bool& shiftUnten) {
    if (auto f = Tools().Wartenaufmaus) f(maus, shiftBeobachten, shiftUnten);
}
inline bool Selecttheinformation(Infoselection& liste) {
    auto f = Tools().Selecttheinformation;
    if (f) f(liste);
    return f != nullptr;
}
inline void PrvDisplayURLDialog(const Str255& url) {
    if (auto f = Shell().PrvDisplayURLDialog) f(url);
}
inline void Pvopenwebbrowserwithurl(const Str255& url) {
    if (auto f = Shell().Pvopenwebbrowserwithurl) f(url);
}
inline void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName) {
    if (auto f = Shell().Pvshowingoogleearth) f(bild, mode, fileName);
}
inline void Klickinkontextmenue(const EventRecord& event, Point global, bool vomknopf) {
    if (auto f = Shell().Klickinkontextmenue) f(event, global, vomknopf);
}
inline void Starttwain(Bildrec* ziel) {
    if (auto f = Shell().Starttwain) f(ziel);
}
inline bool Thmvorhanden(const FSSpec& datei, FSSpec& seitendatei, bool allowOthers) {
    auto f = Documents().Thmvorhanden;
    return f ? f(datei, seitendatei, allowOthers) : false;
}

inline bool Bildiconerzeugen(const FSSpec& datei, bool leise) {
    auto f = Files().Bildiconerzeugen;
    return f ? f(datei, leise) : false;
}
inline OSErr Dosetfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert, bool aenderungbehalten) {
    auto f = Documents().Dosetfiledate;
    return f ? f(datei, erstellt, geaendert, aenderungbehalten) : paramErr;
}
// False when the entry is empty (nothing renamed).
inline bool Kameradateienumbenennen(std::vector<FSSpec>& dateien, const Str255& muster) {
    auto f = Documents().Kameradateienumbenennen;
    if (!f) return false;
    f(dateien, muster);
    return true;
}
inline void Voreinstellungenuebernehmen(const Parameterrec& before, const Parameterrec& snapshot, bool iconsChanged,
                                       bool nested, bool ok) {
    if (auto f = Shell().Voreinstellungenuebernehmen) f(before, snapshot, iconsChanged, nested, ok);
}
}  // namespace pv::services
