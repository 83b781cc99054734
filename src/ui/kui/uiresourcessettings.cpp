#include "ui/kui/uiresources.h"

#include "core/common/appsettings.h"
#include "platform/systemlanguage.h"

// Kept apart from uiresources.cpp so that users of the layer that never read the settings (tests,
// the gallery) do not link the settings record.
void UiResources::loadConfigured()
{
    load(AppSettings::instance().language(), SystemLanguage::create()->localeName());
    AppSettings::instance().setFontFace(m_fontFace);
}
