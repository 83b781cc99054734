/*
 * Declares the import test doubles. FakeRecorderAccount answers from public fields a test sets
 * beforehand and logs recorder logins and bind numbers. RecordingUploadQueue keeps each record
 * handed to autoUpload and ignores the subject. RecordingObserver keeps the visibility and percent
 * calls, each in call order.
 */
#pragma once

#include "core/data/datafileinformation.h"
#include "core/data/subjectinfo.h"
#include "core/import/importobserver.h"
#include "core/import/recorderaccount.h"
#include "core/import/uploadqueue.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Stand-ins for the account, the upload page and the progress bar in import tests.
class FakeRecorderAccount : public RecorderAccount
{
public:
    // The defaults give a logged-in user "1001" of type 4 with no bound device, and binds that
    // succeed.
    bool loggedIn = true;
    int type = 4;
    QString user = QStringLiteral("1001");
    QString bound;
    bool bindSucceeds = true;
    QStringList recorderLogins;
    QStringList binds;

    bool isLoggedIn() const override { return loggedIn; }
    int userType() const override { return type; }
    QString userNumber() const override { return user; }
    QString boundDevice() const override { return bound; }
    int equipmentBind(const QString& number, QString& message) override;
    void startRecorderLogin(const QString& number) override { recorderLogins.append(number); }
};

class RecordingUploadQueue : public UploadQueue
{
public:
    void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) override;
    QList<DataFileInformation> records() const;

private:
    // Mutable so that the const records() can lock it.
    mutable QMutex m_mutex;
    QList<DataFileInformation> m_records;
};

class RecordingObserver : public ImportObserver
{
public:
    void progressVisible(bool visible) override;
    void progressValue(int percent) override;
    QList<int> values() const;
    QList<bool> visibility() const;

private:
    mutable QMutex m_mutex;
    // Values and visibility go in separate lists, so the order between the two kinds of call is
    // lost.
    QList<int> m_values;
    QList<bool> m_visible;
};
