#pragma once

#include "core/import/importprompter.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>

#include <optional>

// Answers the import's questions from values given beforehand (command line, tests). A question is
// recognised by the string id of its message, whatever the language of its text. A confirmation
// without a given answer counts as declined and is remembered, so the caller can fail with its text.
// The subject dialog is confirmed with the given subject, or cancelled when none was given.
class PresetImportPrompter : public ImportPrompter
{
public:
    void setSubject(const SubjectInfo& subject) { m_subject = subject; }
    // A start time to enter in the subject dialog (seconds since 1970).
    void setStartTime(qint64 start) { m_startTime = start; }
    // The answer to the confirmation box whose message has this string id.
    void setAnswer(int messageId, bool yes) { m_answers.insert(messageId, yes); }

    bool askSubject(SubjectInfo& subject, qint64* startTime) override;
    int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) override;
    bool confirm(const Text& message, const Text& title) override;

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
    QMap<int, bool> m_answers;
    QList<QPair<QString, QString>> m_warnings;
    QString m_unanswered;
    int m_subjectDialogs = 0;
    qint64 m_shownStart = 0;
};
