#include "galleryupload.h"

#include "galleryqueue.h"

#include "core/common/uitext.h"
#include "core/data/datafileinformation.h"
#include "core/db/dbcontrol.h"
#include "core/quality/backgroundanalysis.h"
#include "core/quality/recordingqualitytable.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/pageupload.h"
#include "ui/pages/transferqueuebridge.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QToolTip>

#include <condition_variable>
#include <mutex>

namespace {

// The quality column's kinds of cell: a summary of each verdict, a file that cannot be analysed, and
// (rows 9 to 11) none yet, which the page shows as being analysed.
void addQuality(const DataFileInformation& record, int row)
{
    if (row >= 9)
        return;
    RecordingQuality quality;
    const EcgQualityVerdict verdicts[] = {EcgQualityVerdict::Good, EcgQualityVerdict::Fair, EcgQualityVerdict::Poor};
    const int percents[] = {97, 74, 38};
    if (row == 5) {
        quality.error = {EcgAnalysisError::Kind::NoSignal, record.m_localPath, QString()};
    } else {
        quality.verdict = verdicts[row % 3];
        quality.durationSeconds = record.m_duration;
        quality.usableSeconds = static_cast<qint32>(qint64(record.m_duration) * percents[row % 3] / 100);
    }
    const RecordingKey key = RecordingKey::of(record, QString());
    if (const auto stamp = RecordingQualityTable::stampOf(key.path))
        RecordingQualityTable::store(DbControl::connection(), key, *stamp, quality);
}

// Rows of nobody logged in (an empty user number), which is whom the page lists without a login; their
// files are small stand-ins in `folder`.
void addRows(const QString& folder)
{
    const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                             QStringLiteral("Chen Mei"), QStringLiteral("赵六")};
    const int statuses[] = {1, 0, 2, 0, 2, 5, 0, 2, 1, 0, 2, 0};
    for (int i = 0; i < 12; ++i) {
        DataFileInformation record;
        record.m_fileName = QStringLiteral("202606%1083000R.rcd").arg(10 + i);
        record.m_deviceNumber = QStringLiteral("QTR-2050000001");
        record.m_size = 31457280 + qint64(i) * 7340032 + i * 1000;
        record.m_startTime = QStringLiteral("2026-06-%1 08:30:00").arg(10 + i);
        record.m_duration = 20 * 3600 + i * 900 + (i == 3 ? 86400 : 0);
        if (i == 7) {
            record.m_duration = -100; // a damaged header: its end before its start
        }
        record.m_localPath = QDir(folder).filePath(record.m_fileName);
        record.m_personName = names[i % 5];
        QFile file(record.m_localPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(600, '\0'));
        file.close();
        record.InsertFileInfo(QString());
        record.UpDateLoadStatus(statuses[i], QString(), QString());
        if (record.m_duration > 0)
            addQuality(record, i);
    }
}

// The page with the tooltip of the first quality cell that has one (a recording that cannot be
// analysed) as the pointer resting there shows it: the tooltip is a window of its own, drawn over the
// page's picture where it appeared.
QImage withQualityTip(CPageUpload& page)
{
    QImage picture = page.grab().toImage();
    CListUpLoadDataCtrl& list = *page.list();
    QModelIndex cell;
    for (int row = 0; row < list.model()->rowCount() && !cell.isValid(); ++row) {
        const QModelIndex candidate = list.model()->index(row, CListUpLoadDataCtrl::kQualityColumn);
        if (!candidate.data(Qt::ToolTipRole).toString().isEmpty())
            cell = candidate;
    }
    const QRect rect = list.visualRect(cell);
    QToolTip::showText(list.viewport()->mapToGlobal(rect.center()), cell.data(Qt::ToolTipRole).toString(),
                       list.viewport(), rect);
    QApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->inherits("QTipLabel")) {
            QPainter painter(&picture);
            painter.drawPixmap(page.mapFromGlobal(window->pos()), window->grab());
        }
    }
    QToolTip::hideText();
    return picture;
}

} // namespace

namespace Gallery {

int renderUploadPage(const QString& folder, const QString& prefix)
{
    QTemporaryDir data;
    if (!data.isValid())
        return 0;
    DbControl::DBInit(data.filePath(QStringLiteral("movira.db")));
    // Core's texts (the reason a recording cannot be analysed) in the language of the page.
    const StringTable strings = UiResources::instance().strings();
    UiText::setLookup([strings](int id) { return strings.text(id); });
    addRows(data.path());
    int written = 0;
    {
        // An analysis that goes on until the page has been drawn: its rows show as being analysed.
        BackgroundAnalysis analysis(DbControl::connection(), [](const QString&, std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            return EcgAnalysisResult();
        });
        // The list rows of the second image, with the queue's notes: they outlive the page that shows them.
        QList<UploadListRow> queued;
        GuiPrompter boxes;
        CPageUpload page(boxes);
        page.setBackgroundAnalysis(&analysis);
        page.resize(1100, 540);
        page.search();
        QDeadlineTimer deadline(5000);
        while (page.loadingPage() != 0 && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        page.view().setItemAttribute(CPageUpload::Progress, QStringLiteral("value"), QStringLiteral("42"));
        page.view().showItem(CPageUpload::Progress, true);
        // The status text as a progress event fills it: speed, then the remaining time.
        QString status = UiResources::instance().text(3017);
        status.replace(status.indexOf(QLatin1String("%s")), 2, QStringLiteral("1.37 MB/s"));
        status.replace(status.indexOf(QLatin1String("%s")), 2, QStringLiteral("00:12:34"));
        page.view().setItemText(CPageUpload::Status, status);
        page.view().showItem(CPageUpload::Status, true);
        page.show();
        QApplication::processEvents();
        written += page.grab().save(QDir(folder).filePath(QStringLiteral("170-%1.png").arg(prefix))) ? 1 : 0;
        written +=
            withQualityTip(page).save(QDir(folder).filePath(QStringLiteral("170-reason-%1.png").arg(prefix))) ? 1 : 0;

        // The same rows in the upload queue, three of them chosen: uploading, waiting, retrying, refused.
        const TransferQueueBridge uploadQueue(TransferDirection::Upload, nullptr);
        using State = TransferQueue::State;
        const State states[] = {State::Running, State::Waiting, State::Retrying, State::Refused};
        for (int row = 0; row < page.list()->itemCount(); ++row) {
            const CListUpLoadDataCtrl& list = *page.list();
            UploadListRow shown;
            shown.fileName = list.cellText(row, 0);
            shown.fileSize = list.cellText(row, 1);
            shown.startTime = list.cellText(row, 2);
            shown.duration = list.cellText(row, 3);
            shown.name = list.cellText(row, 5);
            shown.status = row == 0 ? 1 : 0;
            if (row >= 1 && row <= 3)
                shown.queueNote = uploadQueue.noteOf(queueRow(TransferDirection::Upload, shown.fileName, states[row]));
            queued.append(shown);
        }
        page.list()->setRows(&queued);
        page.list()->clearSelection();
        for (int row : {1, 2, 6}) {
            page.list()->selectionModel()->select(page.list()->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // As the page offers them for queued rows chosen: cancel them, or upload the one not queued.
        page.view().enableItem(CPageUpload::Upload, true);
        page.view().enableItem(CPageUpload::Cancel, true);
        QApplication::processEvents();
        written += page.grab().save(QDir(folder).filePath(QStringLiteral("170-queue-%1.png").arg(prefix))) ? 1 : 0;
        page.list()->setRows(nullptr);
    }
    UiText::setLookup({});
    DbControl::DBDeInit();
    return written;
}

} // namespace Gallery
