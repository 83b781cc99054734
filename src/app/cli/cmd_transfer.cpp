#include "clisession.h"
#include "commands.h"
#include "usages.h"

#include "core/data/datafileinfolist.h"
#include "core/transfer/downloadcontroller.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/uploadcontroller.h"

namespace {

// Progress on stderr, and how the transfer ended.
class CliTransferPage : public UploadController::Page
{
public:
    explicit CliTransferPage(CliContext& context)
        : m_context(context)
    {
    }

    void transferEvent(int code, int percent) override
    {
        if (code == TransferEvent::Progress) {
            printProgress(m_context, percent);
        } else if (code != TransferEvent::Started) {
            m_final = code;
        }
    }
    void refused(const QString& message) override { m_context.err << message << Qt::endl; }

    // TransferEvent::Finished, Failed, or the stop state; 0 before the final event.
    int final() const { return m_final; }
    void clear() { m_final = 0; }

private:
    CliContext& m_context;
    int m_final = 0;
};

QString outcomeText(int final)
{
    switch (final) {
    case TransferEvent::Finished:
        return QStringLiteral("finished");
    case TransferEvent::Failed:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("stopped");
    }
}

// Every catalogued recording of the user that the status filter lets through, newest first.
QList<DataFileInformation> catalogued(const QString& user, DataFileInfoList::StatusFilter status)
{
    DataFileInfoList list;
    list.m_userNumber = user;
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, status);
    QList<DataFileInformation> records;
    const int pages = list.GetUpLoadQueryPage();
    for (int page = 1; page <= pages && list.GetUpLoadQueryData(page); ++page) {
        records += list.m_records;
    }
    return records;
}

} // namespace

int runUpload(CliContext& context, QStringList args)
{
    const bool all = takeFlag(args, QStringLiteral("--all-pending"));
    const std::optional<QString> userOption = takeOption(args, QStringLiteral("--user"));
    const QString device = takeOption(args, QStringLiteral("--device")).value_or(QString());
    const SubjectInfo subject = takeSubject(args);
    const bool oneFile = !all && args.size() == 1 && !device.isEmpty();
    if (!(oneFile || (all && args.isEmpty() && device.isEmpty()))) {
        return usageError(context, CliUsage::Upload);
    }
    const std::shared_ptr<UserInformation> account = cliAutoLogin(context);
    if (!account) {
        return CliExit::Failed;
    }
    // As on the upload page, the catalogue rows are the logged-in user's.
    const QString user = account->userNumber();
    if (userOption && *userOption != user) {
        return operationFailed(context, QStringLiteral("logged in as %1, not %2").arg(user, *userOption));
    }
    QList<DataFileInformation> records;
    if (all) {
        records = catalogued(user, DataFileInfoList::StatusFilter::NotUploaded);
    } else {
        for (const DataFileInformation& record : catalogued(user, DataFileInfoList::StatusFilter::All)) {
            if (record.m_fileName == args.at(0) && record.m_deviceNumber == device) {
                records.append(record);
            }
        }
        if (records.isEmpty()) {
            return operationFailed(
                context, QStringLiteral("%1 of %2 is not in the catalogue of user %3").arg(args.at(0), device, user));
        }
    }
    CliTransferPage page(context);
    UploadController uploads(page, [user] { return user; });
    int failures = 0;
    for (const DataFileInformation& record : records) {
        page.clear();
        QString message;
        if (uploads.start(record, subject, message) != 1) {
            context.err << record.m_fileName << ": " << withReplyProblem(message) << Qt::endl;
            ++failures;
            continue;
        }
        uploads.wait();
        context.out << record.m_fileName << '\t' << outcomeText(page.final()) << '\n';
        failures += page.final() == TransferEvent::Finished ? 0 : 1;
    }
    context.out.flush();
    return failures == 0 ? CliExit::Ok : CliExit::Failed;
}

int runDownload(CliContext& context, QStringList args)
{
    if (args.size() != 1) {
        return usageError(context, CliUsage::Download);
    }
    const std::shared_ptr<UserInformation> user = cliAutoLogin(context);
    if (!user) {
        return CliExit::Failed;
    }
    // The recording is looked up in the remote list, which also gives it its place in the store.
    DataFileInfoList remote;
    std::optional<DataFileInformation> found;
    for (int page = 1; !found; ++page) {
        if (remote.GetDownLoadQueryData(page) != 1) {
            return operationFailed(context, QStringLiteral("the remote list could not be read"));
        }
        for (const DataFileInformation& record : remote.m_records) {
            if (record.m_dataId == args.at(0)) {
                found = record;
            }
        }
        remote.updatePageCount();
        if (page >= remote.m_pageCount) {
            break;
        }
    }
    if (!found) {
        return operationFailed(context, QStringLiteral("%1 is not in the remote list").arg(args.at(0)));
    }
    // The list's own words for a row that names no place in the store, or no size a file can have.
    if (found->m_localPath.isEmpty() || found->m_size < 0) {
        return operationFailed(context, QStringLiteral("%1 cannot be downloaded").arg(args.at(0)));
    }
    CliTransferPage page(context);
    DownloadController downloads(page, [user] { return user->userNumber(); });
    switch (downloads.start(*found)) {
    case DownloadController::Start::AlreadyLocal:
        return operationFailed(context, QStringLiteral("您选择下载的数据,本地计算机已经存在"));
    case DownloadController::Start::Busy:
        return operationFailed(context, QStringLiteral("a download is already running"));
    case DownloadController::Start::Started:
        break;
    }
    downloads.wait();
    context.out << found->m_localPath << '\t' << outcomeText(page.final()) << Qt::endl;
    const QString reason = downloads.transfer().failureText();
    if (page.final() == TransferEvent::Failed && !reason.isEmpty()) {
        context.err << reason << Qt::endl;
    }
    return page.final() == TransferEvent::Finished ? CliExit::Ok : CliExit::Failed;
}
