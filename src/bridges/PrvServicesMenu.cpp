#include "bridges/PrvServicesMenu.h"

#include "bridges/PrvMemory.h"
#include "foundation/UpperServices.h"
#include "platform/ui/Scrap.h"

namespace {

// Reads the flavour into a new block of its size and hands it on.
OSStatus Einfuegen(ScrapRef scrap, ScrapFlavorType typ, Size groesse, Bildrec* bild,
                   void (*einfuegen)(Bildrec*, Ptr*)) {
    Ptr block = PrvNewPtrClear(SInt32(groesse));
    if (!block) return noErr;
    Size n = groesse;
    OSStatus status = GetScrapFlavorData(scrap, typ, &n, block);
    if (status == noErr && n == groesse && einfuegen) einfuegen(bild, &block);
    PrvDisposePtr(&block);
    return status;
}

}  // namespace

OSStatus PrvServiceEventHandler(EventHandlerCallRef, EventRef event, void* daten) {
    auto* bild = static_cast<Bildrec*>(daten);
    switch (GetEventKind(event)) {
        case kPrvEventServiceGetTypes: {
            PrvServiceTypeList* kopieren = nullptr;
            PrvServiceTypeList* einsetzen = nullptr;
            GetEventParameter(event, kPrvServiceCopyTypes, kPrvTypeTypeList, nullptr, sizeof kopieren, nullptr,
                              &kopieren);
            GetEventParameter(event, kPrvServicePasteTypes, kPrvTypeTypeList, nullptr, sizeof einsetzen, nullptr,
                              &einsetzen);
            for (PrvServiceTypeList* liste : {kopieren, einsetzen})
                if (liste) liste->insert(liste->end(), {"PICT", "TIFF"});
            return noErr;
        }
        case kPrvEventServicePaste: {
            ScrapRef scrap = nullptr;
            OSStatus status = GetEventParameter(event, kPrvServiceScrap, kPrvTypeScrapRef, nullptr, sizeof scrap,
                                                nullptr, &scrap);
            if (status != noErr) return status;
            const pv::services::ShellServices& shell = pv::services::Shell();
            // The window's picture paste takes no pixels: a scrap with TIFF
            // data beside its picture is pasted from the TIFF data.
            Size groesse = 0;
            const OSStatus tiff = GetScrapFlavorSize(scrap, FourCC("TIFF"), &groesse);
            if (tiff == noErr && groesse > 0) return Einfuegen(scrap, FourCC("TIFF"), groesse, bild, shell.PasPasteTIFF);
            if (GetScrapFlavorSize(scrap, FourCC("PICT"), &groesse) == noErr && groesse > 0)
                return Einfuegen(scrap, FourCC("PICT"), groesse, bild, shell.PasPastePICT);
            return tiff;
        }
        default: return noErr;
    }
}

OSStatus PrvInstallServiceHandler(WindowRef window, EventHandlerUPP handler, Bildrec* bild) {
    if (!window) return paramErr;
    static const EventTypeSpec arten[] = {{kPrvEventClassService, kPrvEventServiceCopy},
                                          {kPrvEventClassService, kPrvEventServicePaste},
                                          {kPrvEventClassService, kPrvEventServiceGetTypes}};
    return InstallEventHandler(GetWindowEventTarget(window), handler ? handler : PrvServiceEventHandler, 3, arten,
                               bild, nullptr);
}
