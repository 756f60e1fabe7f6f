// Fuzz target for the scripting dictionary's handlers: a flattened Apple
// event (as the socket delivers it) goes to the handler of its class and id,
// the own suite's routines replaced by the recorders, so nothing is changed
// on disk. The handler must not crash or leak, must leave the script state
// off, and its reply must flatten.

#include <span>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "records/Globals.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptOwnSuite.h"
#include "targets/Check.h"
#include "targets/Targets.h"

namespace script_events_target {

using pv::fuzz::Check;

struct CoreHandler {
    AEEventClass eventClass;
    AEEventID id;
    AEEventHandlerUPP handler;
    SRefCon refcon;
};

// The core and miscellaneous suites, without make: a new window could be
// saved to a file by a later event.
const CoreHandler kCore[] = {
    {FourCC("core"), FourCC("clon"), HandleClone, nullptr},
    {FourCC("core"), FourCC("clos"), HandleClose, nullptr},
    {FourCC("core"), FourCC("cnte"), HandleCount, nullptr},
    {FourCC("core"), FourCC("delo"), HandleClose, nullptr},
    {FourCC("core"), FourCC("doex"), HandleExists, nullptr},
    {FourCC("core"), FourCC("getd"), HandleGetData, reinterpret_cast<SRefCon>(static_cast<uintptr_t>(FourCC("getd")))},
    {FourCC("core"), FourCC("dsiz"), HandleGetData, reinterpret_cast<SRefCon>(static_cast<uintptr_t>(FourCC("dsiz")))},
    {FourCC("core"), FourCC("qobj"), HandleNotHandled, nullptr},
    {FourCC("core"), FourCC("gtei"), HandleNotHandled, nullptr},
    {FourCC("core"), FourCC("move"), HandleMove, nullptr},
    {FourCC("core"), FourCC("setd"), HandleSetData, nullptr},
    {FourCC("misc"), FourCC("undo"), HandleUndo, nullptr},
    {FourCC("misc"), FourCC("rvrt"), HandleRevert, nullptr},
    {FourCC("misc"), FourCC("copy"), HandleCopy, nullptr},
    {FourCC("misc"), FourCC("cut "), HandleCut, nullptr},
};

// The handler for the event: exactly its class and id, else for an own-suite
// class one chosen by the id, so that every handler meets any input.
bool Choose(AEEventClass eventClass, AEEventID id, AEEventHandlerUPP& handler, SRefCon& refcon) {
    refcon = nullptr;
    for (const CoreHandler& c : kCore)
        if (c.eventClass == eventClass && c.id == id) {
            handler = c.handler;
            refcon = c.refcon;
            return true;
        }
    if (eventClass != FourCC("PXVN")) return false;
    const auto own = OwnSuiteHandlers();
    for (const OwnSuiteHandler& h : own)
        if (h.id == id) {
            handler = h.handler;
            return true;
        }
    handler = own[id % own.size()].handler;
    return true;
}

}  // namespace script_events_target

int PvFuzzScriptEvents(const std::uint8_t* data, std::size_t size) {
    using namespace script_events_target;
    AppleEvent event;
    if (pv::ae::UnflattenDesc(std::span<const UInt8>(data, size), &event) != noErr) return 0;
    AEEventClass eventClass = 0;
    AEEventID id = 0;
    AEEventHandlerUPP handler = nullptr;
    SRefCon refcon = nullptr;
    if (event.descriptorType != typeAppleEvent ||
        AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr) != noErr ||
        AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr) != noErr ||
        !Choose(eventClass, id, handler, refcon)) {
        AEDisposeDesc(&event);
        return 0;
    }
    pv::scripting::ScopedWorkers workers(pv::scripting::RecordingWorkers());
    pv::scripting::Recording() = pv::scripting::WorkerRecording();
    // The recorders answer by the input's last byte: success, a failure with
    // or without a text, and the other answers of the routines.
    const UInt8 answer = size > 0 ? data[size - 1] : 0;
    pv::scripting::WorkerRecording& r = pv::scripting::Recording();
    r.status = (answer & 3) == 0 ? 0 : (answer & 3) == 1 ? -1 : static_cast<SInt16>(-1700 - (answer >> 4));
    r.errorText = (answer & 4) ? "failed" : "";
    r.compareDone = answer & 8;
    r.unskewResult = answer & 16;
    r.running = answer & 32;

    AppleEvent reply;
    AECreateAppleEvent(FourCC("aevt"), FourCC("ansr"), nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply);
    handler(&event, &reply, refcon);
    Check(!G_scriptaktiv);
    Check(ScriptNesting() == 0);
    std::vector<UInt8> flat;
    Check(pv::ae::FlattenDesc(reply, flat) == noErr);
    // No reply wanted: the handler still runs and puts nothing anywhere.
    AppleEvent none;
    AEInitializeDesc(&none);
    pv::scripting::Recording().calls.clear();
    handler(&event, &none, refcon);
    Check(none.dataHandle == nullptr);
    Check(!G_scriptaktiv);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    pv::scripting::Recording() = pv::scripting::WorkerRecording();
    return 0;
}
