// A browser window's record over the folder work/pics of its own test
// sandbox, its entries read from the folder and the named ones selected. It
// stays out of the browser list, so that the idle work of modal dialogs
// starts no preview tasks for it. The program's parameters are given
// back as they were when it goes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "browser/BrowserEntries.h"
#include "foundation/file_sandbox.h"
#include "records/BrowserRecords.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace pvtest {

class BrowserFolder {
public:
    BrowserFolder() : dir_(box_.Path("work/pics")), saved_(*G_origingParameterPtr) {
        FileSandbox::Mkdir(dir_);
    }
    ~BrowserFolder() {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
    }
    BrowserFolder(const BrowserFolder&) = delete;
    BrowserFolder& operator=(const BrowserFolder&) = delete;

    Browserrec& Browser() { return browser_; }
    FileSandbox& Sandbox() { return box_; }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    // Reads the folder anew and selects the entries of these names.
    void Read(const std::vector<std::string>& selected) {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(selected.begin(), selected.end(), e->Dateiname.str()) != selected.end();
    }

private:
    FileSandbox box_;
    std::string dir_;
    Parameterrec saved_;
    Browserrec browser_{};
};

}  // namespace pvtest
