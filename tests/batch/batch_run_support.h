// Test support for the batch run: a source and a destination folder, image
// files made by ImageMagick, batch file list entries made by hand, a save
// popup with known positions, the batch settings at known values, and a
// run with a record cleared to zero and the destination given.
#pragma once

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "../fileio/save_test_support.h"
#include "records/Aktionen.h"
#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "fileio/FormatCodes.h"
#include "prefs/SaveCodes.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"

namespace pvtest {

// Popup positions of the test's save popup.
enum : SInt16 { kPosPng = 1, kPosTiff = 2, kPosGif = 3, kPosJpeg = 4, kPosBmp = 5 };

class BatchRunFixture : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        std::copy(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), std::begin(transfer_));
        std::fill(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), SInt16(0));
        G_savefiltertransferarr[kPosPng] = kPngcode;
        G_savefiltertransferarr[kPosTiff] = kTiffcode;
        G_savefiltertransferarr[kPosGif] = kGifcode;
        G_savefiltertransferarr[kPosJpeg] = kJpegcode;
        G_savefiltertransferarr[kPosBmp] = kBmpcode;
        aktionen_ = G_anfaktionhdl;
        G_anfaktionhdl = nullptr;
        quelle = box.Path("quelle");
        ziel = box.Path("ziel");
        FileSandbox::Mkdir(quelle);
        FileSandbox::Mkdir(ziel);

        Parameterrec& p = *G_origingParameterPtr;
        p.Batchactive = 1;
        p.Batchoverwrite = 0;
        p.Batchchangeextension = 1;
        p.Batchdeletefiles = 0;
        p.Batchshowwarningbeforedelete = 0;
        p.Batchconvertflat = 0;
        p.Batchkeepolddate = 0;
        p.Batchcopyunknownfiles = 0;
        p.Batchuseoriginalformat = 0;
        p.Batchcreatecompletelog = 0;
        p.Batchautorename = 0;
        p.Batchchangestartindex = 0;
        p.Batchcheckindex = 0;
        p.Batchnamefileswithlayernames = 0;
        p.Batchpcdsubfolder = 0;
        p.Batchwwwready = 0;
        p.Savetiffmultipage = 0;
        p.Savetiffnewafterfolderchange = 0;
        p.Savemoviekind = 0;
        p.Savepicscreateonefromall = 0;
        p.Savegifcreateanimation = 0;
        p.Openpsdseparatelayers = 0;
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override {
        Listeleeren();
        Aktionenloeschen();
        G_anfaktionhdl = aktionen_;
        std::copy(std::begin(transfer_), std::end(transfer_), std::begin(G_savefiltertransferarr));
        SaveFixture::TearDown();
    }

    void Listeleeren() {
        for (Mfdateihdl e = liste; e;) {
            Mfdateihdl n = (**e).Naechstes;
            DisposeHandle(reinterpret_cast<Handle>(e));
            e = n;
        }
        liste = nullptr;
    }

    // Makes an image file with ImageMagick (arguments before the output).
    void Machen(const std::string& pfad, const std::vector<std::string>& argumente) {
        std::vector<std::string> a{kConvert};
        a.insert(a.end(), argumente.begin(), argumente.end());
        a.push_back(pfad);
        std::string aus;
        ASSERT_TRUE(Programm(a, aus)) << pfad;
    }
    void Png(const std::string& pfad, int w = 8, int h = 6) {
        Machen(pfad, {"-size", std::to_string(w) + "x" + std::to_string(h), "gradient:red-blue", "-depth", "8"});
    }

    // Appends an entry of the file or folder at `pfad` to the run's list.
    Mfdateirec& Eintrag(const std::string& pfad, SInt16 art, SInt16 ebene) {
        Handle h = NewHandleClear(sizeof(Mfdateirec));
        EXPECT_NE(h, nullptr);
        Mfdateirec* r = new (*h) Mfdateirec();
        const FSSpec s = FileSandbox::Spec(pfad);
        r->Art = art;
        r->Name = Str255(s.name);
        r->Anzeigename = Str255(s.name);
        r->Vrefnum = s.vRefNum;
        r->Parid = s.parID;
        r->Ebene = ebene;
        if (art == 1)
            r->Ordnerid = FileSandbox::DirID(pfad);
        else
            r->Datengroesse = static_cast<SInt32>(std::filesystem::file_size(pfad));
        Mfdateihdl* ende = &liste;
        while (*ende) ende = &(**ende)->Naechstes;
        *ende = reinterpret_cast<Mfdateihdl>(h);
        return *r;
    }
    Mfdateirec& Datei(const std::string& pfad, SInt16 ebene = 0) { return Eintrag(pfad, 0, ebene); }
    Mfdateirec& Ordner(const std::string& pfad, SInt16 ebene = 0) { return Eintrag(pfad, 1, ebene); }

    // A run with the destination folder given by the caller.
    void Laufen(SInt16 funktion, SInt16 position, const std::string& zielordner = {}) {
        const std::string z = zielordner.empty() ? ziel : zielordner;
        FSSpec spec;
        spec.vRefNum = FileSandbox::Spec(z).vRefNum;
        spec.parID = FileSandbox::DirID(z);
        mf.Ziel.Formatwahl = position;
        Listekonvertieren(&mf, liste, funktion, nullptr, nullptr, &spec);
    }

    // ImageMagick's format name ("PNG", "TIFF", ...) and frame count of a file.
    static std::string Format(const std::string& pfad) {
        std::string aus;
        if (!Programm({kConvert, pfad + "[0]", "-format", "%m", "info:"}, aus)) return {};
        return aus;
    }
    static int Seiten(const std::string& pfad) {
        std::string aus;
        if (!Programm({kConvert, pfad, "-format", "%n\\n", "info:"}, aus)) return 0;
        return std::atoi(aus.c_str());
    }

    std::string quelle;
    std::string ziel;
    Mfrec mf{};
    Mfdateihdl liste = nullptr;

private:
    SInt16 transfer_[kSaveformatCount + 1]{};
    Aktionrec* aktionen_ = nullptr;
};

}  // namespace pvtest
