/*
 * Implements the import prompter from preset answers without showing anything, recording each
 * question under one mutex so the asking worker thread and a later reader see consistent values.
 */
#include "core/import/presetimportprompter.h"

#include "core/common/uitext.h"

namespace {

// Without a user interface the texts are those core knows in the program's default language.
QString shown(const Prompter::Text& text)
{
    // A non-empty literal wins; only an empty literal falls back to the text of its id.
    return text.literal.isEmpty() ? UiText::text(text.id) : text.literal;
}

} // namespace

bool PresetImportPrompter::askSubject(SubjectInfo& subject, qint64* startTime)
{
    QMutexLocker lock(&m_mutex);
    ++m_subjectDialogs;
    // Recorded before the preset is checked, so a cancelled dialog still counts and keeps the
    // start time it was offered; a null pointer records 0.
    m_shownStart = startTime ? *startTime : 0;
    if (!m_subject) {
        return false;
    }
    subject = *m_subject;
    // Without a preset start time the offered one is left unchanged, as if the user kept it.
    if (startTime && m_startTime) {
        *startTime = *m_startTime;
    }
    return true;
}

int PresetImportPrompter::warn(const Text& message, const Text& title, const Text& button, int autoCloseMs)
{
    Q_UNUSED(button);
    Q_UNUSED(autoCloseMs);
    QMutexLocker lock(&m_mutex);
    m_warnings.append({shown(title), shown(message)});
    // Returns 2 at once, whatever button or auto-close time was given; nothing waits.
    return 2;
}

bool PresetImportPrompter::confirm(const Text& message, const Text& title)
{
    Q_UNUSED(title);
    QMutexLocker lock(&m_mutex);
    const auto answer = m_answers.constFind(message.id);
    if (answer == m_answers.constEnd()) {
        // Only the first unanswered message is kept, so unanswered() names the earliest question
        // that had no preset answer.
        if (m_unanswered.isEmpty()) {
            m_unanswered = shown(message);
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
