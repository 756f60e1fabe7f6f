// The browser windows the window code opened itself (Neuerbrowser), for tests
// that check which folders got a window, and their closing afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "browser/BrowserWindow.h"
#include "platform/files/Files.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace pvtest {

// The folders (name, own directory id) of the browsers Neuerbrowser made, in
// list order; an empty browser shows as "" with its id.
struct OpenedBrowser {
    std::string name;
    SInt32 dirID = 0;
};
inline std::vector<OpenedBrowser> OpenedBrowsers() {
    std::vector<OpenedBrowser> out;
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Eigenerrecord) continue;
        std::string path;
        const bool known = pv::files::DirIDToPath(b->Ordnerid, path) == noErr;
        out.push_back({known ? std::filesystem::path(path).filename().string() : std::string(), b->Ordnerid});
    }
    return out;
}

// Closes those windows again.
inline void CloseOpenedBrowsers() {
    for (bool more = true; more && G_anfbrowserptr;) {
        more = false;
        for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes)
            if (b->Eigenerrecord) {
                Browserfensterschliessen(b->Browserfenster);
                more = true;
                break;
            }
    }
}

}  // namespace pvtest
