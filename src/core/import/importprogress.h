#pragma once

#include <QtGlobal>

class ImportObserver;

// Progress of one import: bytes copied against the total the import means to copy, reported to the
// observer as a whole percentage each time it changes.
class ImportProgress
{
public:
    explicit ImportProgress(ImportObserver& observer);

    void setTotal(qint64 total) { m_total = total; }
    qint64 total() const { return m_total; }
    // Takes a file the import will not copy after all off the total.
    void dropFromTotal(qint64 bytes) { m_total -= bytes; }

    // Adds copied bytes and reports the new percentage when it changed.
    void addCopied(qint64 bytes);
    // Starts counting a new file from `copied` (the segment copier counts per segment).
    void restartCount(qint64 copied);

    void show();   // value 0, bar shown
    void finish(); // value 100, bar hidden

private:
    void report(int percent);

    ImportObserver& m_observer;
    qint64 m_total = 0;
    qint64 m_copied = 0;
    int m_last = -1;
};
