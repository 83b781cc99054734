#pragma once

#include "core/analysis/ecganalysisresult.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// The overview strip of a whole recording as one picture: the heart-rate trend with its scale at the
// left and the time ruler under it. Drawn again only when the analysis or the size changes; each move
// of the view then costs one copy of the picture and the frame of the stretch on screen.
namespace OverviewPicture {

struct Areas
{
    QRect axis;  // the heart-rate scale
    QRect trend; // TrendPicture
    QRect ruler; // TimeRuler
};

struct Recording
{
    qint64 startTime = 0; // seconds since the epoch
    int utcOffset = 0;    // of the local time at the start, in seconds
    double totalSeconds = 0;
};

QImage render(QSize size, const Areas& areas, const EcgAnalysisResult& result, const Recording& recording,
              const QFont& font, const QString& unitWord);

// The frame of the samples [start, start + count) of samplesPerLead over the trend, at least a few
// pixels wide so that it can be found on a day's recording.
void paintFrame(QPainter& painter, const QRect& trend, qint64 start, qint64 count, qint64 samplesPerLead);
// Every pixel paintFrame may touch for the same arguments (empty where it draws nothing): what a move of
// the frame repaints of the picture, rather than all of it.
QRect frameBounds(const QRect& trend, qint64 start, qint64 count, qint64 samplesPerLead);

} // namespace OverviewPicture
