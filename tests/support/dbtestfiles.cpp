/*
 * Reads and writes whole files for database tests; copyFixture chains readAll and writeAll to copy
 * a fixture out of the shared db folder.
 */
#include "dbtestfiles.h"

#include "testpaths.h"

#include <QFile>

namespace DbTestFiles {

bool copyFixture(const QString& name, const QString& target)
{
    const QByteArray bytes = readAll(TestPaths::fixture(QStringLiteral("db/") + name));
    // An empty or unreadable fixture counts as a failure, and nothing is written.
    return !bytes.isEmpty() && writeAll(target, bytes);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace DbTestFiles
