/*
 * Sends one paged list request and walks the reply's row array, handing each element to the
 * caller's reader.
 */
#include "core/data/remotepage.h"

#include "core/data/remotequerytime.h"

namespace RemotePage {

bool fetch(const QString& path, const std::function<void(ServiceRequest&)>& addFilters, qint64 from, qint64 to,
           int page, const std::function<void(const ReplyObject&)>& readRow, int& total)
{
    std::optional<ServiceRequest> request = ServiceRequest::withToken(path);
    if (request) {
        if (addFilters) {
            addFilters(*request);
        }
        AppendRemotePageKeys(*request, from, to, page);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    QString message;
    if (!reply.succeeded(QStringLiteral("用户信息查询通讯失败"), QStringLiteral("用户信息查询失败[%1]"), 0, 0,
                         message)) {
        return false;
    }
    const ReplyObject root = reply.root();
    const int count = root.decimalText("cu", true);
    const qsizetype rows = root.arraySize("vl");
    for (qsizetype i = 0; i < rows; ++i) {
        readRow(root.element("vl", i));
    }
    // Rows are read before this check, so readRow may see elements of a reply that is then
    // refused; total is set only once the check passes.
    if (!reply.keysUsable(message)) {
        return false;
    }
    total = count;
    return true;
}

} // namespace RemotePage
