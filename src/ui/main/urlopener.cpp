#include "ui/main/urlopener.h"

#include "core/common/log.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QString& address) override
    {
        // Addresses from the string table name a host and path; the scheme is implied.
        const QUrl url = QUrl::fromUserInput(address);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return false;
        const bool opened = QDesktopServices::openUrl(url);
        if (!opened)
            MLOG_DEBUG(QStringLiteral("打开网址失败，%1").arg(url.toString()));
        return opened;
    }
};

} // namespace

std::unique_ptr<UrlOpener> UrlOpener::desktop()
{
    return std::make_unique<DesktopUrlOpener>();
}
