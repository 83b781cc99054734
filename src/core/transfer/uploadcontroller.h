#pragma once

#include "core/data/currentuser.h"
#include "core/data/datafileinformation.h"
#include "core/data/datafiletransfer.h"
#include "core/import/uploadqueue.h"
#include "core/transfer/transferobserver.h"
#include "core/transfer/transferslot.h"

#include <functional>

// The upload page's transfer logic without its window: one upload at a time on the page's current
// record, the catalogue changes its events make (started: status 1, finished: status 2; a failed or
// stopped upload is no longer uploading and goes back to 0, or to the status it had before, if that
// was past uploading), and the automatic uploads the import hands over.
//
// The page is told of each event after the catalogue has changed, on the transfer thread (see
// TransferObserver). The owner stops the import before destroying the controller: a destroyed
// controller stops its upload and waits for the thread.
class UploadController : public UploadQueue, private TransferObserver
{
public:
    // The page: told of every event, and of an automatic upload that could not start.
    class Page : public TransferObserver
    {
    public:
        virtual void refused(const QString& message) = 0;
    };

    // userNumber: whose catalogue rows change.
    explicit UploadController(Page& page, std::function<QString()> userNumber = &CurrentUser::userNumber);
    ~UploadController() override;
    UploadController(const UploadController&) = delete;
    UploadController& operator=(const UploadController&) = delete;

    // Makes a copy of record the current one and uploads it with the subject's texts: 1 when the
    // thread runs; 0 with message when an upload is already running or the registration failed. The
    // running upload counts until the page has handled its final event.
    int start(const DataFileInformation& record, const SubjectInfo& subject, QString& message);
    // Waits, on the calling thread, until no upload of this controller runs, then uploads the record
    // as start() does; a refusal goes to Page::refused().
    void autoUpload(const DataFileInformation& record, const SubjectInfo& subject) override;
    // Asks the running upload to stop after its current chunk.
    void stop();
    bool isBusy() const { return m_slot.isBusy(); }
    // Waits until the running upload, if any, has sent its final event and ended.
    void wait();

    // The record being uploaded; its status is the one last stored in the catalogue.
    const DataFileInformation& current() const { return m_current; }
    // Its upload: the speed and remaining time are current while the page handles a progress event.
    const DataFileTransfer& transfer() const { return m_transfer; }

private:
    int begin(const DataFileInformation& record, const SubjectInfo& subject, QString& message);
    void transferEvent(int code, int percent) override;
    void storeStatus(int status);

    Page& m_page;
    std::function<QString()> m_userNumber;
    TransferSlot m_slot;
    DataFileInformation m_current;
    // The row's status when its upload began: a stopped re-upload of an uploaded row keeps it.
    int m_statusBefore = 0;
    DataFileTransfer m_transfer; // after m_current: its thread ends before the row goes
};
