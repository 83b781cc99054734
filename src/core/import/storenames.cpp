#include "core/import/storenames.h"

#include "core/common/log.h"
#include "core/import/addrcdinfo.h"

#include <QFileInfo>

namespace StoreNames {

QString variant(const QString& name, int n)
{
    // The start time and letter the recorder wrote stay in front and the extension at the end, as
    // with the "_2" names of a recording's further parts; '-' instead of '_' keeps a renamed recording
    // from passing for another one's continuation. The name only has to be unique: the catalogue
    // (name, recorder, user) and the service (account, recorder, name) identify a recording by it,
    // the store and a download use it as the file name and the upload sends it unescaped, so it keeps
    // to characters that the recorder's and Windows' file systems, the ANSI code page and a query
    // string all take as they are. Nothing downstream of the import holds it to 19 characters; that
    // rule is for names on the recorder.
    const qsizetype extension = name.size() - 4;
    return name.left(extension) + QLatin1Char('-') + QString::number(n) + name.mid(extension);
}

StoreSlot find(const QString& store, const QString& name, const QString& recorderNumber, const QString& userNumber,
               const std::function<bool(const QString& storedPath)>& holds)
{
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : variant(name, n);
        const QString path = store + candidate;
        if (QFileInfo::exists(path)) {
            if (holds(path)) {
                return {candidate, true};
            }
            continue;
        }
        // A row whose file has gone still names that recording for the upload list and the service.
        if (RcdInfoExists(candidate, recorderNumber, userNumber)) {
            continue;
        }
        if (n > 1) {
            MLOG_INFO(QStringLiteral("文件名%1已被占用，另存为%2").arg(name, candidate));
        }
        return {candidate, false};
    }
}

} // namespace StoreNames
