// Memory descriptors of the stand-in: a descriptor names a range of one
// buffer; partial descriptors name a part of another descriptor's range.
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/ledger.h"
#include "platform/wdm/wdmint.h"

namespace {

// Descriptors are created zeroed, stamped with a magic value and entered in g_live, and IoFreeMdl
// frees only pointers it finds there. The memory they describe is neither copied nor owned, and
// its mapped address is simply its start address. IoAllocateMdl can be made to fail through
// KvWdmAllocationFails, while KvMdlCreate skips that test.
std::mutex g_lock;
std::set<PMDL> g_live;

long LiveMdls(char*, size_t)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return (long)g_live.size();
}

void ResetMdls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.clear();
}

KvLedgerAutoRegister g_register("wdm descriptors", LiveMdls, ResetMdls);

}  // namespace

PMDL IoAllocateMdl(PVOID va, ULONG length, BOOLEAN secondary, BOOLEAN, PIRP irp)
{
    if (KvWdmAllocationFails(sizeof(MDL), FALSE)) return nullptr;
    PMDL mdl = (PMDL)std::calloc(1, sizeof(MDL));
    mdl->Magic = KV_MAGIC_MDL;
    mdl->StartVa = va;
    mdl->MappedSystemVa = va;
    mdl->ByteCount = length;
    // Keeps the original size, as IoBuildPartialMdl may later lower ByteCount.
    mdl->Capacity = length;
    if (irp) {
        // A primary descriptor replaces the head of the request's chain; a secondary one is
        // appended at its end, or becomes the head if the chain is empty.
        if (!secondary) {
            irp->MdlAddress = mdl;
        } else {
            PMDL last = irp->MdlAddress;
            while (last && last->Next) last = last->Next;
            if (last)
                last->Next = mdl;
            else
                irp->MdlAddress = mdl;
        }
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.insert(mdl);
    return mdl;
}

VOID IoFreeMdl(PMDL mdl)
{
    BOOLEAN known;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Erasing under the lock decides who frees, so a second free is reported without touching
        // the memory. Only this descriptor goes; others linked through Next need their own call.
        known = mdl && g_live.erase(mdl) == 1;
    }
    if (!known) {
        KvWdmViolation("IoFreeMdl of %p, which is not a live descriptor", (void*)mdl);
        return;
    }
    mdl->Magic = 0;
    std::free(mdl);
}

// Makes target describe [va, va + length) inside source's range.
VOID IoBuildPartialMdl(PMDL source, PMDL target, PVOID va, ULONG length)
{
    if (!source || !target || source->Magic != KV_MAGIC_MDL || target->Magic != KV_MAGIC_MDL) {
        KvWdmViolation("IoBuildPartialMdl with a descriptor that is not live");
        return;
    }
    UCHAR* base = (UCHAR*)source->StartVa;
    UCHAR* p = (UCHAR*)va;
    // Zero means the rest of the source: with 100 bytes and va 30 past the start, 70.
    if (length == 0) length = source->ByteCount - (ULONG)(p - base);
    if (p < base || p + length > base + source->ByteCount) {
        KvWdmViolation("IoBuildPartialMdl range outside the source descriptor");
        return;
    }
    // Tested against Capacity, so a descriptor narrowed to 512 bytes earlier can be reused for up
    // to its full size.
    if (length > target->Capacity) {
        KvWdmViolation("IoBuildPartialMdl of %u bytes into a descriptor made for %u", length, target->Capacity);
        return;
    }
    target->StartVa = va;
    target->MappedSystemVa = va;
    target->ByteCount = length;
}

PVOID MmGetSystemAddressForMdlSafe(PMDL mdl, ULONG)
{
    if (!mdl || mdl->Magic != KV_MAGIC_MDL) {
        KvWdmViolation("MmGetSystemAddressForMdlSafe with a descriptor that is not live");
        return nullptr;
    }
    return mdl->MappedSystemVa;
}

PMDL KvMdlCreate(PVOID va, ULONG length)
{
    PMDL mdl = (PMDL)std::calloc(1, sizeof(MDL));
    mdl->Magic = KV_MAGIC_MDL;
    mdl->StartVa = va;
    mdl->MappedSystemVa = va;
    mdl->ByteCount = length;
    mdl->Capacity = length;
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.insert(mdl);
    return mdl;
}
