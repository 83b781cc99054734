/*
 * Recognises a mounted recorder by the fixed-size configuration file in its root. The number and
 * the second field are taken from fixed offsets as ANSI text. A recorder is accepted only when the
 * number's model prefix is listed and the number can serve as a folder name. FindRecorder tries
 * the roots in order and returns the first accepted one, and failureText turns the read messages
 * into prompter texts.
 */
#include "core/recorder/recorderidentity.h"

#include "core/common/log.h"
#include "core/common/pathcomponent.h"
#include "core/common/regularfile.h"
#include "core/common/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RecorderIdentity {

namespace {

QString openFailedText()
{
    return QStringLiteral("认证操作出错");
}

QString readFailedText()
{
    return QStringLiteral("读取配置文件信息错误");
}

QString sizeWrongText()
{
    return QStringLiteral("配置文件信息错误");
}

} // namespace

// Matched by exact text against the three messages ReadRecorderConfig sets; any other message is
// shown as it stands.
Prompter::Text failureText(const QString& message)
{
    if (message == openFailedText())
        return Prompter::Text::ofId(4017);
    if (message == readFailedText())
        return Prompter::Text::ofId(4018);
    if (message == sizeWrongText())
        return Prompter::Text::ofId(4019);
    return Prompter::Text::of(message);
}

const QStringList& acceptedModels()
{
    static const QStringList models = {
        QStringLiteral("QTR-101"), QStringLiteral("QTR-102"), QStringLiteral("QTR-103"), QStringLiteral("QTR-201"),
        QStringLiteral("QTR-104"), QStringLiteral("QTR-105"), QStringLiteral("QTR-202"), QStringLiteral("QTR-203"),
        QStringLiteral("QTR-204"), QStringLiteral("QTR-205"),
    };
    return models;
}

bool ReadRecorderConfig(const QString& path, QString& number, QString& second, QString& message)
{
    message.clear();
    // A missing file sets no message, so FindRecorder records no failure for a root without one.
    if (!QFileInfo::exists(path)) {
        return false;
    }
    // Read by the arrival check on the GUI thread: a FIFO or device in its place must not block it.
    QFile file;
    if (!RegularFile::openForReading(file, path, RegularFile::Links::Follow).isEmpty()) {
        message = openFailedText();
        return false;
    }
    // A file of any other size is rejected before anything is read.
    if (file.size() != ConfigSize) {
        message = sizeWrongText();
        return false;
    }
    const QByteArray bytes = file.read(ConfigSize);
    if (bytes.size() != ConfigSize) {
        message = readFailedText();
        return false;
    }
    number = TextCodec::fromAnsiField(bytes.constData() + NumberOffset, NumberSize);
    second = TextCodec::fromAnsiField(bytes.constData() + SecondOffset, SecondSize);
    return true;
}

bool IdentifyRecorder(const QString& root, QString& number, QString& second, QString& message)
{
    if (!ReadRecorderConfig(QDir(root).filePath(configFileName()), number, second, message)) {
        return false;
    }
    // A rejected model leaves number and second holding what was read, with message empty.
    if (!acceptedModels().contains(number.left(ModelLength))) {
        return false;
    }
    if (!PathComponent::isSafe(number)) {
        MLOG_DEBUG(QStringLiteral("设备编号不能作为文件夹名，拒绝：%1").arg(root));
        return false;
    }
    return true;
}

// Every root whose file reads fine overwrites number and second, so after an empty return they may
// hold the last readable root's values.
QString FindRecorder(const QStringList& roots, QString& number, QString& second, QStringList* failures)
{
    for (const QString& root : roots) {
        QString message;
        if (IdentifyRecorder(root, number, second, message)) {
            return root;
        }
        // Roots rejected for their model or an unsafe number carry no message and add nothing
        // here.
        if (failures && !message.isEmpty()) {
            failures->append(message);
        }
    }
    return {};
}

} // namespace RecorderIdentity
