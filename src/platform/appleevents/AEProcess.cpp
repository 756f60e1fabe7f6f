// AEProcessAppleEvent: the high-level event the queue delivered last carries
// the flattened event in an envelope (AEInternal.h); an event posted without
// one (a bare class and id) is dispatched as an event without parameters.

#include "platform/appleevents/AEProcess.h"

#include "platform/appleevents/AEInternal.h"
#include "platform/appleevents/AESocket.h"

using namespace pv::ae::detail;

namespace {

AEEventID EventIDOf(const EventRecord& e) {
    return AEEventID(UInt16(e.where.v)) << 16 | AEEventID(UInt16(e.where.h));
}

bool SameClassAndID(const AppleEvent& event, AEEventClass cls, AEEventID id) {
    AEEventClass c = 0;
    AEEventID i = 0;
    return AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &c, 4, nullptr) == noErr &&
           AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &i, 4, nullptr) == noErr && c == cls &&
           i == id;
}

}  // namespace

OSErr AEProcessAppleEvent(const EventRecord* theEventRecord) {
    if (!theEventRecord || theEventRecord->what != kHighLevelEvent) return errAENotAppleEvent;
    pv::ui::NoteHighLevelEventServed();
    const AEEventClass cls = AEEventClass(theEventRecord->message);
    const AEEventID id = EventIDOf(*theEventRecord);

    UInt32 token = 0;
    AESendMode mode = kAENoReply;
    std::span<const UInt8> flat;
    AppleEvent event;
    // The payload belongs to this record only when it names the same event.
    if (ReadEnvelope(pv::ui::LastHighLevelEventData(), token, mode, flat) &&
        pv::ae::UnflattenDesc(flat, &event) == noErr &&
        !(event.dataHandle && event.dataHandle->kind == Kind::Event && SameClassAndID(event, cls, id))) {
        AEDisposeDesc(&event);
        token = 0;
        mode = kAENoReply;
    }
    if (!event.dataHandle) {
        token = 0;
        mode = kAENoReply;
        const OSErr err = AECreateAppleEvent(cls, id, nullptr, 0, kAnyTransactionID, &event);
        if (err != noErr) return err;
    }
    const AESendMode replyMode = mode & kAEReplyModeMask;
    const bool wantsReply = token != 0 && (replyMode == kAEWaitReply || replyMode == kAEQueueReply);
    AppleEvent reply;
    if (wantsReply && MakeReply(event, &reply) != noErr) reply = AEDesc{};
    const OSErr status = Dispatch(event, wantsReply && reply.dataHandle ? &reply : nullptr);
    if (token != 0) {
        std::vector<UInt8> flatReply;
        if (reply.dataHandle && pv::ae::FlattenDesc(reply, flatReply, true) != noErr) flatReply.clear();
        pv::ae::detail::CompleteRemote(token, status, std::move(flatReply));
    }
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return status;
}
