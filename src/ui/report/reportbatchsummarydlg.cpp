/*
 * Builds the summary dialog's content: the folder, the count and list of written file names, and,
 * only when any report was not written, the count and list of failures with their reasons. The
 * whole column is hosted in the layout's content item. writtenLines and failedLines split the
 * outcomes by their written flag and show only file names, since the folder appears once above.
 */
#include "ui/report/reportbatchsummarydlg.h"

#include "core/common/uitext.h"
#include "ui/kui/layoutview.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLayout = 202;
enum ItemId
{
    kOk = 3,
    kContent = 101,
    kClose = 504
};
constexpr int kWritten = 4774;
constexpr int kNotWritten = 4775;
constexpr int kStopped = 4776;
constexpr int kFolder = 4778;

QListWidget* lineList(const QStringList& lines, const QString& objectName)
{
    auto* list = new QListWidget;
    list->setObjectName(objectName);
    list->addItems(lines);
    // The lists are for reading only: nothing in them can be selected.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

QLabel* wrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Lets the folder path be selected with the mouse and copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CReportBatchSummaryDlg::CReportBatchSummaryDlg(const QString& folder, const std::vector<ReportBatch::Outcome>& outcomes,
                                               QWidget* parent)
    : LayoutDialog(kLayout, parent)
{
    setObjectName(QStringLiteral("reportBatchSummary"));
    setMainButton(kOk);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrappedLabel(UiText::filled(kFolder, QDir::toNativeSeparators(folder))));
    const QStringList written = writtenLines(outcomes);
    const QStringList failed = failedLines(outcomes);
    layout->addWidget(new QLabel(UiText::filled(kWritten, QString::number(written.size()))));
    layout->addWidget(lineList(written, QStringLiteral("written")));
    // The written list is always shown, even at 0; the failed part appears only when at least one
    // report was not written.
    if (!failed.isEmpty()) {
        layout->addWidget(new QLabel(UiText::filled(kNotWritten, QString::number(failed.size()))));
        layout->addWidget(lineList(failed, QStringLiteral("failed")));
    }
    view().hostWidget(kContent, content);
    connect(&view(), &LayoutView::itemClicked, this, [this](int id) {
        // Ok and the close button both end with whatever close result the dialog holds.
        if (id == kOk || id == kClose)
            endDialog(closeResult());
    });
}

QStringList CReportBatchSummaryDlg::writtenLines(const std::vector<ReportBatch::Outcome>& outcomes)
{
    QStringList lines;
    for (const ReportBatch::Outcome& outcome : outcomes) {
        if (outcome.written) {
            lines.append(QFileInfo(outcome.path).fileName());
        }
    }
    return lines;
}

QStringList CReportBatchSummaryDlg::failedLines(const std::vector<ReportBatch::Outcome>& outcomes)
{
    QStringList lines;
    for (const ReportBatch::Outcome& outcome : outcomes) {
        if (!outcome.written) {
            // The stop text wins over any failure text. Example: "a.pdf: " followed by the stop
            // text for a report the stop prevented, otherwise by the failure text.
            lines.append(QStringLiteral("%1: %2").arg(QFileInfo(outcome.path).fileName(),
                                                      outcome.stopped ? UiText::text(kStopped) : outcome.failure));
        }
    }
    return lines;
}
