/*
 * Resolves fixture paths under MOVIRA_SHARED_DIR, a build-time macro, and returns an empty path
 * whenever that fixtures folder is absent.
 */
#include "testpaths.h"

#include <QDir>
#include <QFileInfo>

namespace TestPaths {

bool haveFixtures()
{
    return QFileInfo(QStringLiteral(MOVIRA_SHARED_DIR "/fixtures")).isDir();
}

QString fixture(const QString& relative)
{
    if (!haveFixtures()) {
        return {};
    }
    return QDir::cleanPath(QStringLiteral(MOVIRA_SHARED_DIR "/fixtures/") + relative);
}

} // namespace TestPaths
