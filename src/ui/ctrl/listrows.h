#pragma once

#include <QString>

// The rows the list pages hand to their lists: every cell already formatted as display text, except
// the codes that the lists look up in their code tables. The pages fill them from the catalogue and
// the service's lists.

// A local recording (upload list).
struct UploadListRow
{
    QString fileName;
    QString fileSize;
    QString startTime;
    QString duration;
    int status = -1;
    QString name;
    // The transfer queue's word on the row (waiting, retrying with its reason); shown instead of the
    // status while set.
    QString queueNote;
};

// The quality column of a local recording: what the local analysis found, if anything yet.
struct UploadQualityCell
{
    enum class State
    {
        None,     // not analysed, and no analysis asked for
        Pending,  // waiting for the background analysis or being analysed
        Known,    // verdict and usable percentage
        Unusable, // the analysis could not read the file: reason
    };
    State state = State::None;
    int verdictTextId = 0;
    int usablePercent = 0;
    QString reason;
};

// A recording held by the service (download list).
struct DownloadListRow
{
    QString fileName;
    QString fileSize;
    QString startTime;
    QString duration;
    QString uploadTime;
    QString name;
    int status = 3; // the catalogue's code: 3 not on this PC, 5 downloaded
    // The download queue's word on the row (waiting, downloading n %, retrying or failed with the reason);
    // shown instead of the status while set.
    QString queueNote;
};

// An expert report (report list).
struct ReportListRow
{
    int state = -1;
    QString fileName;
    QString startTime;
    QString duration;
    QString uploadTime;
    QString releaseTime;
    QString name;
};
