// The event-handler table, dispatch of an event to its handler with the
// reply's error parameters, the current event, and AESend.

#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/appleevents/AEInternal.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/Processes.h"

using namespace pv::ae::detail;

namespace {

// The default null proc is only a placeholder for FindHandler to fill. AEInstallEventHandler
// refuses a null proc, so an entry that was found in the table can be called without a check.
struct EventHandler {
    AEEventHandlerUPP proc = nullptr;
    SRefCon refcon = nullptr;
};

// Guards the table that Handlers() returns. It is not recursive and is never held while a handler
// runs: FindHandler copies the entry out and unlocks first, so a handler may itself install,
// remove or look up handlers.
std::mutex g_handlerMutex;
// The table is a local static, built at the first call, so handlers can be installed while other
// global objects are still being constructed. The function takes no lock: callers must hold
// g_handlerMutex for as long as they use the reference or an iterator from it.
std::map<std::pair<AEEventClass, AEEventID>, EventHandler>& Handlers() {
    static std::map<std::pair<AEEventClass, AEEventID>, EventHandler> table;
    return table;
}

// Tries four keys from the most to the least specific: exact, any ID of the class, the ID in any
// class, then the catch-all. If one handler is installed for (cls, wildcard) and another for
// (wildcard, id), the class-wide one wins. When nothing matches, out keeps its old value.
bool FindHandler(AEEventClass cls, AEEventID id, EventHandler& out) {
    std::lock_guard lock(g_handlerMutex);
    auto& t = Handlers();
    for (const auto& key : {std::pair{cls, id}, std::pair{cls, AEEventID(typeWildCard)},
                            std::pair{AEEventClass(typeWildCard), id},
                            std::pair{AEEventClass(typeWildCard), AEEventID(typeWildCard)}}) {
        auto it = t.find(key);
        if (it != t.end()) {
            out = it->second;
            return true;
        }
    }
    return false;
}

// The event being handled on this thread.
thread_local const AppleEvent* t_currentEvent = nullptr;

// Makes an event current for one handler call and puts the previous one back afterwards. A handler
// that sends an event to its own process causes a nested Dispatch on the same thread, and the
// outer event must be current again when that returns. Only the pointer is kept, so the event has
// to outlive the scope.
struct CurrentEventScope {
    const AppleEvent* saved;
    explicit CurrentEventScope(const AppleEvent* e) : saved(t_currentEvent) { t_currentEvent = e; }
    ~CurrentEventScope() { t_currentEvent = saved; }
};

// Where an address sends to.
struct Destination {
    // When this is true the socket stays empty and must not be used; AESend tests it first.
    bool self = false;
    std::string socket;  // another process
};

// Turns the event's address attribute into a Destination. The attribute is fetched as
// typeWildCard, so it keeps whatever type the sender gave it, and that type selects how the bytes
// are read. Each type accepts exactly one size. An empty socket path from a lookup means that no
// such process can be reached and becomes procNotFound.
OSErr Resolve(const AppleEvent* event, Destination& dest) {
    AEDesc addr;
    if (AEGetAttributeDesc(event, keyAddressAttr, typeWildCard, &addr) != noErr) return errAEUnknownAddressType;
    std::vector<UInt8> data(std::size_t(AEGetDescDataSize(&addr)));
    AEGetDescData(&addr, data.data(), Size(data.size()));
    const DescType type = addr.descriptorType;
    // The type and the bytes have been copied out by now, so the early returns below have nothing
    // left to release.
    AEDisposeDesc(&addr);
    const pid_t self = ::getpid();
    switch (type) {
    case typeProcessSerialNumber: {
        if (data.size() != sizeof(ProcessSerialNumber)) return errAEUnknownAddressType;
        ProcessSerialNumber psn;
        std::memcpy(&psn, data.data(), sizeof psn);
        const pid_t pid = pv::ae::ProcessIdOf(psn);
        if (pid == self) {
            dest.self = true;
            return noErr;
        }
        if (pid <= 0) return procNotFound;
        dest.socket = pv::ae::detail::SocketOfProcess(pid);
        return dest.socket.empty() ? OSErr(procNotFound) : OSErr(noErr);
    }
    case typeKernelProcessID: {
        if (data.size() != sizeof(SInt32)) return errAEUnknownAddressType;
        SInt32 pid;
        std::memcpy(&pid, data.data(), sizeof pid);
        if (pid == self) {
            dest.self = true;
            return noErr;
        }
        dest.socket = pid > 0 ? pv::ae::detail::SocketOfProcess(pid) : std::string();
        return dest.socket.empty() ? OSErr(procNotFound) : OSErr(noErr);
    }
    case typeApplSignature: {
        if (data.size() != sizeof(OSType)) return errAEUnknownAddressType;
        OSType sig;
        std::memcpy(&sig, data.data(), sizeof sig);
        // The signature stands for this process only while ServerRunning() is true. Otherwise even
        // a matching signature goes on to the socket lookup.
        if (pv::ae::ServerRunning() && sig == pv::ae::ProcessSignature()) {
            dest.self = true;
            return noErr;
        }
        dest.socket = pv::ae::SocketPath(sig);
        return dest.socket.empty() ? OSErr(procNotFound) : OSErr(noErr);
    }
    default:
        return errAEUnknownAddressType;
    }
}

// Queues an answer as a high-level event, so it arrives later through the event loop and not
// inside AESend. It never leaves this process, so it is flattened without the transport form. The
// envelope has token 0 and kAENoReply because nobody waits for a reply to an answer. The reply is
// only read; the caller still has to dispose of it.
OSErr PostReply(const AppleEvent& reply) {
    std::vector<UInt8> flat;
    const OSErr err = pv::ae::FlattenDesc(reply, flat);
    if (err != noErr) return err;
    pv::ui::PostHighLevelEvent(kCoreEventClass, kAEAnswer, MakeEnvelope(0, kAENoReply, flat));
    return noErr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The handler table

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean) {
    if (!handler) return paramErr;
    std::lock_guard lock(g_handlerMutex);
    // A second install for the same class and ID replaces the first without an error. The unnamed
    // Boolean is ignored, here and in the two functions below: there is a single table.
    Handlers()[{theAEEventClass, theAEEventID}] = EventHandler{handler, handlerRefcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, Boolean) {
    std::lock_guard lock(g_handlerMutex);
    auto& t = Handlers();
    auto it = t.find({theAEEventClass, theAEEventID});
    // A null handler removes whatever is installed, while a non-null one must match the installed
    // proc. Wildcards are plain keys here: removing (cls, typeWildCard) erases that one entry and
    // leaves the exact entries of the class alone.
    if (it == t.end() || (handler && it->second.proc != handler)) return errAEHandlerNotFound;
    t.erase(it);
    return noErr;
}

OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean) {
    std::lock_guard lock(g_handlerMutex);
    auto& t = Handlers();
    // Looks for the exact key only, without the wildcard fallback of FindHandler. An event can
    // therefore have a handler at dispatch although this returns errAEHandlerNotFound.
    auto it = t.find({theAEEventClass, theAEEventID});
    if (it == t.end()) return errAEHandlerNotFound;
    // Either output may be null when the caller does not want it.
    if (handler) *handler = it->second.proc;
    if (handlerRefcon) *handlerRefcon = it->second.refcon;
    return noErr;
}

// ---------------------------------------------------------------------------
// Dispatch

namespace pv::ae::detail {

// Creates the empty answer that a handler fills in. It carries the return and transaction IDs of
// the event so that the sender can match it to the request. A missing attribute is no error: its
// ID stays 0.
OSErr MakeReply(const AppleEvent& event, AppleEvent* reply) {
    AEReturnID rid = 0;
    AETransactionID tid = 0;
    AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &rid, sizeof rid, nullptr);
    AEGetAttributePtr(&event, keyTransactionIDAttr, typeSInt32, nullptr, &tid, sizeof tid, nullptr);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, rid, tid, reply);
}

// Runs the handler for an event and returns its status, or errAEEventNotHandled when there is
// none. The reply may be null if the sender wants no answer; otherwise a failure is also recorded
// in it.
OSErr Dispatch(const AppleEvent& event, AppleEvent* reply) {
    AEEventClass cls = 0;
    AEEventID id = 0;
    if (AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr) != noErr ||
        AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr) != noErr)
        return errAENotAppleEvent;
    EventHandler handler;
    OSErr status = errAEEventNotHandled;
    if (FindHandler(cls, id, handler)) {
        AppleEvent noReply;
        CurrentEventScope scope(&event);
        // A handler never gets a null reply pointer. If nobody wants the answer it writes to a
        // null descriptor, which is disposed of right after the call.
        status = handler.proc(&event, reply ? reply : &noReply, handler.refcon);
        if (!reply) AEDisposeDesc(&noReply);
    }
    // Error parameters are added only to a reply that is a real event, and only where the handler
    // left none. If a handler sets its own error string and returns fnfErr (-43), the reply gains
    // -43 as its error number and keeps the handler's text.
    if (status != noErr && reply && reply->dataHandle && reply->dataHandle->kind == Kind::Event) {
        Size size = 0;
        if (AESizeOfParam(reply, keyErrorNumber, nullptr, &size) != noErr) {
            const SInt32 n = status;
            AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &n, sizeof n);
        }
        if (AESizeOfParam(reply, keyErrorString, nullptr, &size) != noErr) {
            const std::string text = pv::ae::ErrorText(status);
            AEPutParamPtr(reply, keyErrorString, typeChar, text.data(), Size(text.size()));
        }
    }
    return status;
}

}  // namespace pv::ae::detail

// Gives the caller a copy that it must dispose of. When no event is being handled on this thread,
// the result is a null descriptor with noErr, so callers have to look at the descriptor as well as
// the status.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent) {
    if (!theAppleEvent) return paramErr;
    *theAppleEvent = AEDesc{};
    if (!t_currentEvent) return noErr;
    return AEDuplicateDesc(t_currentEvent, theAppleEvent);
}

// Keeps the pointer, not a copy, so the caller's descriptor must stay alive while it is current.
// Null or a typeNull descriptor clears the current event. A change made inside a handler lasts
// until that handler returns, when CurrentEventScope restores the earlier event.
OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent) {
    if (theAppleEvent && theAppleEvent->descriptorType != typeNull &&
        (!theAppleEvent->dataHandle || theAppleEvent->dataHandle->kind != Kind::Event))
        return errAENotAppleEvent;
    t_currentEvent = theAppleEvent && theAppleEvent->descriptorType != typeNull ? theAppleEvent : nullptr;
    return noErr;
}

OSErr AEResetTimer(const AppleEvent* reply) { return reply ? noErr : OSErr(paramErr); }

OSErr AEInteractWithUser(SInt32, void*, AEIdleUPP) { return noErr; }

// ---------------------------------------------------------------------------
// Sending

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority, SInt32 timeOutInTicks,
             AEIdleUPP, AEFilterUPP) {
    // Cleared before any check, so that every error return leaves the caller a null descriptor.
    if (reply) *reply = AEDesc{};
    if (!theAppleEvent || !theAppleEvent->dataHandle || theAppleEvent->dataHandle->kind != Kind::Event)
        return errAENotAppleEvent;
    const AESendMode replyMode = sendMode & kAEReplyModeMask;
    // The reply mode must be named explicitly; other send flags alone are not enough.
    if (replyMode == 0) return errAEUnknownSendMode;
    Destination dest;
    OSErr err = Resolve(theAppleEvent, dest);
    if (err != noErr) return err;

    if (dest.self) {
        // Sent to ourselves: the handler runs now, on a copy of the event.
        AppleEvent copy;
        // The copy is needed because the source attribute is stamped on it below, and the caller's
        // event is const.
        err = AEDuplicateDesc(theAppleEvent, &copy);
        if (err != noErr) return err;
        const SInt16 source = kAESameProcess;
        AEPutAttributePtr(&copy, keyEventSourceAttr, typeSInt16, &source, sizeof source);
        AppleEvent answer;
        const bool wantsReply = replyMode != kAENoReply;
        if (wantsReply) err = MakeReply(copy, &answer);
        // If the reply could not be created, the handler does not run and the error is returned
        // once the copy is released.
        const OSErr status = err == noErr ? Dispatch(copy, wantsReply ? &answer : nullptr) : err;
        AEDisposeDesc(&copy);
        if (err != noErr) return err;
        if (replyMode == kAEWaitReply && reply)
            *reply = answer;
        else if (replyMode == kAEQueueReply)
            err = PostReply(answer);
        // In wait mode the caller has taken over the answer by plain assignment, so disposing of
        // it here would leave a dangling handle. In the other modes it is still ours.
        if (!(replyMode == kAEWaitReply && reply)) AEDisposeDesc(&answer);
        if (err != noErr) return err;
        // Apart from errAEEventNotHandled, a handler's failure is not the result of AESend. If a
        // handler returns fnfErr to a waiting sender, AESend returns noErr and the reply holds -43
        // in keyErrorNumber.
        return status == errAEEventNotHandled ? status : OSErr(noErr);
    }

    std::vector<UInt8> flat, flatReply;
    // The transport form sends FSSpecs and FSRefs as paths, which the other process can turn into
    // its own file objects.
    err = pv::ae::FlattenDesc(*theAppleEvent, flat, true);
    if (err != noErr) return err;
    const OSErr status = pv::ae::detail::SendThroughSocket(dest.socket, flat, sendMode, timeOutInTicks, flatReply);
    // A failure without reply bytes is a failure of the sending itself. If reply bytes did arrive,
    // they are handled first, because they carry the details of the error.
    if (status != noErr && status != errAEEventNotHandled && flatReply.empty()) return status;
    if (replyMode != kAENoReply && !flatReply.empty()) {
        AppleEvent answer;
        if (pv::ae::UnflattenDesc(flatReply, &answer) != noErr || !answer.dataHandle ||
            answer.dataHandle->kind != Kind::Event) {
            AEDisposeDesc(&answer);
            return errAEReplyNotValid;
        }
        if (replyMode == kAEWaitReply && reply) {
            *reply = answer;
        } else {
            // Reached in queue mode, or in wait mode without a place for the reply. In the second
            // case the answer is simply dropped.
            if (replyMode == kAEQueueReply) err = PostReply(answer);
            AEDisposeDesc(&answer);
            if (err != noErr) return err;
        }
    }
    return status == errAEEventNotHandled ? status : OSErr(noErr);
}

// ---------------------------------------------------------------------------

namespace pv::ae {

std::string ErrorText(OSErr status) {
    switch (status) {
    case errAECoercionFail: return "The data could not be converted to the type needed.";
    case errAEDescNotFound: return "A required item of the event is missing.";
    case errAECorruptData: return "The event's data is damaged.";
    case errAEWrongDataType: return "The event's data has the wrong type.";
    case errAEEventNotHandled: return "The application does not handle this event.";
    case errAEParamMissed: return "The event has a parameter the application does not understand.";
    case errAETimeout: return "The application did not answer in time.";
    case errAENoUserInteraction: return "The application may not interact with the user now.";
    case userCanceledErr: return "The user cancelled.";
    case fnfErr: return "The file could not be found.";
    case memFullErr: return "There is not enough memory.";
    // Any other status is shown by its number: -50 gives "The event failed (error -50).".
    default: return "The event failed (error " + std::to_string(status) + ").";
    }
}

void ResetHandlers() {
    {
        // The inner block releases the lock before the coercion handlers are reset, so the two
        // resets do not nest.
        std::lock_guard lock(g_handlerMutex);
        Handlers().clear();
    }
    detail::ResetCoercionHandlers();
}

}  // namespace pv::ae
