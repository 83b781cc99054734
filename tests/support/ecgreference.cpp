/*
 * Loads ECG reference data from the fixtures folder: raw little-endian 16-bit samples of one lead,
 * or a text file with one integer per line. A file that cannot be opened gives an empty vector.
 */
#include "ecgreference.h"

#include "testpaths.h"

#include <QFile>
#include <QtEndian>

namespace EcgReference {

std::vector<qint16> lead(const QString& name)
{
    QFile file(TestPaths::fixture(QStringLiteral("ecg/reference/real12-%1.i16").arg(name)));
    std::vector<qint16> out;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // An odd trailing byte is ignored.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            out.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
        }
    }
    return out;
}

std::vector<qint16> values(const QString& fileName)
{
    QFile file(TestPaths::fixture(QStringLiteral("ecg/reference/") + fileName));
    std::vector<qint16> out;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty()) {
                // A line that is not an integer becomes 0.
                out.push_back(static_cast<qint16>(line.toInt()));
            }
        }
    }
    return out;
}

} // namespace EcgReference
