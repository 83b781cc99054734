#pragma once

#include <QJsonObject>
#include <QString>

class EcgSamples;

// The figures of an expert report, as the report reply carries them: numbers for counts, heart rates
// and variability figures (hundredths), strings for times and texts.
namespace ReportFigures {

// Plausible figures for a recording of durationSeconds, varied by the data identifier so that reports
// differ; heart rates and beat counts agree with each other.
QJsonObject plausible(const QString& dataId, int durationSeconds);

// The plausible figures with the beat count, the heart rates and their times and the long pauses
// measured on lead II (or I, or the first lead there is). With fewer than two beats found the
// plausible figures stand. Only that lead is held in memory.
QJsonObject measured(const QString& dataId, const EcgSamples& samples);

} // namespace ReportFigures
