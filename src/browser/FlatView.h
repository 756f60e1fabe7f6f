// File search and the flat view: a browser filled with the files of a whole
// folder tree that meet a list of criteria (name, size, dates, extension,
// IPTC keywords, caption or any IPTC text, EXIF text); with no criteria, all
// files of the tree. The walk keeps a progress dialog moving, can be
// stopped, enters every folder once (a link loop ends there) and skips an
// item whose link does not resolve without ending its folder.
#pragma once

#include <functional>
#include <string>

#include "platform/MacTypes.h"
#include "records/BrowserSettings.h"

struct Browserrec;
struct Browserdateirec;

// Replaces the browser's entries by the files of its folder tree that meet
// the criteria.
void Browserdosearch(Browserrec* browser, const Searchrec& kriterien);
// The same with no criteria: every file of the tree.
void Browserflatview(Browserrec* browser);
// The flat view of another folder.
void Browserflatview2(Browserrec* browser, SInt32 ordnerid, SInt16 volume);
// After the entry list changed: the scroll position clamped, the grid,
// controls, bottom bar and preview redrawn.
void Refreshdisplay(Browserrec* browser);

namespace pv::browser::filesearch {

// The search settings, from the preferences by default.
struct Sucheinstellungen {
    bool jedesgenuegt = false;       // "browser search match" 0: any criterion
    bool unterordner = true;         // "browser find search sub dirs"
    bool ohneresource = false;       // "browser find ignore resource"
    bool unsichtbareauslassen = true;  // "browser ignore invisible in search"
    bool mitendung = false;          // "browser search include extension"
    bool verstecktezeigen = false;   // "browser show hidden files"
    static Sucheinstellungen Ausprefs();
};

struct Suchzaehler {
    SInt32 geprueft = 0;
    SInt32 gefunden = 0;
};

// Walks the tree from `ordner`; every file that matches becomes a new entry
// handed to `gefunden` (which owns it). `fortschritt` is asked every 20
// items and ends the walk by answering false. Ignore lists are built first.
// False when stopped.
bool Suchen(const std::string& ordner, const Searchrec& kriterien, const Sucheinstellungen& einstellungen,
            const std::function<void(Browserdateirec*)>& gefunden,
            const std::function<bool(const Suchzaehler&)>& fortschritt, Suchzaehler& zaehler);

}  // namespace pv::browser::filesearch
