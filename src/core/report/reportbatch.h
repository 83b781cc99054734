#pragma once

#include "core/data/reportinformation.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class WorkDeadline;

// Saves several reports as PDF files into one folder in one go. Each report gets a name of its own
// from its subject, start and data file (ReportFileName::forBatch), never a path, never the name of a
// file already in the folder nor of another report of the batch ("NAME (2).pdf" then). Reports are
// written one after the other by the caller's writer; a stop ends the report in hand at once and
// starts no other. What came of every report is kept for the summary.
class ReportBatch
{
public:
    struct Outcome
    {
        ReportInformation report;
        QString path;    // where the report was, or would have been, written
        QString failure; // the writer's reason; empty when written or never started
        bool written = false;
        bool stopped = false; // not written because the batch was stopped
    };

    // Fetches the report and writes it to path (complete or not at all), giving up when the deadline
    // passes or is cancelled; empty when written, else the user text of why not. Runs on run()'s thread.
    using Writer =
        std::function<QString(const ReportInformation& report, const QString& path, const WorkDeadline& deadline)>;
    // Before each report (done of total written or failed so far) and once at the end (total of total).
    using Progress = std::function<void(int done, int total, const ReportInformation* next)>;

    // perReport: the time each report's fetch and write may take; fallbackName: the name of a report
    // without a subject name, start or data file.
    ReportBatch(std::vector<ReportInformation> reports, QString folder, QString fallbackName,
                std::chrono::milliseconds perReport);

    // The paths the reports will be written to, in their order, given the files now in the folder.
    QStringList plannedPaths() const;

    // Writes every report (on the calling thread); the outcomes in the reports' order.
    std::vector<Outcome> run(const Writer& write, const Progress& progress);

    // From any thread: the report in hand is given up at once and no other is started.
    void stop();
    bool stopped() const { return m_stopped.load(); }

    const QString& folder() const { return m_folder; }

private:
    std::vector<ReportInformation> m_reports;
    QString m_folder;
    QString m_fallbackName;
    std::chrono::milliseconds m_perReport;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex; // guards m_current, written by run() and read by stop()
    WorkDeadline* m_current = nullptr;
};
