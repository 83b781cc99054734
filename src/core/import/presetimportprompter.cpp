#include "core/import/presetimportprompter.h"

bool PresetImportPrompter::askSubject(SubjectInfo& subject, qint64* startTime)
{
    QMutexLocker lock(&m_mutex);
    ++m_subjectDialogs;
    m_shownStart = startTime ? *startTime : 0;
    if (!m_subject) {
        return false;
    }
    subject = *m_subject;
    if (startTime && m_startTime) {
        *startTime = *m_startTime;
    }
    return true;
}

void PresetImportPrompter::warn(const QString& title, const QString& text, int autoCloseMs)
{
    Q_UNUSED(autoCloseMs);
    QMutexLocker lock(&m_mutex);
    m_warnings.append({title, text});
}

bool PresetImportPrompter::confirm(const QString& title, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    const auto answer = m_answers.constFind(title);
    if (answer == m_answers.constEnd()) {
        if (m_unanswered.isEmpty()) {
            m_unanswered = text;
        }
        return false;
    }
    return *answer;
}

QList<QPair<QString, QString>> PresetImportPrompter::warnings() const
{
    QMutexLocker lock(&m_mutex);
    return m_warnings;
}

QString PresetImportPrompter::unanswered() const
{
    QMutexLocker lock(&m_mutex);
    return m_unanswered;
}

int PresetImportPrompter::subjectDialogs() const
{
    QMutexLocker lock(&m_mutex);
    return m_subjectDialogs;
}

qint64 PresetImportPrompter::shownStartTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_shownStart;
}
