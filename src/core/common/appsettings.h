#pragma once

#include <QMutex>
#include <QString>

// The process-wide settings record filled from "MOVIRA.ini" in the configuration folder (ProgramPaths).
// Every value is kept as the text read from the file; callers convert at the point of use. Written only
// by Read() (on the GUI thread while the main window is being rebuilt), read from any thread: accessors
// return copies under a lock.
class AppSettings
{
public:
    static AppSettings& instance();

    // The reading procedure: sets the configuration file path in ProgramPaths, creates the file when
    // missing, sets the data root, defaults DEFAULT/LANGUAGE to "0" (written back), reads SERVER.
    bool Read();

    // One value from the configuration file; empty when the section or key is missing; cut to 259
    // characters. Section and key names are compared without regard to case.
    static QString ReadValue(const QString& section, const QString& key);
    // Writes one value, creating the section or key when missing. Errors are not reported.
    static void WriteValue(const QString& section, const QString& key, const QString& value);
    // Why the configuration file is refused (not a regular file, too large), in which case every value
    // reads as empty and the defaults apply; empty when the file is read.
    static QString FileRefusal();

    QString language() const;
    QString url() const;
    QString apiPort() const;
    QString tcpPort() const;
    QString autoUpMinTinute() const; // "Tinute": minute
    QString footer() const;
    QString showJianKangZhiDao() const; // "JianKangZhiDao": health guidance
    QString autoHeBin() const;          // "HeBin": merge
    QString reportTitle2() const;
    QString reportShowEndTime() const;
    QString showYiShengQianMing() const; // "YiShengQianMing": physician's signature
    QString dataRoot() const;

    // The UI font face chosen at each resource load.
    QString fontFace() const;
    void setFontFace(const QString& face);

    // The longest threshold of the automatic upload, in minutes: a recording runs for 7 days at most.
    static constexpr int MaxAutoUploadMinutes = 10080;

    // Minimum recording length in minutes for the automatic upload: AutoUpMinTinute, 60 when it is 0,
    // empty or not a number. A value outside 0 to MaxAutoUploadMinutes is brought within it (a negative
    // one to 0, so 60).
    int autoUploadMinutes() const;
    static int autoUploadMinutesOf(const QString& text);
    // D / 60 (truncated) > autoUploadMinutes()
    bool qualifiesForAutoUpload(qint64 durationSeconds) const;

    // DATABASE/Key: the 12-character page-codec key; the built-in default when the key is absent.
    static QByteArray databaseKey();
    static QString defaultDatabaseKey();

private:
    AppSettings() = default;
    QString member(const QString AppSettings::*field) const;

    mutable QMutex m_mutex;
    QString m_language;
    QString m_url;
    QString m_apiPort;
    QString m_tcpPort;
    QString m_autoUpMinTinute;
    QString m_footer;
    QString m_showJianKangZhiDao;
    QString m_autoHeBin;
    QString m_reportTitle2;
    QString m_reportShowEndTime;
    QString m_showYiShengQianMing;
    QString m_dataRoot;
    QString m_fontFace;
};
