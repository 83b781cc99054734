/*
 * Builds the per-user, per-recorder store folder under the data root, creating each missing level
 * in turn and refusing numbers that could not name a single folder.
 */
#include "core/import/localstore.h"

#include "core/common/log.h"
#include "core/common/pathcomponent.h"

#include <QDir>
#include <QFileInfo>

namespace LocalStore {

QString folder(const QString& dataRoot, const QString& programDir, const QString& userNumber,
               const QString& recorderNumber)
{
    if (!PathComponent::isSafe(userNumber) || !PathComponent::isSafe(recorderNumber)) {
        MLOG_DEBUG(QStringLiteral("本地存储目录名不合法：%1/%2").arg(userNumber, recorderNumber));
        return {};
    }
    const QString root = !dataRoot.isEmpty() && QFileInfo(dataRoot).isDir() ? dataRoot : programDir;
    QDir dir(root);
    for (const QString& level : {userNumber, recorderNumber}) {
        if (!dir.exists(level) && !dir.mkdir(level)) {
            return {};
        }
        if (!dir.cd(level)) {
            return {};
        }
    }
    // absolutePath has no trailing separator, so one is added and callers can append file names
    // directly.
    return dir.absolutePath() + QLatin1Char('/');
}

} // namespace LocalStore
