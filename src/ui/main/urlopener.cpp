/*
 * Supplies the desktop-backed UrlOpener. Addresses become URLs, only http and https ones reach the
 * desktop services, and a failed open is logged and answered with a warning box that repeats the
 * address.
 */
#include "ui/main/urlopener.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "ui/kui/uiresources.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

constexpr int kNoBrowser = 4604;

class DesktopUrlOpener final : public UrlOpener
{
public:
    explicit DesktopUrlOpener(Prompter& boxes)
        : m_boxes(boxes)
    {
    }

    bool open(const QString& address) override
    {
        // Addresses from the string table name a host and path; the scheme is implied.
        const QUrl url = QUrl::fromUserInput(address);
        // fromUserInput gives a bare host such as example.org the http scheme; a URL with any
        // other scheme is refused with no box.
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return false;
        if (QDesktopServices::openUrl(url))
            return true;
        MLOG_DEBUG(QStringLiteral("打开网址失败，%1").arg(url.toString()));
        // The box shows the string-table text with the full URL on the line below it.
        const QString message = UiResources::instance().text(kNoBrowser) + QLatin1Char('\n') + url.toString();
        m_boxes.warn(Prompter::Text::filled(kNoBrowser, message), Prompter::Text::ofId(Prompter::kTitleNotice),
                     Prompter::Text::ofId(Prompter::kButtonOk), 0);
        return false;
    }

private:
    Prompter& m_boxes;
};

} // namespace

std::unique_ptr<UrlOpener> UrlOpener::desktop(Prompter& boxes)
{
    return std::make_unique<DesktopUrlOpener>(boxes);
}
