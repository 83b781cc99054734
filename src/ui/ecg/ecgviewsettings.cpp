#include "ecgviewsettings.h"

#include "core/common/appsettings.h"
#include "core/common/programpaths.h"

namespace {

const QString Section = QStringLiteral("ECGVIEW");
const QString SpeedKey = QStringLiteral("Speed");
const QString GainKey = QStringLiteral("Gain");
const QString LeadsKey = QStringLiteral("Leads");
const QString LibraryKey = QStringLiteral("Library");
const QString LibraryWidthKey = QStringLiteral("LibraryWidth");
// A library narrower than this cannot show a row; wider than this leaves no room for the trace.
constexpr int MinLibraryWidth = 120;
constexpr int MaxLibraryWidth = 2000;

// A page built without a program folder (a page on its own, as the gallery shows it) keeps its
// settings to itself rather than in a file of the working folder.
bool hasSettingsFile()
{
    return !ProgramPaths::instance().configFile().isEmpty() || !ProgramPaths::instance().configDir().isEmpty();
}

} // namespace

EcgViewSettings EcgViewSettings::load()
{
    EcgViewSettings settings;
    if (!hasSettingsFile()) {
        return settings;
    }
    const auto number = [](const QString& key) {
        bool ok = false;
        const double value = AppSettings::ReadValue(Section, key).toDouble(&ok);
        return ok ? value : 0.0;
    };
    settings.mmPerSecond = PaperScale::nearestSpeed(number(SpeedKey));
    settings.mmPerMillivolt = PaperScale::nearestGain(number(GainKey));
    settings.leads = LeadChoice::fromKey(AppSettings::ReadValue(Section, LeadsKey));
    settings.libraryOpen = AppSettings::ReadValue(Section, LibraryKey) != QLatin1String("0");
    const int width = static_cast<int>(number(LibraryWidthKey));
    if (width >= MinLibraryWidth && width <= MaxLibraryWidth) {
        settings.libraryWidth = width;
    }
    return settings;
}

void EcgViewSettings::save() const
{
    if (!hasSettingsFile()) {
        return;
    }
    AppSettings::WriteValue(Section, SpeedKey, QString::number(mmPerSecond));
    AppSettings::WriteValue(Section, GainKey, QString::number(mmPerMillivolt));
    AppSettings::WriteValue(Section, LeadsKey, leads.key());
    AppSettings::WriteValue(Section, LibraryKey, libraryOpen ? QStringLiteral("1") : QStringLiteral("0"));
    AppSettings::WriteValue(Section, LibraryWidthKey, QString::number(libraryWidth));
}
