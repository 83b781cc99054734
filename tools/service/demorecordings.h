#pragma once

#include <QString>
#include <QtGlobal>

// The demo account's recordings are registrations only until a download first asks for one: then the
// recording is made from the synthetic ECG, deterministically from what its registration says, written
// to disk a block at a time and served from there like an uploaded recording. Each is a single-lead
// recording (lead mode 1, the lead the recorder stores as V5) at 250 Hz, so that a day fits the
// recorder's 90 MiB limit of that mode and the upload limit of 1600 chunks.
namespace DemoRecordings {

struct Content
{
    qint64 startTime = 0; // seconds since 1970, the registration's start
    qint64 size = 0;      // the registered size in bytes
    int beatsPerMinute = 72;
};

// The size of a demo recording of `seconds`: the header and the frames.
qint64 sizeFor(qint64 seconds);

// Writes the recording of exactly content.size bytes to path, through a temporary file; false when the
// disk refuses or the size cannot hold a header.
bool write(const QString& path, const Content& content);

} // namespace DemoRecordings
