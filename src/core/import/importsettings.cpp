/*
 * Copies the import's configuration from the application settings and program paths into a plain
 * value; any AutoHeBin text other than exactly "1" leaves merging off.
 */
#include "core/import/importsettings.h"

#include "core/common/appsettings.h"
#include "core/common/programpaths.h"

ImportSettings ImportSettings::fromAppSettings()
{
    const AppSettings& settings = AppSettings::instance();
    ImportSettings values;
    values.dataRoot = settings.dataRoot();
    values.programDir = ProgramPaths::instance().programDir();
    values.autoMerge = settings.autoHeBin() == QLatin1String("1");
    values.autoUploadMinutes = settings.autoUploadMinutes();
    return values;
}
