/*
 * Gives each fuzzing process one folder, named after its process id, and writes each input into it
 * as a file that replaces any earlier file of the same name.
 */
#include "fuzzfile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace FuzzFile {

QString folder()
{
    // The static initializer runs once per process, so the folder is made on first use and its
    // path reused. A failed mkpath is not reported.
    static const QString path = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString own = base + QStringLiteral("/movira-fuzz-%1").arg(::getpid());
        QDir().mkpath(own);
        return own;
    }();
    return path;
}

QString write(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    // If the open fails, nothing is written, but the path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace FuzzFile
