// The About box: the application's pictures and version, a text about the
// program, the name of the machine it runs on, and links to the web page
// and the support address (opened when the desktop has an opener).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"

// Shows the About box until the user closes it.
void Information();

// User items of the box: the picture with the version (item 8), the text
// (item 9), the second picture (item 10).
void Infobildundversion(DialogRef dialog, DialogItemIndex item);
void Infotextbox(DialogRef dialog, DialogItemIndex item);
void Infobild2(DialogRef dialog, DialogItemIndex item);
// The box's filter: the link cursor over the links while they can be
// opened, else the arrow; then the standard frame filter.
Boolean Infolinkfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

namespace pv::about {
// The addresses the links open.
inline constexpr char kWebPage[] = "https://www.pixvane.org/";
inline constexpr char kSupportMail[] = "mailto:support@pixvane.org";
// The machine's model name as the system gives it (empty when it gives none).
std::string MachineName();
// The text of the About box's "Computer:" row: the machine's name, or, when
// the system names none (a virtual machine, a container), its processor
// kind and operating system ("x86_64, Linux 6.1.0").
std::string ComputerText();
// Test hook: where the model name is read from (empty: the system's place).
void SetMachineNameFileForTesting(const std::string& path);
}  // namespace pv::about
