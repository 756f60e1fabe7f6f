// The photo import utility end to end: photos taken by extension and
// numbered in name order (numeric sorting), reduced copies, a contact sheet
// pdfinfo reads, the report of every photo with its own sheet, the catalog
// settings put back, and words that cannot name a path part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/PhotoImport.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "foundation/DialogItems.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

class PhotoImport : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
};

std::string Seiten(const std::string& pdf) {
    std::string aus;
    if (!pvtool::Ausfuehren({"/usr/bin/pdfinfo", pdf}, &aus)) return "unreadable";
    const std::size_t p = aus.find("Pages:");
    if (p == std::string::npos) return "no pages";
    return aus.substr(p + 6, aus.find('\n', p) - p - 6).erase(0, aus.substr(p + 6).find_first_not_of(' '));
}

TEST_F(PhotoImport, CopiesReducesCatalogsAndReports) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "ImageMagick or pdfinfo is missing";
    FileSandbox box;
    const std::string quelle = box.Path("work/in"), ziel = box.Path("work/out");
    FileSandbox::Mkdir(quelle);
    FileSandbox::Mkdir(ziel);
    for (const char* n : {"IMG_2.jpg", "IMG_10.JPG", "a.png", "skip.jpeg", "skip.gif"})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "60x40", "xc:orange", quelle + "/" + n}));
    Parameterrec& p = *G_origingParameterPtr;
    p.Browsernumbersorting = 1;
    p.Catalogprintkind = 4;
    p.Catalogprintxcount = 5;
    G_prefstrptr->str[76] = Str255("mine");
    G_prefstrptr->str[80] = Str255("Own Company");
    const Speichereinstellungen sicherung = *G_saveprefsptr;
    Speicherwortsetzen(*G_saveprefsptr, 100, 80);  // a usual JPEG quality: no note about it

    int antwort = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (antwort == 0) {
            ItemTextSetzen(d, 10, Str255("Job"));
            ItemTextSetzen(d, 12, Str255("Site/../x"));
            ItemTextSetzen(d, 14, Str255("2026"));
        }
        if (antwort == 3) pv::ui::driver::TypeKey('a', cmdKey);
        ++antwort;
    });
    pv::ui::driver::AnswerNextFileDialog(quelle.c_str());
    pv::ui::driver::AnswerNextFileDialog(ziel.c_str());
    for (DialogItemIndex i : {5, 8, 1, 3, 1}) pv::ui::driver::AnswerNextModal(i);
    Imageimportutility();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(antwort, 5);
    *G_saveprefsptr = sicherung;

    const std::string fotos = ziel + "/Job_Site-..-x_2026";
    auto Sichtbar = [](std::vector<std::string> v) {
        std::erase_if(v, [](const std::string& n) { return n.rfind("._", 0) == 0; });  // Finder-information sidecars
        return v;
    };
    EXPECT_EQ(Sichtbar(FileSandbox::List(fotos)), (std::vector<std::string>{"Job_Site-..-x_001.PNG", "Job_Site-..-x_002.JPG",
                                                                  "Job_Site-..-x_003.JPG", "Report images",
                                                                  "_Job_Site-..-x_2026-catalog.pdf", "compressed"}));
    EXPECT_EQ(FileSandbox::Read(fotos + "/Job_Site-..-x_002.JPG"), FileSandbox::Read(quelle + "/IMG_2.jpg"));
    EXPECT_EQ(Sichtbar(FileSandbox::List(fotos + "/compressed")).size(), 3u);
    std::string groesse;
    pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%w %h", fotos + "/compressed/Job_Site-..-x_003.JPG"}, &groesse);
    EXPECT_EQ(groesse, "21 14");
    EXPECT_EQ(Seiten(fotos + "/_Job_Site-..-x_2026-catalog.pdf"), "1");
    EXPECT_EQ(Sichtbar(FileSandbox::List(fotos + "/Report images")).size(), 4u);
    EXPECT_EQ(Seiten(fotos + "/Report images/_report-catalog.pdf"), "1");
    // What it set for its sheets is put back; the words stay for next time.
    EXPECT_EQ(p.Catalogprintkind, 4);
    EXPECT_EQ(p.Catalogprintxcount, 5);
    EXPECT_EQ(G_prefstrptr->str[76].str(), "mine");
    EXPECT_EQ(G_prefstrptr->str[80].str(), "Own Company");
    EXPECT_EQ(G_prefstrptr->str[86].str(), "Site/../x");

    // A second import with the same words into the same folder: the photo
    // folder of the first stays as it was, the import ends with a message,
    // and no folder of its own is left behind.
    const auto vorher = FileSandbox::List(fotos);
    antwort = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (antwort == 0) {
            ItemTextSetzen(d, 10, Str255("Job"));
            ItemTextSetzen(d, 12, Str255("Site/../x"));
            ItemTextSetzen(d, 14, Str255("2026"));
        }
        ++antwort;
    });
    pv::ui::driver::AnswerNextFileDialog(quelle.c_str());
    pv::ui::driver::AnswerNextFileDialog(ziel.c_str());
    for (DialogItemIndex i : {5, 8, 1}) pv::ui::driver::AnswerNextModal(i);
    Imageimportutility();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    pv::ui::driver::Reset();
    EXPECT_EQ(FileSandbox::List(fotos), vorher);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"Job_Site-..-x_2026"});
}

}  // namespace
