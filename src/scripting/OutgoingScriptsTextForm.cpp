// Reading a script file in the script client's text form into its events.
//
// THE TEXT FORM'S READER PLUGS IN HERE. The reader of the form (the one the
// client pixvane-script uses, in src/platform/appleevents/) is not part of
// this version yet: until it is, Textformlesen answers unimpErr with a
// message saying so, and RunCompiledScriptFile runs nothing. Once it is,
// Textformlesen calls it, turning each event it reads into a
// Textformereignis (the event and its line) and its failure into the status
// and the text with the line.
#include "scripting/OutgoingScripts.h"

namespace pv::outgoing {

OSErr Textformlesen(const std::string&, std::vector<Textformereignis>& events, std::string& fehler) {
    events.clear();
    fehler = "Scripts in the text form of pixvane-script are not available in this version.";
    return unimpErr;
}

}  // namespace pv::outgoing
