// Memory Manager stand-in: nonrelocatable blocks (pointers) and relocatable
// blocks (handles) with sizes and lock state. A failed allocation yields nil
// and sets MemError() to memFullErr (-108). Every block is zero-filled when it
// is made, so nothing ever reads stale memory.
#pragma once

#include <string>

#include "platform/MacTypes.h"

// Pointers
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
Ptr NewPtrSys(Size byteCount);
Ptr NewPtrSysClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
// Changes the size without moving the block; fails with memFullErr when the
// block cannot grow where it is.
void SetPtrSize(Ptr p, Size newSize);

// Handles
Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewHandleSys(Size byteCount);
Handle NewEmptyHandle();
Handle TempNewHandle(Size byteCount, OSErr* resultCode);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Grows or shrinks the block; an unlocked block may move. Bytes added at the
// end are zero.
void SetHandleSize(Handle h, Size newSize);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size byteCount);
void HLock(Handle h);
void HUnlock(Handle h);
void HLockHi(Handle h);
void MoveHHi(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 flags);
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, Size size);
OSErr PtrAndHand(const void* ptr1, Handle hand2, Size size);
OSErr HandAndHand(Handle hand1, Handle hand2);
// Number of bytes that can still be allocated (a large figure: the process limit).
Size MaxMem(Size* grow);
Size FreeMem();
Size MaxBlock();

void BlockMove(const void* src, void* dst, Size n);
void BlockMoveData(const void* src, void* dst, Size n);
void BlockZero(void* dst, Size n);

OSErr MemError();

// Handle state bits returned by HGetState.
enum : SInt8 { kHandleIsResourceBit = 5, kHandlePurgeableBit = 6, kHandleLockedBit = 7 };
constexpr SInt8 kHandleLockedMask = SInt8(0x80);
constexpr SInt8 kHandlePurgeableMask = 0x40;
constexpr SInt8 kHandleIsResourceMask = 0x20;

namespace pv::memory {
// Largest single block the allocator grants; requests above it fail with
// memFullErr instead of exhausting the machine. 0 (the default): the limit
// follows the machine, each request of kMachineCheckMinimum bytes or more is
// granted only while CurrentMachineMemory has room for it. AllocationLimit
// gives the limit set, 0 while it follows the machine.
void SetAllocationLimit(Size bytes);
Size AllocationLimit();
constexpr Size kMachineCheckMinimum = Size(32) << 20;

// The limits of the machine and the process that memory requests meet.
enum class MemoryLimit {
    none,
    availableMemory,  // MemAvailable of /proc/meminfo
    addressSpace,     // RLIMIT_AS
    dataSize,         // RLIMIT_DATA
    controlGroup,     // memory.max of the process's control group
    blockLimit,       // SetAllocationLimit
    system,           // the allocation itself failed
    fileData,         // ScopedDataBound: more than the file being read can code
    renderBudget,     // ScopedDataBound: more than a drawing or document page may take
};

// While one lives, requests of kMachineCheckMinimum bytes or more above
// `most` are refused on this thread with the limit `which`: the buffers a
// reader makes are held to what the file it reads can code (fileData), or a
// drawing's page to the memory a rendering may take (renderBudget), before
// they are made. 0 lifts an outer bound for its life; the outer one returns
// after.
class ScopedDataBound {
public:
    explicit ScopedDataBound(Size most, MemoryLimit which = MemoryLimit::fileData);
    ~ScopedDataBound();
    ScopedDataBound(const ScopedDataBound&) = delete;
    ScopedDataBound& operator=(const ScopedDataBound&) = delete;
    // The bound in force on this thread (0: none).
    static Size Current();
    static MemoryLimit CurrentLimit();

private:
    Size outer_;
    MemoryLimit outerLimit_;
};

struct MachineMemory {
    Size bytes = 0;                                  // what may still be had
    MemoryLimit limit = MemoryLimit::availableMemory;  // the limit that leaves least
};
// Read afresh on each call.
MachineMemory CurrentMachineMemory();
// "the address-space limit (RLIMIT_AS, ulimit -v)" and the like.
const char* LimitName(MemoryLimit limit);

// The last request the allocator refused on this thread: its size, what the
// limit left, and which limit it was.
struct Refusal {
    Size requested = 0;
    Size room = 0;
    MemoryLimit limit = MemoryLimit::none;
};
void NoteRefusal(Size requested, Size room, MemoryLimit limit);
// The last refusal of the thread, cleared by taking it.
Refusal TakeRefusal();
// The refusal in words ("576 MB needed; the address-space limit (RLIMIT_AS,
// ulimit -v) leaves 310 MB"); for none, the limit that leaves least now.
std::string RefusalText(const Refusal& refusal);

// Test hook: after `successes` further allocations succeed, every allocation
// fails (on the calling thread) until ClearFailureInjection is called.
void InjectAllocationFailureAfter(int successes);
void ClearFailureInjection();

// Marks a handle as belonging to the Resource Manager (HGetState bit 5).
void SetHandleResourceFlag(Handle h, bool isResource);

// Pointer blocks of at least this size get pages of their own (mapped
// separately, the caller's bytes starting on a page boundary), so that parts
// of them can be given back to the system while the block lives.
constexpr Size kPageBackedPtrMinimum = Size(1) << 20;
// Gives the whole pages inside bytes [offset, offset + length) of a pointer
// block back to the system. Their memory is released at once; the block
// stays valid and those bytes read as zero afterwards. Bytes that share a
// page with bytes outside the range keep their values. Nothing happens for
// blocks below kPageBackedPtrMinimum, for nil, for any pointer that is not
// the start of a live pointer block, or for a range outside the block.
void DiscardPtrRange(Ptr block, Size offset, Size length);
// A pointer block that is filled and given back a part at a time
// (DiscardPtrRange) takes no huge pages from here on: each would be faulted
// in whole and held until its last part is given back. Nothing happens for
// the blocks DiscardPtrRange ignores.
void WithdrawHugePages(Ptr block);
// Moves the whole pages inside bytes [offset, offset + length) of a pointer
// block to the pages from byte `to` on, whose bytes are not in use (a block
// filled front to back hands the memory of its used front to the part still
// to be filled: no page is cleared or faulted in again). The bytes moved
// keep their values at their new place; the range they left reads as zero
// afterwards, as after DiscardPtrRange. `offset` and `to` are multiples of
// the page size and the ranges do not meet. False when nothing was moved
// (the blocks DiscardPtrRange ignores, a range outside the block, or the
// system refused): the caller then discards the range instead.
bool MovePtrPages(Ptr block, Size offset, Size length, Size to);
// The size of a page of memory.
Size MemoryPageSize();
}  // namespace pv::memory
