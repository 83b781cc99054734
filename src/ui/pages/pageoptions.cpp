#include "ui/pages/pageoptions.h"

#include "core/common/appsettings.h"
#include "core/common/lenientint.h"
#include "ui/ctrl/intedit.h"
#include "ui/kui/layoutview.h"
#include "ui/pages/listpageparts.h"

namespace {

constexpr int kLayout = 110;

const QString kSectionDefault = QStringLiteral("DEFAULT");
const QString kSectionServer = QStringLiteral("SERVER");
// Written when the minutes field holds no positive number: the threshold the upload falls back to.
const QString kDefaultMinutes = QStringLiteral("60");
constexpr int kMinutesWarning = 4152;

// The stored threshold as the field shows it: as written when the field could hold it, otherwise the
// value in effect (a number out of range, or text that is no number).
QString minutesShown(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    const QString effective = QString::number(AppSettings::autoUploadMinutesOf(stored));
    return stored == effective ? stored : effective;
}

// The LANGUAGE value of each language item; "0" also stands for any value the file holds besides these.
struct LanguageItem
{
    int item;
    QLatin1String setting;
};
constexpr LanguageItem kLanguages[] = {
    {CPageOptions::SimplifiedChinese, QLatin1String("0")},
    {CPageOptions::English, QLatin1String("1")},
    {CPageOptions::TraditionalChinese, QLatin1String("2")},
};

int languageItemOf(const QString& setting)
{
    for (const LanguageItem& language : kLanguages) {
        if (setting == language.setting)
            return language.item;
    }
    return CPageOptions::SimplifiedChinese;
}

QString settingOf(int item)
{
    for (const LanguageItem& language : kLanguages) {
        if (item == language.item)
            return language.setting;
    }
    return QStringLiteral("0");
}

// The switches and the SERVER keys they are written to.
struct Switch
{
    int item;
    const char* key;
    QString (AppSettings::*stored)() const;
};
constexpr Switch kSwitches[] = {
    {CPageOptions::HealthGuidance, "ShowJianKangZhiDao", &AppSettings::showJianKangZhiDao},
    {CPageOptions::ReportEndTime, "ReportShowEndTime", &AppSettings::reportShowEndTime},
    {CPageOptions::PhysicianSignature, "ShowYiShengQianMing", &AppSettings::showYiShengQianMing},
    {CPageOptions::MergeSegments, "AutoHeBin", &AppSettings::autoHeBin},
};

} // namespace

CPageOptions::CPageOptions(Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_view(ListPageParts::addPageView(*this, kLayout))
    , m_minutes(new CIntEdit(&prompter))
{
    m_view->hostWidget(Minutes, m_minutes);
    m_minutes->setMaximum(AppSettings::MaxAutoUploadMinutes, kMinutesWarning);

    const AppSettings& settings = AppSettings::instance();
    selectLanguage(languageItemOf(settings.language()));
    m_minutes->setFieldText(minutesShown(settings.autoUpMinTinute()));
    for (const Switch& option : kSwitches)
        m_view->setItemCheck(option.item, (settings.*option.stored)() == QLatin1String("1"));
    m_view->enableItem(Save, true);

    connect(m_view, &LayoutView::itemClicked, this, &CPageOptions::onItemClicked);
    connect(m_minutes, &QLineEdit::textEdited, this, [this] { m_view->enableItem(Save, true); });
}

void CPageOptions::onItemClicked(int id)
{
    switch (id) {
    case SimplifiedChinese:
    case TraditionalChinese:
    case English:
        selectLanguage(id);
        // Saving is offered when the language differs from the stored one.
        m_view->enableItem(Save, settingOf(id) != AppSettings::instance().language());
        break;
    case Save:
        save();
        break;
    default:
        break;
    }
}

void CPageOptions::selectLanguage(int item)
{
    m_language = item;
    for (const LanguageItem& language : kLanguages)
        m_view->setItemCheck(language.item, language.item == item);
}

void CPageOptions::save()
{
    AppSettings::WriteValue(kSectionDefault, QStringLiteral("LANGUAGE"), settingOf(m_language));
    const QString minutes = m_minutes->readText();
    AppSettings::WriteValue(kSectionServer, QStringLiteral("AutoUpMinTinute"),
                            LenientToInt(minutes) > 0 ? minutes : kDefaultMinutes);
    for (const Switch& option : kSwitches)
        AppSettings::WriteValue(kSectionServer, QString::fromLatin1(option.key),
                                m_view->itemCheck(option.item) ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_saved)
        m_saved();
}
