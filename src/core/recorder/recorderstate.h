#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// Process-wide state of the plugged-in recorder: its root folder (the mount point; empty when unknown),
// its number, for whom its arrival was checked, and whether an import is running. The root and the
// arrival marks are written by the recorder watch on the GUI thread, the number by whoever identifies
// the recorder; the import mark is set by the thread that starts an import and cleared by the import
// worker. All of it may be read from any thread.
class RecorderState
{
public:
    static RecorderState& instance();

    QString root() const;
    void setRoot(const QString& root);
    QString number() const;
    void setNumber(const QString& number);

    // The arrival check of the present recorder runs once for each user who logs in while it is there:
    // true the first time for `user`, false after that until another root is set. A window rebuilt
    // with the recorder still plugged in is not a new arrival.
    bool claimArrivalCheck(const QString& user);

    // Takes the import mark; false when an import already holds it (only one import runs at a time).
    bool beginImport();
    void endImport();
    bool importInProgress() const { return m_importing.load(); }

private:
    RecorderState() = default;

    mutable QMutex m_mutex;
    QString m_root;
    QString m_number;
    QStringList m_checkedUsers; // whose arrival check of m_root has run
    std::atomic<bool> m_importing{false};
};
