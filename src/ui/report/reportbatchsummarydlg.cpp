#include "ui/report/reportbatchsummarydlg.h"

#include "core/common/uitext.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kOk = 2001;
constexpr int kTitle = 4773;
constexpr int kWritten = 4774;
constexpr int kNotWritten = 4775;
constexpr int kStopped = 4776;
constexpr int kFolder = 4778;

QListWidget* lineList(const QStringList& lines, const QString& objectName)
{
    auto* list = new QListWidget;
    list->setObjectName(objectName);
    list->addItems(lines);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

QLabel* wrappedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CReportBatchSummaryDlg::CReportBatchSummaryDlg(const QString& folder, const std::vector<ReportBatch::Outcome>& outcomes,
                                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("reportBatchSummary"));
    setWindowTitle(UiText::text(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(UiText::filled(kFolder, QDir::toNativeSeparators(folder))));
    const QStringList written = writtenLines(outcomes);
    const QStringList failed = failedLines(outcomes);
    layout->addWidget(new QLabel(UiText::filled(kWritten, QString::number(written.size()))));
    layout->addWidget(lineList(written, QStringLiteral("written")));
    if (!failed.isEmpty()) {
        layout->addWidget(new QLabel(UiText::filled(kNotWritten, QString::number(failed.size()))));
        layout->addWidget(lineList(failed, QStringLiteral("failed")));
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(UiText::text(kOk), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, failed.isEmpty() ? 320 : 440);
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
            lines.append(QStringLiteral("%1: %2").arg(QFileInfo(outcome.path).fileName(),
                                                      outcome.stopped ? UiText::text(kStopped) : outcome.failure));
        }
    }
    return lines;
}
