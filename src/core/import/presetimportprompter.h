#pragma once

#include "core/import/importprompter.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>

#include <optional>

// Answers the import's questions from values given beforehand (command line, tests). A confirmation
// without a given answer counts as declined and is remembered, so the caller can fail with its text.
// The subject dialog is confirmed with the given subject, or cancelled when none was given.
class PresetImportPrompter : public ImportPrompter
{
public:
    void setSubject(const SubjectInfo& subject) { m_subject = subject; }
    // A start time to enter in the subject dialog (seconds since 1970).
    void setStartTime(qint64 start) { m_startTime = start; }
    // The answer to the confirmation box with this title.
    void setAnswer(const QString& title, bool yes) { m_answers.insert(title, yes); }

    bool askSubject(SubjectInfo& subject, qint64* startTime) override;
    void warn(const QString& title, const QString& text, int autoCloseMs = 0) override;
    bool confirm(const QString& title, const QString& text) override;

    // (title, text) of every warning shown so far.
    QList<QPair<QString, QString>> warnings() const;
    // Text of the first confirmation that had no answer; empty when all were answered.
    QString unanswered() const;
    // How often the subject dialog was opened, and the start time it was last shown with (0: none).
    int subjectDialogs() const;
    qint64 shownStartTime() const;

private:
    mutable QMutex m_mutex;
    std::optional<SubjectInfo> m_subject;
    std::optional<qint64> m_startTime;
    QMap<QString, bool> m_answers;
    QList<QPair<QString, QString>> m_warnings;
    QString m_unanswered;
    int m_subjectDialogs = 0;
    qint64 m_shownStart = 0;
};
