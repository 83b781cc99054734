#pragma once

#include <QMutex>
#include <QString>

#include <atomic>

// Process-wide state of the plugged-in recorder: its root folder (the mount point; empty when unknown),
// its number, and whether an import is running. The root is written by the recorder watch on the GUI
// thread, the number by whoever identifies the recorder; the import mark is set by the thread that
// starts an import and cleared by the import worker. All of it may be read from any thread.
class RecorderState
{
public:
    static RecorderState& instance();

    QString root() const;
    void setRoot(const QString& root);
    QString number() const;
    void setNumber(const QString& number);

    // Takes the import mark; false when an import already holds it (only one import runs at a time).
    bool beginImport();
    void endImport();
    bool importInProgress() const { return m_importing.load(); }

private:
    RecorderState() = default;

    mutable QMutex m_mutex;
    QString m_root;
    QString m_number;
    std::atomic<bool> m_importing{false};
};
