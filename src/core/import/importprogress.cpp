/*
 * Turns bytes copied into a whole percentage of the import's total and passes only changed values
 * to the observer; show resets the count before the bar appears, and finish forces 100 before
 * hiding it.
 */
#include "core/import/importprogress.h"

#include "core/import/importobserver.h"

#include <algorithm>

ImportProgress::ImportProgress(ImportObserver& observer)
    : m_observer(observer)
{
}

void ImportProgress::addCopied(qint64 bytes)
{
    m_copied += bytes;
    if (m_total > 0) {
        // With a total of 1000 and 250 copied this reports 25; a count past the total is held at
        // 100.
        report(static_cast<int>(std::clamp<qint64>(m_copied * 100 / m_total, 0, 100)));
    }
}

void ImportProgress::restartCount(qint64 copied)
{
    m_copied = 0;
    addCopied(copied);
}

void ImportProgress::show()
{
    m_copied = 0;
    report(0);
    m_observer.progressVisible(true);
}

void ImportProgress::finish()
{
    report(100);
    m_observer.progressVisible(false);
}

void ImportProgress::report(int percent)
{
    if (percent != m_last) {
        m_last = percent;
        m_observer.progressValue(percent);
    }
}
