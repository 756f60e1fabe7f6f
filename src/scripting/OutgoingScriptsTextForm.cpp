// Reading a script file in the script client's text form into its events,
// with the reader the client pixvane-script uses.
#include "scripting/OutgoingScripts.h"

#include "platform/appleevents/ScriptText.h"

namespace pv::outgoing {

OSErr Textformlesen(const std::string& text, const std::string& ordner, std::vector<Textformereignis>& events,
                    std::string& fehler) {
    events.clear();
    fehler.clear();
    pv::ae::script::ParseOptions optionen;
    optionen.baseFolder = ordner;
    pv::ae::script::ScriptEventList liste;
    pv::ae::script::ScriptProblem problem;
    const OSErr status = pv::ae::script::ParseText(text, optionen, liste, problem);
    if (status != noErr) {
        fehler = problem.line > 0 ? "Line " + std::to_string(problem.line) + ": " + problem.message : problem.message;
        return status;
    }
    // The events change hands: the list keeps none of them.
    for (pv::ae::script::ScriptEvent& e : liste.events) {
        Textformereignis t;
        t.event = e.event;
        t.zeile = e.line;
        AEInitializeDesc(&e.event);
        events.push_back(t);
    }
    liste.events.clear();
    return noErr;
}

}  // namespace pv::outgoing
