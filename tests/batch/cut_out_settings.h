// Test support for the cut-out pictures: keeps the settings that live
// outside the main settings record (the name additions in the long strings
// 116 to 120, the two background aliases, which it clears) and puts them back.
#pragma once

#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/SettingsRecords.h"

namespace pvtest {

class FreistellereinstellungenSicher {
public:
    FreistellereinstellungenSicher() {
        for (int i = 0; i < 5; ++i) zusaetze_[i] = G_prefstrptr->str[116 + i];
        quer_ = G_folderptr->Backgroundlandscape;
        hoch_ = G_folderptr->Backgroundportrait;
        G_folderptr->Backgroundlandscape = nullptr;
        G_folderptr->Backgroundportrait = nullptr;
    }
    ~FreistellereinstellungenSicher() {
        for (Handle a : {G_folderptr->Backgroundlandscape, G_folderptr->Backgroundportrait})
            if (a) DisposeHandle(a);
        G_folderptr->Backgroundlandscape = quer_;
        G_folderptr->Backgroundportrait = hoch_;
        for (int i = 0; i < 5; ++i) G_prefstrptr->str[116 + i] = zusaetze_[i];
    }
    FreistellereinstellungenSicher(const FreistellereinstellungenSicher&) = delete;
    FreistellereinstellungenSicher& operator=(const FreistellereinstellungenSicher&) = delete;

private:
    Str255 zusaetze_[5];
    Handle quer_ = nullptr, hoch_ = nullptr;
};

}  // namespace pvtest
