#pragma once

#include <QString>

// The configuration values an import uses, taken when the import is checked or started.
struct ImportSettings
{
    QString dataRoot; // DEFAULT/DataRoot; the program folder stands in when unusable
    QString programDir;
    bool autoMerge = false;     // AutoHeBin "1": merge the segments of one acquisition
    int autoUploadMinutes = 60; // recordings longer than this are uploaded after the import

    // From AppSettings and ProgramPaths.
    static ImportSettings fromAppSettings();
};
