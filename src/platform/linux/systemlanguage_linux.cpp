#include "platform/systemlanguage.h"

#include <QLocale>
#include <QString>

namespace {

// The POSIX order of precedence for the language of messages: LC_ALL, LC_MESSAGES, LANG. The values
// "C" and "POSIX" name no language, so the next source is asked.
class LinuxSystemLanguage final : public SystemLanguage
{
public:
    QString localeName() const override
    {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = qEnvironmentVariable(variable);
            // "zh_CN.UTF-8@euro" -> "zh_CN"
            const QString name = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
            if (!name.isEmpty() && name != QLatin1String("C") && name != QLatin1String("POSIX"))
                return name;
        }
        const QLocale system = QLocale::system();
        return system.language() == QLocale::C ? QString() : system.name();
    }
};

} // namespace

std::unique_ptr<SystemLanguage> SystemLanguage::create()
{
    return std::make_unique<LinuxSystemLanguage>();
}
