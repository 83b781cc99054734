#pragma once

#include <QDateTime>
#include <QString>

// The recorder takes its clock from "time.txt" in its root folder when it is next started: the local
// time as 14 digits "yyyyMMddHHmmss" in ANSI text, without line break or byte-order mark.
namespace ClockFile {

inline QString fileName()
{
    return QStringLiteral("time.txt");
}

// The file's content for a given local time.
QByteArray content(const QDateTime& localTime);

// Replaces the clock file on the recorder mounted at `root` (empty = no recorder known: fails).
// 1 when the whole file is on the recorder; 0 on failure (logged), which leaves no clock file there.
int syncTime(const QString& root, const QDateTime& now = QDateTime::currentDateTime());

// User texts of the clock-set command.
QString successText();
QString failureText();

} // namespace ClockFile
