#include "reportfigures.h"

#include <QCryptographicHash>

namespace ReportFigures {

QJsonObject plausible(const QString& dataId, int durationSeconds)
{
    const QByteArray seed = QCryptographicHash::hash(dataId.toUtf8(), QCryptographicHash::Sha256);
    const auto vary = [&seed](int index, int span) { return static_cast<unsigned char>(seed.at(index)) % span; };
    const int average = 62 + vary(0, 20);
    const int beats = static_cast<int>(qint64(durationSeconds) * average / 60);
    const int ventricular = vary(1, 40);
    const int supraventricular = vary(2, 60);
    return QJsonObject{
        {QStringLiteral("hbc"), beats},
        {QStringLiteral("hra"), average},
        {QStringLiteral("hrm"), average + 40 + vary(3, 30)},
        {QStringLiteral("hrmt"), QStringLiteral("10:15:32")},
        {QStringLiteral("hrmi"), average - 18 - vary(4, 10)},
        {QStringLiteral("hrmit"), QStringLiteral("03:42:07")},
        {QStringLiteral("lpc"), vary(5, 3)},
        {QStringLiteral("lpt"), QJsonValue()},
        {QStringLiteral("hrv"), ventricular},
        {QStringLiteral("vpb"), ventricular - ventricular / 4},
        {QStringLiteral("vb"), ventricular / 8},
        {QStringLiteral("vt"), ventricular / 8},
        {QStringLiteral("vtc"), 0},
        {QStringLiteral("vc"), ventricular / 4 - 2 * (ventricular / 8) > 0 ? ventricular / 4 - 2 * (ventricular / 8) : 0},
        {QStringLiteral("hrsv"), supraventricular},
        {QStringLiteral("svpb"), supraventricular - supraventricular / 5},
        {QStringLiteral("svb"), supraventricular / 10},
        {QStringLiteral("svt"), supraventricular / 10},
        {QStringLiteral("svtc"), 0},
        {QStringLiteral("svc"), supraventricular / 5 - 2 * (supraventricular / 10)},
        {QStringLiteral("sd"), 11000 + vary(6, 5000)},
        {QStringLiteral("sad"), 9800 + vary(7, 4000)},
        {QStringLiteral("sdi"), 4500 + vary(8, 2000)},
        {QStringLiteral("rms"), 2800 + vary(9, 2000)},
        {QStringLiteral("p50"), 600 + vary(10, 900)},
        {QStringLiteral("hf"), 0},
        {QStringLiteral("lf"), 0},
        {QStringLiteral("vlf"), 0},
        {QStringLiteral("ea"), QStringLiteral("窦性心律，偶发室性早搏，偶发房性早搏。")},
        {QStringLiteral("hg"), QStringLiteral("注意休息，定期复查。")},
        {QStringLiteral("si"), QJsonValue()},
        {QStringLiteral("eulc"), QStringLiteral("E1001")},
    };
}

} // namespace ReportFigures
