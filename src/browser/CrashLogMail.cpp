// Offering the last crash log by e-mail (see CrashLogMail.h).
#include "browser/CrashLogMail.h"

#include <string>

#include "bridges/PrvFinder.h"
#include "browser/ExportSupport.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProcessActivation.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "scripting/MailFiles.h"

namespace {
constexpr SInt16 kAbsturzdialog = 4060;
constexpr SInt16 kAbsturzposslot = 115;
constexpr const char* kAbsturzempfaenger = "support@pixvane.org";
}  // namespace

namespace pv::browserexport {
void Absturztexte(Str255& empfaenger, Str255& betreff, Str255& nachricht) {
    empfaenger = Str255(kAbsturzempfaenger);
    // The leading std::string makes the plus signs join text instead of adding to a pointer.
    betreff = Str255(std::string("Pixvane") + C_versionstr + " universal binary crashlog");
    nachricht = Str255("Please write what you did to get the crash.");
}
}  // namespace pv::browserexport

void Emailcrashlog(const char* logPath) {
    pv::browserexport::detail::Laufmerken("Emailcrashlog", 0);
    Parameterrec* p = G_origingParameterPtr;
    if (!p || !G_dialogposptr || !logPath) return;
    // The dialog is created hidden so that the pop-up can be set before ShowWindow brings it up.
    DialogRef d = Modalzeichnennoshow(kAbsturzdialog, G_dialogposptr->pos[kAbsturzposslot]);
    if (!d) return;
    // Settings above 10 stand for no mail program and select entry 2; the others select entry 1.
    Popcontrolwertsetzen(d, 5, p->Browseremailsoftware > 10 ? 2 : 1);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    while (item != 1 && item != 2) Modalwartenauftastenormal(d, item);
    // The pop-up knows two states only, so confirming stores 11 or 1; an earlier value of 4
    // becomes 1. It must be read while the dialog still exists.
    if (item == 1) p->Browseremailsoftware = Popupcontrolwertholen(d, 5) == 2 ? 11 : 1;
    ModalLoeschen(d, G_dialogposptr->pos[kAbsturzposslot]);
    // The test comes after ModalLoeschen so that a cancel also removes the dialog.
    if (item != 1) return;
    Str255 empfaenger, betreff, nachricht;
    pv::browserexport::Absturztexte(empfaenger, betreff, nachricht);
    FSSpec log{};
    // A path that cannot be turned into a file spec ends the routine without a message; the choice
    // made in the dialog is already stored.
    if (pv::files::PathToSpec(logPath, log) != noErr) return;
    // Without a mail program the log is only revealed, and the three message texts are not used.
    if (p->Browseremailsoftware > 10) {
        Activatefinder();
        PrvRevealSpecInFinder(log);
        return;
    }
    MailFilesWithScript(&log, 1, empfaenger, betreff, nachricht, p->Browseremailsoftware);
}
