#include "shell/HandOff.h"

#include <cstdio>
#include <unistd.h>

#include "foundation/FSRefLibrary.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"

namespace pv::shell {

bool HandToRunningInstance(int argc, const char* const* argv) {
    if (argc < 2 || !argv) return false;
    ProcessSerialNumber psn{};
    if (pv::ae::FindApplication(pv::ae::kPixvaneSignature, &psn) != noErr) return false;
    AEDescList list;
    if (AECreateList(nullptr, 0, false, &list) != noErr) return false;
    SInt32 count = 0;
    for (int i = 1; i < argc && argv[i]; ++i) {
        FSSpec spec;
        Boolean folder = false;
        if (PrvPathToSpec(argv[i], &spec, &folder) != noErr) {
            std::fprintf(stderr, "[PV] %s: no such file or folder\n", argv[i]);
            continue;
        }
        if (AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec) == noErr) ++count;
    }
    bool sent = false;
    if (count > 0) {
        const OSType signature = pv::ae::kPixvaneSignature;
        AEAddressDesc target;
        AppleEvent event;
        AppleEvent reply;
        if (AECreateDesc(typeApplSignature, &signature, sizeof signature, &target) == noErr) {
            if (AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID,
                                   kAnyTransactionID, &event) == noErr) {
                if (AEPutParamDesc(&event, keyDirectObject, &list) == noErr)
                    sent = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                                  nullptr) == noErr;
                AEDisposeDesc(&event);
                AEDisposeDesc(&reply);
            }
            AEDisposeDesc(&target);
        }
    }
    AEDisposeDesc(&list);
    if (sent) std::fprintf(stderr, "[PV] the files went to the running Pixvane\n");
    return sent;
}

}  // namespace pv::shell
