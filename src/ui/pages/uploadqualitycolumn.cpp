/*
 * Keeps three parallel lists for the rows of the upload page on show: each row's recording key,
 * its known quality summary, and the cell the list control draws. showPage rebuilds the lists and
 * clear empties them. Rows without a stored summary become Pending, and their keys go to the
 * background analysis. Its listener runs on the worker and queues each result to the GUI thread,
 * where resultArrived updates the matching rows and repaints. setAnalysis must come before
 * showPage: rows shown without an analysis stay in the default cell state and are never queued.
 */
#include "ui/pages/uploadqualitycolumn.h"

#include "core/quality/backgroundanalysis.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

// Text ids: the verdict ids are stored in a cell, and the two warning ids are resolved through
// UiResources in uploadWarning.
constexpr int kGood = 4711;
constexpr int kFair = 4712;
constexpr int kPoor = 4713;
constexpr int kPoorWarning = 4716;
constexpr int kPoorAmongWarning = 4717;

// Good and Fair each have their own text; Poor, and any value the switch does not list, ends at
// the poor text below.
int verdictTextId(EcgQualityVerdict verdict)
{
    switch (verdict) {
    case EcgQualityVerdict::Good:
        return kGood;
    case EcgQualityVerdict::Fair:
        return kFair;
    case EcgQualityVerdict::Poor:
        break;
    }
    return kPoor;
}

} // namespace

UploadQualityColumn::UploadQualityColumn(CListUpLoadDataCtrl& list, QObject* parent)
    : QObject(parent)
    , m_list(list)
{
    // The control gets the address of m_cells, not a copy, so every change below is followed by a
    // viewport repaint for the control to show it.
    m_list.setQualityCells(&m_cells);
}

UploadQualityColumn::~UploadQualityColumn()
{
    // Runs before the members are destroyed, so the worker stops posting into this object first.
    stopListening();
}

void UploadQualityColumn::stopListening()
{
    // A listener id of 0 means none is registered; resetting it afterwards keeps setAnalysis
    // followed by the destructor from removing the same listener twice.
    if (m_analysis && m_listener != 0)
        m_analysis->removeListener(m_listener);
    m_listener = 0;
}

void UploadQualityColumn::setAnalysis(BackgroundAnalysis* analysis)
{
    // The previous analysis' listener goes first, so its results no longer reach this column.
    stopListening();
    m_analysis = analysis;
    if (!m_analysis)
        return;
    // Called on the analysis' worker; removeListener in the destructor waits for a call in progress,
    // so this object is alive while it posts.
    m_listener = m_analysis->addListener([this](const RecordingKey& key, const RecordingQuality& quality) {
        // Queued to this object's thread because resultArrived changes the row lists that the GUI
        // thread also rebuilds; key and quality are captured by value because the worker's
        // references last only for the call.
        QMetaObject::invokeMethod(
            this, [this, key, quality] { resultArrived(key, quality); }, Qt::QueuedConnection);
    });
}

// A summary with a verdict shows that verdict and its usable share; one without a verdict is
// Unusable, with its error text as the reason.
UploadQualityCell UploadQualityColumn::cellOf(const RecordingQuality& quality)
{
    UploadQualityCell cell;
    if (quality.verdict) {
        cell.state = UploadQualityCell::State::Known;
        cell.verdictTextId = verdictTextId(*quality.verdict);
        cell.usablePercent = quality.usablePercent();
    } else {
        cell.state = UploadQualityCell::State::Unusable;
        cell.reason = quality.error.text();
    }
    return cell;
}

void UploadQualityColumn::showPage(const QList<DataFileInformation>& records,
                                   const QList<std::optional<RecordingQuality>>& stored, const QString& userNumber)
{
    m_userNumber = userNumber;
    m_keys.clear();
    m_known.clear();
    m_cells.clear();
    QList<RecordingKey> missing;
    for (qsizetype row = 0; row < records.size(); ++row) {
        const RecordingKey key = RecordingKey::of(records.at(row), userNumber);
        // stored may be shorter than records. With 3 records and 2 stored entries, row 2 gets
        // nullopt and is treated as having no summary.
        const std::optional<RecordingQuality> quality = row < stored.size() ? stored.at(row) : std::nullopt;
        m_keys.append(key);
        m_known.append(quality);
        if (quality) {
            m_cells.append(cellOf(*quality));
            continue;
        }
        UploadQualityCell cell;
        // Without an analysis the row keeps the default cell state and its key is never queued, so
        // it stays that way until the next showPage.
        if (m_analysis) {
            cell.state = UploadQualityCell::State::Pending;
            missing.append(key);
        }
        m_cells.append(cell);
    }
    // Called even when every row was known, with an empty list, and with the keys in row order.
    if (m_analysis)
        m_analysis->analyseShown(missing);
    m_list.viewport()->update();
}

void UploadQualityColumn::clear()
{
    m_keys.clear();
    m_known.clear();
    m_cells.clear();
    m_userNumber.clear();
    // The analysis is handed an empty list, so nothing on this column is left waiting for it.
    if (m_analysis)
        m_analysis->analyseShown({});
    m_list.viewport()->update();
}

void UploadQualityColumn::resultArrived(const RecordingKey& key, const RecordingQuality& quality)
{
    // Several rows can match one result; the repaint happens once, and only if at least one row
    // changed.
    bool changed = false;
    for (qsizetype row = 0; row < m_keys.size(); ++row) {
        // The path too: a row shown meanwhile for another copy of the file is not this result's.
        if (m_keys.at(row).sameRecording(key) && m_keys.at(row).path == key.path) {
            m_known[row] = quality;
            m_cells[row] = cellOf(quality);
            changed = true;
        }
    }
    if (changed)
        m_list.viewport()->update();
}

std::optional<RecordingQuality> UploadQualityColumn::qualityOf(const DataFileInformation& record) const
{
    const RecordingKey key = RecordingKey::of(record, m_userNumber);
    for (qsizetype row = 0; row < m_keys.size(); ++row) {
        // Matches on sameRecording alone, without the path, and returns the first matching row;
        // after clear there are no keys, so the result is nullopt.
        if (m_keys.at(row).sameRecording(key))
            return m_known.at(row);
    }
    return std::nullopt;
}

QString UploadQualityColumn::uploadWarning(const QList<DataFileInformation>& records) const
{
    // Only Poor verdicts count; 100 is the starting point for the minimum. Example: Poor at 40 and
    // 25 plus Fair at 10 gives 25.
    std::optional<int> poorest;
    for (const DataFileInformation& record : records) {
        const std::optional<RecordingQuality> quality = qualityOf(record);
        if (quality && quality->verdict == EcgQualityVerdict::Poor)
            poorest = std::min(poorest.value_or(100), quality->usablePercent());
    }
    if (!poorest)
        return {};
    // One record gets the single-record wording, and any other count gets the "among" wording; %s
    // becomes the lowest usable percent.
    QString warning = UiResources::instance().text(records.size() == 1 ? kPoorWarning : kPoorAmongWarning);
    return warning.replace(QStringLiteral("%s"), QString::number(*poorest));
}
