/*
 * Imports a recorder's recordings into the user's store folder and catalogues what it stored.
 * dataCopy copies each candidate as it is through copyOne: the copy grows under a temporary name,
 * is flushed and committed to its store name, and only then is it catalogued, which adds a row,
 * removes the sources from the recorder and may offer the file for upload. m_notImported,
 * m_keptOnRecorder and m_abandoned count what stayed on the recorder. closeGroup catalogues a
 * combined file, deriving its end time from its size.
 */
#include "core/import/importjob.h"

#include "core/common/filecopy.h"
#include "core/common/fileio.h"
#include "core/common/filesync.h"
#include "core/common/log.h"
#include "core/common/regularfile.h"
#include "core/data/datafileinformation.h"
#include "core/import/addrcdinfo.h"
#include "core/import/importprompter.h"
#include "core/import/localstore.h"
#include "core/import/recorderscan.h"
#include "core/import/storedcopy.h"
#include "core/import/storenames.h"
#include "core/import/storetemporary.h"
#include "core/import/uploadqueue.h"
#include "core/recording/recordingrules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Text = Prompter::Text;

// Read size of the plain import.
constexpr qint64 PlainChunkSize = 65536;

constexpr int kImportStarts = 4022;
constexpr int kTitleError = 4123;
constexpr int kNotImported = 4140;
constexpr int kZeroLeads = 4148;
constexpr int kNoStore = 4149;
constexpr int kKeptOnRecorder = 4150;

} // namespace

ImportJob::ImportJob(Context context, SubjectInfo& subject, ImportPrompter& prompter, ImportObserver& observer,
                     UploadQueue& uploads)
    : m_context(std::move(context))
    , m_subject(subject)
    , m_prompter(prompter)
    , m_uploads(uploads)
    , m_progress(observer)
{
}

QString ImportJob::storeFolder() const
{
    return LocalStore::folder(m_context.settings.dataRoot, m_context.settings.programDir, m_context.userNumber,
                              m_context.recorderNumber);
}

void ImportJob::warnZeroLeads()
{
    m_prompter.warn(Text::ofId(kZeroLeads), Text::ofId(kTitleError), Text::ofId(Prompter::kButtonOk), 0);
}

void ImportJob::warnNoCandidates(const RecorderScanResult& scan)
{
    m_prompter.warn(Text::ofId(RecorderScan::noCandidatesTextId(scan)), Text::ofId(Prompter::kTitleNotice),
                    Text::ofId(Prompter::kButtonOk), 0);
}

void ImportJob::warnNoStore()
{
    m_prompter.warn(Text::ofId(kNoStore), Text::ofId(kTitleError), Text::ofId(Prompter::kButtonOk), 0);
}

bool ImportJob::stopRequested() const
{
    return m_context.stop.stop_requested();
}

void ImportJob::dataCopy()
{
    // No start time is asked here (nullptr); a declined question keeps the subject as it was.
    SubjectInfo answers;
    if (m_prompter.askSubject(answers, nullptr)) {
        m_subject = answers;
    }
    m_store = storeFolder();
    RecorderScanResult scan = RecorderScan::scan(m_context.root, false, m_prompter);
    if (scan.candidates.isEmpty()) {
        warnNoCandidates(scan);
        return;
    }
    if (m_store.isEmpty()) {
        warnNoStore();
        // With no store folder every candidate counts as abandoned.
        m_abandoned = static_cast<int>(scan.candidates.size());
        return;
    }
    // Clears the store's temporary leftovers before this import writes its own.
    StoreTemporary::removeLeftovers(m_store);
    m_prompter.warn(Text::ofId(kImportStarts), Text::ofId(Prompter::kTitleNotice), Text::ofId(Prompter::kButtonOk),
                    1000);
    m_progress.setTotal(scan.total);
    m_progress.show();
    for (int i = 0; i < scan.candidates.size(); ++i) {
        if (stopRequested()) {
            MLOG_INFO(QStringLiteral("加载数据已停止"));
            break;
        }
        if (!copyOne(scan.candidates.at(i), scan, i)) {
            // Abandoned counts the failing file and all after it: 5 candidates failing at index 2
            // give 3.
            m_abandoned = static_cast<int>(scan.candidates.size()) - i;
            break;
        }
    }
    m_progress.finish();
    reportLeftOnRecorder();
}

bool ImportJob::copyOne(const QString& name, RecorderScanResult& scan, int index)
{
    const QString source = QDir(m_context.root).filePath(name);
    // A name of the wrong length is skipped without counting as not imported.
    if (name.size() != RecordingRules::NameLength) {
        return true;
    }
    const QString correctedName = RecordingRules::correctYear(name);

    QFile in;
    if (!RegularFile::openForReading(in, source, RegularFile::Links::Refuse).isEmpty()) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(source));
        ++m_notImported;
        return true;
    }
    const qint64 size = in.size();
    // A file below the minimum size holds nothing to store: it is deleted from the recorder and
    // counted nowhere.
    if (size < RecordingRules::MinimumFileSize) {
        in.close();
        QFile::remove(source);
        return true;
    }
    const QByteArray bytes = in.read(DATA_HEAD::Size);
    if (bytes.size() != DATA_HEAD::Size) {
        MLOG_DEBUG(QStringLiteral("读取文件头失败，%1").arg(source));
        // Dropping its size from the total keeps the progress able to reach its end.
        m_progress.dropFromTotal(size);
        ++m_notImported;
        return true;
    }
    DATA_HEAD head = DATA_HEAD::fromBytes(bytes);
    head.applyLeadModeCorrection();
    // No stored leads stops the whole import (false), not just this file.
    if (head.storedLeadCount() <= 0) {
        warnZeroLeads();
        return false;
    }
    // The end time is set from the file's size, replacing the header's.
    head.setEndTime(static_cast<qint32>(head.startTime() + head.durationForSize(size)));

    // The predicate lets find report a stored file that already is a copy of this source, so it is
    // not stored twice.
    const StoreSlot slot = StoreNames::find(
        m_store, correctedName, m_context.recorderNumber, m_context.userNumber,
        [&source, &head](const QString& stored) { return StoredCopy::isCopyOf(stored, source, head); });
    const QString destinationName = slot.name;
    // The caller's candidate list now holds the store name in place of the recorder's.
    scan.candidates[index] = destinationName;
    const QString destination = m_store + destinationName;
    // Already stored: nothing is copied, but catalogue still adds a missing row and removes the
    // source from the recorder.
    if (slot.alreadyStored) {
        MLOG_INFO(QStringLiteral("文件已保存过，不再复制，%1").arg(source));
        m_progress.dropFromTotal(size);
        in.close();
        catalogue(destinationName, head, destination, size, {source});
        return true;
    }

    const QString temporary = StoreTemporary::pathFor(destination);
    QFile out(temporary);
    // NewOnly makes the open fail rather than write into an existing temporary file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        MLOG_DEBUG(QStringLiteral("打开文件失败，%1").arg(temporary));
        m_progress.dropFromTotal(size);
        ++m_notImported;
        return true;
    }
    if (FileIo::write(out, head.data(), DATA_HEAD::Size) != DATA_HEAD::Size) {
        MLOG_DEBUG(QStringLiteral("写文件头失败，%1").arg(temporary));
        m_progress.dropFromTotal(size);
        out.close();
        QFile::remove(temporary);
        ++m_notImported;
        return true;
    }
    m_progress.addCopied(DATA_HEAD::Size);

    // ok only when every byte after the header was copied; PlainChunkSize bounds each read.
    bool ok = FileCopy::copyRange(in, out, size - DATA_HEAD::Size, PlainChunkSize,
                                  [this](qint64 done) { m_progress.addCopied(done); })
              == size - DATA_HEAD::Size;
    // The recording leaves the recorder only once its copy and the folder entry are on the disk.
    if (ok && !FileSync::syncFile(out)) {
        ok = false;
    }
    if (!ok) {
        // The recording stays on the recorder; a partial copy would only be mistaken for a whole one.
        MLOG_DEBUG(QStringLiteral("读取文件失败，%1").arg(source));
        out.close();
        QFile::remove(temporary);
        ++m_notImported;
        return true;
    }
    out.close();
    in.close();
    // A failed commit leaves the source on the recorder, counted as not imported.
    if (!StoreTemporary::commit(temporary, destination)) {
        ++m_notImported;
        return true;
    }
    catalogue(destinationName, head, destination, size, {source});
    return true;
}

bool ImportJob::catalogue(const QString& name, const DATA_HEAD& head, const QString& path, qint64 size,
                          const QStringList& sources)
{
    // A row made by an earlier import is kept: the file is still reported stored and its sources
    // removed, without a second row or upload offer.
    const bool known = RcdInfoExists(name, m_context.recorderNumber, m_context.userNumber);
    // Without a row no source is removed, and all of them count as not imported.
    if (!known && !AddRcdInfo(name, head, path, m_subject.name, size, m_context.recorderNumber, m_context.userNumber)) {
        m_notImported += static_cast<int>(sources.size());
        return false;
    }
    m_stored.append(RecordingKey{name, m_context.recorderNumber, m_context.userNumber, path});
    // The first recording of a combined file goes last: an import killed while removing them leaves that
    // first one on the recorder, so the next import matches what is left against the stored file instead
    // of storing the rest a second time under another name.
    for (auto it = sources.crbegin(); it != sources.crend(); ++it) {
        const QString& source = *it;
        // A source that cannot be removed is stored all the same and only reported at the end.
        if (!m_context.removeFromRecorder(source)) {
            MLOG_DEBUG(QStringLiteral("删除文件失败，%1").arg(source));
            ++m_keptOnRecorder;
        }
    }
    // A recording catalogued by an earlier import was offered to the upload then.
    if (!known) {
        autoUploadCheck(name, head, path, size);
    }
    return true;
}

void ImportJob::reportLeftOnRecorder()
{
    // Each counter gives at most one warning, whatever its value.
    if (m_notImported > 0) {
        m_prompter.warn(Text::ofId(kNotImported), Text::ofId(Prompter::kTitleNotice), Text::ofId(Prompter::kButtonOk),
                        0);
    }
    if (m_keptOnRecorder > 0) {
        m_prompter.warn(Text::ofId(kKeptOnRecorder), Text::ofId(Prompter::kTitleNotice),
                        Text::ofId(Prompter::kButtonOk), 0);
    }
}

void ImportJob::autoUploadCheck(const QString& name, const DATA_HEAD& head, const QString& path, qint64 size)
{
    // Only recordings with a subject name are offered for upload.
    if (m_subject.name.isEmpty()) {
        return;
    }
    DataFileInformation record;
    record.m_fileName = name;
    record.m_deviceNumber = m_context.recorderNumber;
    record.m_size = size;
    record.m_startTime =
        QDateTime::fromSecsSinceEpoch(head.startTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record.m_duration = head.endTime() - head.startTime();
    record.m_status = 0;
    record.m_localPath = path;
    record.m_personName = m_subject.name;
    // Whole minutes, strictly more than the setting: with 30, a duration of 1859 s gives 30 and is
    // not offered, 1860 s gives 31 and is.
    if (record.m_duration / 60 > m_context.settings.autoUploadMinutes) {
        m_uploads.autoUpload(record, m_subject);
    }
}

// head is a copy, so the new end time reaches only the catalogue row, not the caller's header.
bool ImportJob::closeGroup(const QString& name, DATA_HEAD head, const QString& path, int leads)
{
    const qint64 size = QFileInfo(path).size();
    // The header's own rate as it stands; a rate of 0 or less (a damaged header) counts as 500 rather
    // than dividing by it.
    const qint64 rate = head.samplingRate() > 0 ? head.samplingRate() : 500;
    // Example: 180500 bytes, 3 leads at rate 500 give (180000 / 3) / 2 / 500 = 60 seconds after
    // the start time.
    head.setEndTime(
        static_cast<qint32>(head.startTime() + ((static_cast<qint64>(size) - DATA_HEAD::Size) / leads) / 2 / rate));
    // m_groupSources is cleared whether or not cataloguing succeeded.
    const bool catalogued = catalogue(name, head, path, size, m_groupSources);
    m_groupSources.clear();
    m_progress.finish();
    return catalogued;
}
