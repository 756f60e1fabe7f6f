// The action lists of the example action files in examples/: each is built
// as the current action list with the application's own record routines, so
// that the files the tool writes are what the action editor would save.
// Shared by the tool that writes examples/, the command-line tests and the
// batch benchmark.
#pragma once

#include <string>
#include <vector>

#include "records/Aktionen.h"
#include "platform/MacTypes.h"

namespace pv::examples {

// Save codes of the target-format action.
inline constexpr SInt32 kSaveCodeTiff = 3;
inline constexpr SInt32 kSaveCodeJpeg = 11;
inline constexpr SInt32 kSaveCodePng = 26;

// Action kinds used here.
inline constexpr SInt16 kKindScale = 1;
inline constexpr SInt16 kKindRotate = 6;
inline constexpr SInt16 kKindTargetFormat = 52;

// Rotation choices of the rotate action: choice 2 turns a quarter
// counter-clockwise, choice 0 turns the other way (clockwise).
inline constexpr SInt16 kRotateClockwise = 0;

struct ExampleActionFile {
    const char* fileName;     // in examples/
    const char* description;  // its line in examples/README
    enum class List { savePng, scaleHalfJpeg, rotateTiff } list;
};

inline const std::vector<ExampleActionFile>& ExampleActionFiles() {
    static const std::vector<ExampleActionFile> files = {
        {"save-as-png.actions", "saves every image as PNG", ExampleActionFile::List::savePng},
        {"scale-50-save-as-jpeg.actions", "scales every image to 50 % and saves it as JPEG",
         ExampleActionFile::List::scaleHalfJpeg},
        {"rotate-90-save-as-tiff.actions", "turns every image 90 degrees clockwise and saves it as TIFF",
         ExampleActionFile::List::rotateTiff},
    };
    return files;
}

inline bool AppendTargetFormat(SInt32 saveCode) {
    Aktionrec* a = Aktionneu(kKindTargetFormat);
    if (!a) return false;
    a->Ganz[40] = saveCode;
    Aktionanhaengen(a);
    return true;
}

// Makes the example's list the current action list (the old list is freed).
// False when memory ran out.
inline bool BuildExampleList(ExampleActionFile::List list) {
    Aktionenloeschen();
    switch (list) {
        case ExampleActionFile::List::savePng:
            return AppendTargetFormat(kSaveCodePng);
        case ExampleActionFile::List::scaleHalfJpeg: {
            Aktionrec* a = Aktionneu(kKindScale);
            if (!a) return false;
            a->Zahl[5] = 0;  // the sizes are factors
            a->Reell[0] = Realalsfix(0.5);
            a->Reell[1] = Realalsfix(0.5);
            Aktionanhaengen(a);
            return AppendTargetFormat(kSaveCodeJpeg);
        }
        case ExampleActionFile::List::rotateTiff: {
            Aktionrec* a = Aktionneu(kKindRotate);
            if (!a) return false;
            a->Wahl[10] = kRotateClockwise;
            Aktionanhaengen(a);
            return AppendTargetFormat(kSaveCodeTiff);
        }
    }
    return false;
}

}  // namespace pv::examples
