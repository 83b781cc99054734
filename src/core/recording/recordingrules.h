#pragma once

#include <QString>
#include <QtGlobal>

// Rules that decide whether a file is an acceptable recording and how it is stored.
namespace RecordingRules {

// Files shorter than this hold no usable data and are removed from the recorder.
constexpr qint64 MinimumFileSize = 2048;
// Names on the recorder: four-digit year, 11 more characters, ".rcd".
constexpr int NameLength = 19;
// Names whose year is below this carry an unset recorder clock and get the current year.
constexpr int FirstValidYear = 2019;
// Samples per second per lead that a recorder writes: 200, 250 or 500, with room up to twice the
// fastest. Every time scale of the display is derived from the rate (samples per screen, the point
// buffers, the playback step), so a header outside these bounds is damaged, not a recording to show.
constexpr qint32 MinSamplingRate = 200;
constexpr qint32 MaxSamplingRate = 1000;
bool samplingRateAcceptable(qint32 rate);

// The unit of the size limits: 1048576 bytes. Tests of the limits shrink it (a seam, so that a 399 MiB
// boundary is tried with kilobytes instead of writing hundreds of megabytes); nothing else sets it.
qint64 mebibyte();
void setMebibyteForTests(qint64 bytes);

// Size limit in MiB of a lead mode (1: 90, 7: 180, 9: 260, 12: 400); 0 for modes without a limit.
int limitMiB(int leadMode);
// A size passes when size / 1 MiB (truncated) is at most the limit, or at most limit - 1 in the strict
// form. Modes without a limit accept every size.
bool sizeAcceptable(int leadMode, qint64 size, bool strict);

// A name whose first four characters, as a decimal number, are below 2019 gets them replaced by
// `currentYear`; other names are returned unchanged.
QString correctYear(const QString& name, int currentYear);
// The same with the current local year.
QString correctYear(const QString& name);

} // namespace RecordingRules
