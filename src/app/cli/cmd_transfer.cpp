#include "clisession.h"
#include "commands.h"
#include "usages.h"

#include "core/common/appsettings.h"
#include "core/data/datafileinfolist.h"
#include "core/transfer/queuereconciler.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferqueue.h"
#include "core/transfer/transferreason.h"

namespace {

// How long a command keeps retrying a transfer that fails on its connection, unless told otherwise.
constexpr qint64 kDefaultRetrySeconds = 600;

// Progress on stderr, the end of each try: a line per recording moved or refused on stdout, the reason
// of every failed try on stderr.
class CliQueueObserver : public TransferQueue::Observer
{
public:
    explicit CliQueueObserver(CliContext& context)
        : m_context(context)
    {
    }

    void transferEvent(int code, int percent) override
    {
        if (code == TransferEvent::Progress) {
            printProgress(m_context, percent);
        }
    }
    void queueChanged() override {}
    void entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason, qint64 retryInMs) override
    {
        const QString name =
            entry.direction == TransferDirection::Upload ? entry.record.m_fileName : entry.record.m_localPath;
        switch (ending) {
        case Ending::Done:
            m_context.out << name << QStringLiteral("\tfinished") << Qt::endl;
            break;
        case Ending::Retrying:
            m_context.err << name << QStringLiteral(": ") << reason << QLatin1Char(' ') << retryText(retryInMs)
                          << Qt::endl;
            break;
        case Ending::Refused:
            ++m_refused;
            m_context.out << name << QStringLiteral("\tfailed") << Qt::endl;
            m_context.err << name << QStringLiteral(": ") << reason << Qt::endl;
            break;
        }
    }

    int refused() const { return m_refused; }

private:
    CliContext& m_context;
    int m_refused = 0;
};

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

// --retry-for SECONDS: how long failed connections are tried again; nothing on a bad value.
std::optional<qint64> takeRetrySeconds(QStringList& args)
{
    const std::optional<QString> text = takeOption(args, QStringLiteral("--retry-for"));
    if (!text) {
        return kDefaultRetrySeconds;
    }
    bool ok = false;
    const qint64 seconds = text->toLongLong(&ok);
    return ok && seconds >= 0 ? std::optional(seconds) : std::nullopt;
}

// Runs the queue until it is idle or the retry time is up; the command's exit.
int runQueue(CliContext& context, TransferQueue& queue, QueueClock& clock, const CliQueueObserver& observer,
             qint64 retrySeconds)
{
    const bool idle = queue.runUntilIdle(clock.nowMs() + retrySeconds * 1000);
    context.out.flush();
    if (!idle) {
        return operationFailed(context, queue.lastReason());
    }
    return observer.refused() == 0 ? CliExit::Ok : CliExit::Failed;
}

} // namespace

int runUpload(CliContext& context, QStringList args)
{
    const bool all = takeFlag(args, QStringLiteral("--all-pending"));
    const std::optional<QString> userOption = takeOption(args, QStringLiteral("--user"));
    const QString device = takeOption(args, QStringLiteral("--device")).value_or(QString());
    const SubjectInfo subject = takeSubject(args);
    const std::optional<qint64> retrySeconds = takeRetrySeconds(args);
    const bool oneFile = !all && args.size() == 1 && !device.isEmpty();
    if (!retrySeconds || !(oneFile || (all && args.isEmpty() && device.isEmpty()))) {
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
    const QString dataFolder = AppSettings::instance().dataRoot();
    // Rows an interrupted run left "uploading" go back into the queue first.
    QueueReconciler::reconcile(user, dataFolder);
    CliQueueObserver observer(context);
    SteadyQueueClock clock;
    TransferQueue queue(TransferDirection::Upload, user, dataFolder, observer, clock);
    if (all) {
        for (const DataFileInformation& record : catalogued(user, DataFileInfoList::StatusFilter::NotUploaded)) {
            QueuedTransfer entry{TransferDirection::Upload, user, record, subject, false, QString()};
            // A recording queued already keeps its subject; one that was refused is tried once more.
            const std::optional<QueuedTransfer> queued = TransferQueueTable::find(entry);
            if (!queued || queued->refused) {
                queue.add(record, queued ? queued->subject : subject);
            }
        }
    } else {
        bool found = false;
        for (const DataFileInformation& record : catalogued(user, DataFileInfoList::StatusFilter::All)) {
            if (record.m_fileName == args.at(0) && record.m_deviceNumber == device) {
                found = queue.add(record, subject);
            }
        }
        if (!found) {
            return operationFailed(
                context, QStringLiteral("%1 of %2 is not in the catalogue of user %3").arg(args.at(0), device, user));
        }
    }
    return runQueue(context, queue, clock, observer, *retrySeconds);
}

int runDownload(CliContext& context, QStringList args)
{
    const std::optional<qint64> retrySeconds = takeRetrySeconds(args);
    if (!retrySeconds || args.size() != 1) {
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
    if (found->IsDownLoadOver(user->userNumber()) == 1) {
        return operationFailed(context, QStringLiteral("您选择下载的数据,本地计算机已经存在"));
    }
    CliQueueObserver observer(context);
    SteadyQueueClock clock;
    TransferQueue queue(TransferDirection::Download, user->userNumber(), AppSettings::instance().dataRoot(), observer,
                        clock);
    if (!queue.add(*found)) {
        return operationFailed(context, QStringLiteral("the transfer queue cannot be written"));
    }
    return runQueue(context, queue, clock, observer, *retrySeconds);
}
