#pragma once

#include "core/data/currentuser.h"
#include "core/data/datafileinformation.h"
#include "core/data/datafiletransfer.h"
#include "core/transfer/transferobserver.h"
#include "core/transfer/transferslot.h"

#include <functional>

// The download page's transfer logic without its window: one download at a time on the page's
// current record; a finished download becomes a catalogue row in status 5 before the page hears of it.
// A failed or stopped download leaves its partial file (the next download extends it) and no row.
class DownloadController : private TransferObserver
{
public:
    enum class Start
    {
        Started,
        AlreadyLocal,
        Busy
    };

    // page: told of every event on the transfer thread; userNumber: whose catalogue rows change.
    explicit DownloadController(TransferObserver& page, std::function<QString()> userNumber = &CurrentUser::userNumber);
    ~DownloadController() override;
    DownloadController(const DownloadController&) = delete;
    DownloadController& operator=(const DownloadController&) = delete;

    // Makes a copy of the remote list's record the current one and downloads it, unless the recording
    // is already on this PC (the page then shows string 4015) or a download runs.
    Start start(const DataFileInformation& record);
    // Asks the running download to stop after its current request.
    void stop();
    bool isBusy() const { return m_slot.isBusy(); }
    // Waits until the running download, if any, has sent its final event and ended.
    void wait();

    const DataFileInformation& current() const { return m_current; }
    // Its download: the speed and remaining time are current while the page handles a progress event.
    const DataFileTransfer& transfer() const { return m_transfer; }

private:
    void transferEvent(int code, int percent) override;

    TransferObserver& m_page;
    std::function<QString()> m_userNumber;
    TransferSlot m_slot;
    DataFileInformation m_current;
    DataFileTransfer m_transfer; // after m_current: its thread ends before the row goes
};
