// Process Manager stand-in: process serial numbers, the current and front
// process, process information and launching an application.
//
// A process of this system is {0, its process id}; kCurrentProcess names the
// calling process. There is one window server inside the application, so the
// application is its own front process. Other processes are known when they
// serve an Apple-event socket (AESocket.h).
#pragma once

#include <sys/types.h>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct ProcessSerialNumber {
    UInt32 highLongOfPSN = 0;
    UInt32 lowLongOfPSN = 0;
};
using ProcessSerialNumberPtr = ProcessSerialNumber*;

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

using LaunchFlags = UInt16;
enum : LaunchFlags {
    launchContinue = 0x4000,
    launchNoFileFlags = 0x0800,
    launchUseMinimum = 0x0400,
    launchDontSwitch = 0x0200,
    launchAllow24Bit = 0x0100,
    launchInhibitDaemon = 0x0080,
};
constexpr UInt16 extendedBlock = 0x4C43;  // 'LC'
constexpr UInt32 extendedBlockLen = 32;

// The parameters handed to a launched application: the bytes of an Apple
// event coerced to 'appa' (AppleEvents.h), delivered to the application as
// its first event once it serves its socket.
struct AppParameters;
using AppParametersPtr = AppParameters*;

struct LaunchParamBlockRec {
    UInt32 reserved1 = 0;
    UInt16 reserved2 = 0;
    UInt16 launchBlockID = extendedBlock;
    UInt32 launchEPBLength = extendedBlockLen;
    UInt16 launchFileFlags = 0;
    LaunchFlags launchControlFlags = 0;
    FSSpec* launchAppSpec = nullptr;
    ProcessSerialNumber launchProcessSN;
    UInt32 launchPreferredSize = 0;
    UInt32 launchMinimumSize = 0;
    UInt32 launchAvailableSize = 0;
    AppParametersPtr launchAppParameters = nullptr;
};
using LaunchPBPtr = LaunchParamBlockRec*;

struct ProcessInfoRec {
    UInt32 processInfoLength = sizeof(ProcessInfoRec);
    StringPtr processName = nullptr;  // room for 32 bytes (Str31), or nil
    ProcessSerialNumber processNumber;
    UInt32 processType = 0;
    OSType processSignature = 0;
    UInt32 processMode = 0;
    Ptr processLocation = nullptr;
    UInt32 processSize = 0;
    UInt32 processFreeMem = 0;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate = 0;
    UInt32 processActiveTime = 0;
    FSSpec* processAppSpec = nullptr;  // or nil
};
using ProcessInfoRecPtr = ProcessInfoRec*;

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
OSErr GetFrontProcess(ProcessSerialNumber* psn);
// The next process after psn ({0, kNoProcess} starts the walk): this one
// first, then the others serving a socket; procNotFound after the last.
OSErr GetNextProcess(ProcessSerialNumber* psn);
OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2, Boolean* result);
// Name (the executable's name, cut to 31 bytes), type 'APPL', signature, and
// the executable's FSSpec. procNotFound for a process that does
// not run.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
// The application is its own front process: nothing to do.
OSErr SetFrontProcess(const ProcessSerialNumber* psn);
// Starts the executable that launchAppSpec names (posix_spawn with the path
// as the only argument, no shell); launchProcessSN gets its number. fnfErr
// when it does not exist, permErr when it is no executable file. With
// launchAppParameters, the event in them is sent to the new process once it
// serves its socket (waiting at most 60 + 120 + 240 ticks).
// The new process is marked as started to serve an event (see
// pv::ae::LaunchedForEvent) when launchAppParameters carry one.
OSErr LaunchApplication(LaunchPBPtr launchParams);

namespace pv::ae {
// The environment variable ("1") that marks a program started to serve an
// event: by LaunchApplication with an event, or by FindOrLaunchApplication.
inline constexpr const char* kLaunchedForEventVariable = "PV_LAUNCHED_FOR_EVENT";
// Whether this process was started to serve an event rather than by a
// person. Read once, at the first call (main makes it early), which also
// takes the mark out of the environment: the programs this one starts do
// not inherit it.
bool LaunchedForEvent();
namespace detail {
// LaunchApplication, marking the new process as started for an event when
// `forEvent` is set.
OSErr Launch(LaunchPBPtr launchParams, bool forEvent);
}  // namespace detail
// The serial number of a process id.
inline ProcessSerialNumber ProcessNumberOf(pid_t pid) { return ProcessSerialNumber{0, UInt32(pid)}; }
// The process id of a serial number (kCurrentProcess: this process); 0 for none.
pid_t ProcessIdOf(const ProcessSerialNumber& psn);
}  // namespace pv::ae
