/*
 * Builds the summary page's options in one of two ways: from the settings and the logged-in user,
 * or with every part shown for callers that give only a font face.
 */
#include "render/report/reportpageoptions.h"

#include "core/common/appsettings.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"

namespace {

// The organisation's own accounts print their name as the report's title.
constexpr int OrganisationUserType = 3;

bool switchedOn(const QString& value)
{
    // Only the exact text "1" switches an option on; "true", "01" or " 1" leave it off.
    return value == QLatin1String("1");
}

QString orDefault(const QString& value, int stringId)
{
    // A setting with no text falls back to the string table's text for the given id.
    return value.isEmpty() ? UiText::text(stringId) : value;
}

} // namespace

ReportPageOptions ReportPageOptions::fromSettings()
{
    const AppSettings& settings = AppSettings::instance();
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    ReportPageOptions options;
    // When there is no logged-in user, or the user is of another type, the title is string 5001.
    options.title = user && user->userType() == OrganisationUserType ? user->name() : UiText::text(5001);
    options.subtitle = orDefault(settings.reportTitle2(), 5002);
    options.footer = orDefault(settings.footer(), 5004);
    options.fontFace = settings.fontFace();
    options.showEndTime = switchedOn(settings.reportShowEndTime());
    options.showGuidance = switchedOn(settings.showJianKangZhiDao());
    options.showSignature = switchedOn(settings.showYiShengQianMing());
    return options;
}

ReportPageOptions ReportPageOptions::complete(const QString& fontFace)
{
    // Reads no setting and no user, so the result depends only on the string tables and the font
    // face.
    ReportPageOptions options;
    options.title = UiText::text(5001);
    options.subtitle = UiText::text(5002);
    options.footer = UiText::text(5004);
    options.fontFace = fontFace;
    options.showEndTime = true;
    options.showGuidance = true;
    options.showSignature = true;
    return options;
}
