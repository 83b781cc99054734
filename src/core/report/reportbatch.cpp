/*
 * Plans every report's path before writing any, then runs the writer on each report in turn while
 * stop() may come from another thread. The two threads meet through the atomic stop flag and,
 * under the mutex, a pointer to the deadline of the report in hand, which stop() cancels.
 */
#include "core/report/reportbatch.h"

#include "core/common/workdeadline.h"
#include "core/report/reportfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

ReportBatch::ReportBatch(std::vector<ReportInformation> reports, QString folder, QString fallbackName,
                         std::chrono::milliseconds perReport)
    : m_reports(std::move(reports))
    , m_folder(std::move(folder))
    , m_fallbackName(std::move(fallbackName))
    , m_perReport(perReport)
{
}

QStringList ReportBatch::plannedPaths() const
{
    const QDir folder(m_folder);
    // Names are compared without case: two names that differ only so are one file on many systems.
    QSet<QString> taken;
    QStringList paths;
    for (const ReportInformation& report : m_reports) {
        const QString name = ReportFileName::forBatch(report.name, report.startTime, report.fileName, m_fallbackName);
        QString candidate = name;
        // Example: if "A.pdf" is in the folder or already taken by this batch, the loop tries "A
        // (2).pdf", then "A (3).pdf", until one name is free in both.
        for (int n = 2; taken.contains(candidate.toCaseFolded()) || QFileInfo::exists(folder.filePath(candidate));
             ++n) {
            candidate = ReportFileName::numbered(name, n);
        }
        taken.insert(candidate.toCaseFolded());
        paths.append(folder.filePath(candidate));
    }
    return paths;
}

std::vector<ReportBatch::Outcome> ReportBatch::run(const Writer& write, const Progress& progress)
{
    // Paths are fixed once here, so a file that appears in the folder during the run is not
    // checked again.
    const QStringList paths = plannedPaths();
    const int total = int(m_reports.size());
    std::vector<Outcome> outcomes;
    for (int i = 0; i < total; ++i) {
        Outcome outcome{m_reports[size_t(i)], paths.at(i), QString(), false, false};
        // Once stopped, each remaining report is recorded as stopped without calling progress or
        // the writer.
        if (m_stopped.load()) {
            outcome.stopped = true;
            outcomes.push_back(outcome);
            continue;
        }
        progress(i, total, &m_reports[size_t(i)]);
        WorkDeadline deadline(m_perReport);
        {
            const std::lock_guard lock(m_mutex);
            m_current = &deadline;
        }
        // A stop that came between the check above and the deadline's publication still reaches it.
        if (m_stopped.load()) {
            deadline.cancel();
        }
        outcome.failure = write(outcome.report, outcome.path, deadline);
        {
            const std::lock_guard lock(m_mutex);
            // The pointer is cleared before the local deadline goes out of scope, so stop() never
            // cancels a destroyed object.
            m_current = nullptr;
        }
        // A report the writer finished counts as written even when the stop came meanwhile.
        outcome.written = outcome.failure.isEmpty();
        // A failure under a cancelled deadline counts as a stop, and its text is dropped so the
        // summary does not show it as an error.
        outcome.stopped = !outcome.written && deadline.cancelled();
        if (outcome.stopped) {
            outcome.failure.clear();
        }
        outcomes.push_back(outcome);
    }
    progress(total, total, nullptr);
    return outcomes;
}

void ReportBatch::stop()
{
    m_stopped = true;
    const std::lock_guard lock(m_mutex);
    if (m_current != nullptr) {
        m_current->cancel();
    }
}
