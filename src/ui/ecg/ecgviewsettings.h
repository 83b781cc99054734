#pragma once

#include "render/ecg/leadchoice.h"
#include "render/ecg/paperscale.h"

// How the user left the ECG tab, kept in the configuration file (section ECGVIEW) from one start to
// the next: paper speed and gain, the leads shown, and whether the library is open and how wide.
struct EcgViewSettings
{
    static constexpr int DefaultLibraryWidth = 360;

    double mmPerSecond = PaperScale::StandardSpeed;
    double mmPerMillivolt = PaperScale::StandardGain;
    LeadChoice leads;
    bool libraryOpen = true;
    int libraryWidth = DefaultLibraryWidth;

    // Values that cannot be read keep their defaults.
    static EcgViewSettings load();
    void save() const;
};
