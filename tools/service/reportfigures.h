#pragma once

#include <QJsonObject>
#include <QString>

// The figures of an expert report, as the report reply carries them: numbers for counts, heart rates
// and variability figures (hundredths), strings for times and texts.
namespace ReportFigures {

// Plausible figures for a recording of durationSeconds, varied by the data identifier so that reports
// differ; heart rates and beat counts agree with each other.
QJsonObject plausible(const QString& dataId, int durationSeconds);

} // namespace ReportFigures
