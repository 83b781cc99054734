#pragma once

#include "ecgloader.h"

#include <QObject>
#include <QString>
#include <memory>
#include <stop_token>
#include <thread>

// Loads one recording for the ECG tab on a worker thread of its own, started by the constructor.
// When the load is complete the object emits dataReady(1) on its own (the GUI) thread; before that,
// recording() is null and nothing of the load may be read. A load that gives up emits nothing, except
// for a failed allocation, which emits loadFailed with a text for the user.
// Destroying the object cancels the worker and waits for it; a data-ready event still queued for a
// destroyed object is discarded with it.
class CDataProcess : public QObject
{
    Q_OBJECT

public:
    explicit CDataProcess(const QString& path, QObject* parent = nullptr);
    ~CDataProcess() override;

    QString fileName() const { return m_fileName; }
    QString path() const { return m_path; }
    // The loaded recording; null until dataReady.
    const EcgRecording* recording() const { return m_recording.get(); }
    // Why the load ended early; empty while loading and after success.
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void dataReady(int ready);
    void loadFailed(const QString& text);

private:
    // The worker routine: 1 when the data are complete, 0 when it gave up or was asked to stop.
    int DataProc(std::stop_token stop);
    void finish();

    const QString m_path;
    const QString m_fileName;
    // Written by the worker before it posts finish(); read on the GUI thread only in finish().
    EcgLoader::Result m_result;
    std::unique_ptr<EcgRecording> m_recording;
    QString m_errorText;
    // Last: destroyed first, so the worker is stopped and joined before what it writes goes.
    std::jthread m_worker;
};
