/*
 * Reads the analysis summary stored for a recording and turns it into a list cell: a summary with
 * a verdict becomes Known, holding the verdict's text id and usable percentage. A summary with no
 * verdict becomes Unusable, holding the error text. text and toolTip then render a cell in the
 * interface language; None gives empty text.
 */
#include "ui/ctrl/qualitycell.h"

#include "core/common/log.h"
#include "core/db/dbcontrol.h"
#include "core/quality/recordingqualitytable.h"
#include "ui/kui/uiresources.h"

namespace {

constexpr int kGood = 4711;
constexpr int kFair = 4712;
constexpr int kPoor = 4713;
constexpr int kAnalysing = 4714;
constexpr int kCannotAnalyse = 4715;

int verdictTextId(EcgQualityVerdict verdict)
{
    switch (verdict) {
    case EcgQualityVerdict::Good:
        return kGood;
    case EcgQualityVerdict::Fair:
        return kFair;
    case EcgQualityVerdict::Poor:
        // Poor, and any value outside the listed cases, maps to the poor text.
        break;
    }
    return kPoor;
}

QString word(int id)
{
    return UiResources::instance().text(id);
}

} // namespace

namespace QualityCell {

std::optional<RecordingQuality> stored(const DataFileInformation& record, const QString& userNumber)
{
    try {
        // The row is looked up by the key built from the record and the user number.
        return RecordingQualityTable::read(DbControl::connection(), RecordingKey::of(record, userNumber));
    } catch (const DbException& e) {
        // The error code is logged at debug level and the row is treated as having no summary.
        MLOG_DEBUG(QStringLiteral("查询分析结果错误:%1").arg(e.code()));
    }
    return std::nullopt;
}

UploadQualityCell of(const RecordingQuality& quality)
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

QString text(const UploadQualityCell& cell)
{
    switch (cell.state) {
    case UploadQualityCell::State::Pending:
        return word(kAnalysing);
    case UploadQualityCell::State::Known:
        // The verdict word, then the usable share: a word W with 85 gives "W 85%".
        return QStringLiteral("%1 %2%").arg(word(cell.verdictTextId)).arg(cell.usablePercent);
    case UploadQualityCell::State::None:
    case UploadQualityCell::State::Unusable:
        break;
    }
    return {};
}

QString toolTip(const UploadQualityCell& cell)
{
    if (cell.state != UploadQualityCell::State::Unusable)
        return {};
    // The fixed cannot-analyse text on one line, with the error reason below it.
    return word(kCannotAnalyse) + QLatin1Char('\n') + cell.reason;
}

} // namespace QualityCell
