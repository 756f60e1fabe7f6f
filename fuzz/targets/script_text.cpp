// Fuzz target for the text form of script events (pixvane-script and the
// script files the application runs): any text reads or is refused with a
// line number, and every event read writes back to a line that reads again
// to the same line.

#include <string>
#include <string_view>

#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/ScriptText.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzScriptText(const std::uint8_t* data, std::size_t size) {
    using pv::fuzz::Check;
    using namespace pv::ae::script;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptEventList list;
    ScriptProblem problem;
    ParseOptions options;
    options.baseFolder = "/nonexistent-base";
    if (ParseText(text, options, list, problem) != noErr) {
        Check(list.events.empty());
        Check(problem.line >= 0 && !problem.message.empty());
        return 0;
    }
    for (const ScriptEvent& e : list.events) {
        const std::string line = DescribeEvent(e.event);
        AppleEvent again;
        std::string why;
        Check(ParseLine(line, options, &again, why) == noErr);
        Check(DescribeEvent(again) == line);
        AEDisposeDesc(&again);
        // A reply holding the event's parameters reads as a result.
        std::string result;
        ReadReply(e.event, result);
    }
    return 0;
}
