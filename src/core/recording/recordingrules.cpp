/*
 * Holds pure checks on recordings: size limits per lead mode, the sampling-rate range and the year
 * repair of names. The only state is the size unit, an atomic, so tests and readers see one value.
 */
#include "core/recording/recordingrules.h"

#include <QDate>

#include <atomic>

namespace RecordingRules {

namespace {
std::atomic<qint64> g_mebibyte{1048576};
}

qint64 mebibyte()
{
    return g_mebibyte.load();
}

void setMebibyteForTests(qint64 bytes)
{
    // A zero or negative value restores 1048576, so sizeAcceptable never divides by zero.
    g_mebibyte.store(bytes > 0 ? bytes : 1048576);
}

int limitMiB(int leadMode)
{
    switch (leadMode) {
    case 1:
        return 90;
    case 7:
        return 180;
    case 9:
        return 260;
    case 12:
        return 400;
    default:
        return 0;
    }
}

bool sizeAcceptable(int leadMode, qint64 size, bool strict)
{
    const int limit = limitMiB(leadMode);
    if (limit == 0) {
        return true;
    }
    const qint64 mib = size / mebibyte();
    // Example: mode 12 and 400 MiB plus 5 bytes truncate to 400. The plain form passes (400 ≤
    // 400); the strict form fails (400 > 399).
    return mib <= (strict ? limit - 1 : limit);
}

bool samplingRateAcceptable(qint32 rate)
{
    return rate >= MinSamplingRate && rate <= MaxSamplingRate;
}

QString correctYear(const QString& name, int currentYear)
{
    // The year is read like atoi: leading digits only; a name without digits counts as year 0.
    int year = 0;
    for (int i = 0; i < 4 && i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 128; ++i) {
        year = year * 10 + name.at(i).digitValue();
    }
    // Example: "2018…" gives 2018 and is replaced, "2019…" is kept, and a name shorter than four
    // characters is kept whatever it holds.
    if (year >= FirstValidYear || name.size() < 4) {
        return name;
    }
    return QString::number(currentYear) + name.mid(4);
}

QString correctYear(const QString& name)
{
    return correctYear(name, QDate::currentDate().year());
}

} // namespace RecordingRules
