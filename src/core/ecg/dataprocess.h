#pragma once

#include "ecgsamplesource.h"

#include <QObject>
#include <QString>
#include <memory>
#include <stop_token>
#include <thread>

// Opens one recording for the ECG tab on a worker thread of its own, started by the constructor: the
// header is read and the first screen's samples are made, then the object emits dataReady(1) on its own
// (the GUI) thread; the rest of the recording is read as the view asks for it (EcgSampleSource), with a
// prefetching worker. Before dataReady, recording() is null. A recording that cannot be opened emits
// openFailed instead and keeps the reason in errorText() and failure().
// Destroying the object stops the worker and waits for it; a data-ready event still queued for a
// destroyed object is discarded with it.
class CDataProcess : public QObject
{
    Q_OBJECT

public:
    // Samples made before the recording is announced: 65 s at 500 Hz, the first screen at 1x on any
    // screen (1920 pixels are 48 s).
    static constexpr qint64 FirstScreenSamples = 4 * EcgBlockMaker::BlockSamples;

    explicit CDataProcess(const QString& path, QObject* parent = nullptr);
    ~CDataProcess() override;

    QString fileName() const { return m_fileName; }
    QString path() const { return m_path; }
    // The opened recording; null until dataReady.
    const EcgSampleSource* recording() const { return m_recording.get(); }
    // Why the recording could not be opened; empty while opening and after success.
    QString errorText() const { return m_errorText; }
    EcgFileInfo::Failure failure() const { return m_failure; }
    // How many samples the shown trace lags the file by (the display filter's half window), so that a
    // place found in the file (a beat) is drawn where the trace shows it; 0 before dataReady.
    qint64 displayLag() const;

Q_SIGNALS:
    void dataReady(int ready);
    void openFailed();

private:
    // The worker routine: 1 when the recording is ready to show, 0 when it gave up or was asked to stop.
    int DataProc(std::stop_token stop);
    void finish();

    const QString m_path;
    const QString m_fileName;
    // Written by the worker before it posts finish(); read on the GUI thread only in finish().
    EcgSampleSource::Opened m_opened;
    std::unique_ptr<EcgSampleSource> m_recording;
    QString m_errorText;
    EcgFileInfo::Failure m_failure = EcgFileInfo::Failure::None;
    // Last: destroyed first, so the worker is stopped and joined before what it writes goes.
    std::jthread m_worker;
};
