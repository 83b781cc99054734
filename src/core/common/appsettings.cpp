/*
 * Backs AppSettings with the MOVIRA.ini profile file. Read() fixes the file path in ProgramPaths,
 * creates an empty file when none exists, defaults the language, and copies the SERVER values into
 * locked fields that each accessor returns through member(). ReadValue and WriteValue go to
 * ProfileFile on every call, so they see the file as it is now rather than the copy Read() took.
 * The upload threshold and the database key are derived from the stored texts on demand.
 */
#include "core/common/appsettings.h"

#include "core/common/lenientint.h"
#include "core/common/profilefile.h"
#include "core/common/programpaths.h"

#include <QFile>

#include <algorithm>

namespace {

const QString SectionDefault = QStringLiteral("DEFAULT");
const QString SectionServer = QStringLiteral("SERVER");
const QString SectionDatabase = QStringLiteral("DATABASE");
const QString ConfigFileName = QStringLiteral("MOVIRA.ini");

// Before Read() sets a path, this falls back to the same folder-plus-MOVIRA.ini path that Read()
// would set, so ReadValue called early still reaches that file.
QString configPath()
{
    const QString path = ProgramPaths::instance().configFile();
    return path.isEmpty() ? ProgramPaths::instance().configDir() + ConfigFileName : path;
}

} // namespace

AppSettings& AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}

bool AppSettings::Read()
{
    // This path overrides any configuration file set in ProgramPaths before Read() runs.
    const QString path = ProgramPaths::instance().configDir() + ConfigFileName;
    const QString dataRoot = ProgramPaths::instance().dataDir();
    ProgramPaths::instance().setConfigFile(path);

    // "Create new": an existing file is left untouched; a failure is ignored.
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        file.close();
    }

    // An empty value, whether the key is missing or blank, counts as unset; writing "0" back
    // leaves the default in the file for the next run.
    QString language = ReadValue(SectionDefault, QStringLiteral("LANGUAGE"));
    if (language.isEmpty()) {
        language = QStringLiteral("0");
        WriteValue(SectionDefault, QStringLiteral("LANGUAGE"), language);
    }

    // Every file read happens before the lock is taken, so the mutex is held only for the
    // assignments, and readers on other threads never wait on disk access.
    const auto server = [](const char* key) { return ReadValue(SectionServer, QString::fromLatin1(key)); };
    const QString url = server("url");
    const QString apiPort = server("apiport");
    const QString tcpPort = server("tcpport");
    const QString autoUp = server("AutoUpMinTinute");
    const QString footer = server("Footer");
    const QString guidance = server("ShowJianKangZhiDao");
    const QString merge = server("AutoHeBin");
    const QString title2 = server("ReportTitle2");
    const QString endTime = server("ReportShowEndTime");
    const QString signature = server("ShowYiShengQianMing");

    // All fields are replaced in one locked block. Each accessor still sees its value whole, but
    // two successive accessor calls may fall on either side of a Read().
    const QMutexLocker lock(&m_mutex);
    m_dataRoot = dataRoot;
    m_language = language;
    m_url = url;
    m_apiPort = apiPort;
    m_tcpPort = tcpPort;
    m_autoUpMinTinute = autoUp;
    m_footer = footer;
    m_showJianKangZhiDao = guidance;
    m_autoHeBin = merge;
    m_reportTitle2 = title2;
    m_reportShowEndTime = endTime;
    m_showYiShengQianMing = signature;
    return true;
}

QString AppSettings::ReadValue(const QString& section, const QString& key)
{
    return ProfileFile::readString(configPath(), section, key);
}

void AppSettings::WriteValue(const QString& section, const QString& key, const QString& value)
{
    ProfileFile::writeString(configPath(), section, key, value);
}

QString AppSettings::FileRefusal()
{
    return ProfileFile::refusal(configPath());
}

// The pointer to member lets every accessor share one locked read. The QString is returned by
// value, so the caller's copy outlives the lock.
QString AppSettings::member(const QString AppSettings::*field) const
{
    const QMutexLocker lock(&m_mutex);
    return this->*field;
}

QString AppSettings::language() const
{
    return member(&AppSettings::m_language);
}
QString AppSettings::url() const
{
    return member(&AppSettings::m_url);
}
QString AppSettings::apiPort() const
{
    return member(&AppSettings::m_apiPort);
}
QString AppSettings::tcpPort() const
{
    return member(&AppSettings::m_tcpPort);
}
QString AppSettings::autoUpMinTinute() const
{
    return member(&AppSettings::m_autoUpMinTinute);
}
QString AppSettings::footer() const
{
    return member(&AppSettings::m_footer);
}
QString AppSettings::showJianKangZhiDao() const
{
    return member(&AppSettings::m_showJianKangZhiDao);
}
QString AppSettings::autoHeBin() const
{
    return member(&AppSettings::m_autoHeBin);
}
QString AppSettings::reportTitle2() const
{
    return member(&AppSettings::m_reportTitle2);
}
QString AppSettings::reportShowEndTime() const
{
    return member(&AppSettings::m_reportShowEndTime);
}
QString AppSettings::showYiShengQianMing() const
{
    return member(&AppSettings::m_showYiShengQianMing);
}
QString AppSettings::dataRoot() const
{
    return member(&AppSettings::m_dataRoot);
}
QString AppSettings::fontFace() const
{
    return member(&AppSettings::m_fontFace);
}

// The font face is written under the same mutex the accessors take, so it may be set while other
// threads read it.
void AppSettings::setFontFace(const QString& face)
{
    const QMutexLocker lock(&m_mutex);
    m_fontFace = face;
}

int AppSettings::autoUploadMinutes() const
{
    return autoUploadMinutesOf(autoUpMinTinute());
}

int AppSettings::autoUploadMinutesOf(const QString& text)
{
    // Examples: "90" gives 90; "-5" clamps to 0 and so gives 60; "20000" clamps to 10080.
    const int minutes = std::clamp(LenientToInt(text), 0, MaxAutoUploadMinutes);
    return minutes == 0 ? 60 : minutes;
}

bool AppSettings::qualifiesForAutoUpload(qint64 durationSeconds) const
{
    // Integer division truncates. With the 60-minute default, 3659 s is 60 minutes, which does not
    // exceed the threshold; 3660 s is 61 minutes and qualifies.
    return durationSeconds / 60 > autoUploadMinutes();
}

QByteArray AppSettings::databaseKey()
{
    // A missing or blank key falls back to the built-in one, and the text is handed on as UTF-8
    // bytes.
    const QString key = ReadValue(SectionDatabase, QStringLiteral("Key"));
    return (key.isEmpty() ? defaultDatabaseKey() : key).toUtf8();
}

QString AppSettings::defaultDatabaseKey()
{
    // The key of every database file this program has created; changing it orphans them.
    return QStringLiteral("Zr4!mK8$wQ1n");
}
