#pragma once

#include "sqlitedb.h"
#include "transferserver/transferstore.h"

#include <QMutex>

// What the transfer endpoint needs from the service's records, over a connection of its own: the
// endpoint calls it from its connection threads while the HTTP side uses the main connection.
class ServiceTransferStore : public TransferStore
{
public:
    // databasePath: the service's "service.db" (opened by the store first, so its tables exist);
    // stripFolder: where the reports' strip files are kept; demoFolder: where demo recordings are made.
    bool open(const QString& databasePath, const QString& stripFolder, const QString& demoFolder);

    bool isIssuedToken(const QByteArray& token) override;
    std::optional<qint64> registeredSize(const QByteArray& dataId) override;
    // Keeps the file's place and makes the recording's report (state 5, not viewed): figures measured
    // on the recording and its strip file. A file the ECG reader refuses gets plausible figures and
    // strips of a made-up rhythm, so that every report can be opened.
    void uploadComplete(const QByteArray& dataId, const QString& path) override;
    // An uploaded recording, or a demo recording, made on the first request for it.
    std::optional<QString> recordingPath(const QByteArray& dataId) override;
    std::optional<QByteArray> reportPages(const QByteArray& dataId) override;

private:
    std::optional<QString> demoRecordingPath(const QString& dataId);

    QMutex m_mutex;
    // Held while a demo recording is being made, so that two downloads of it do not make it twice.
    QMutex m_demoMutex;
    SqliteDb m_db;
    QString m_stripFolder;
    QString m_demoFolder;
};
