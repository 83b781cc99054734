#include "core/common/log.h"
#include "core/import/copyfilercd.h"
#include "core/import/importjob.h"
#include "core/import/importprompter.h"
#include "core/import/recorderscan.h"
#include "core/import/storedcopy.h"
#include "core/import/storenames.h"
#include "core/import/storetemporary.h"
#include "core/recording/readfilehead.h"
#include "core/recording/recordingrules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kFirstFileUnreadable = 4151;

// Name of a further part of one recording that alone outgrew its lead mode's limit.
QString partName(const QString& groupName, int part)
{
    if (part <= 1) {
        return groupName;
    }
    QString name = groupName;
    name.insert(name.size() - 4, QStringLiteral("_%1").arg(part));
    return name;
}

} // namespace

// The combined file the merging import is writing, and where in the current source it stands.
struct ImportJob::MergeGroup
{
    int segment = 0;       // segments already in the combined file
    int part = 1;          // part of the current source, beyond 1 once it alone outgrew the limit
    bool matching = false; // the combined file is a stored one that already holds these recordings
    QString firstPart;     // store name of the current source's first part
    QString name;
    QString destination;
    DATA_HEAD head;
    SegmentCopy io;

    // A new combined file grows under its temporary name until it is closed.
    QString written() const { return StoreTemporary::pathFor(destination); }
};

void ImportJob::dataMergeCopy()
{
    m_store = storeFolder();
    RecorderScanResult scan = RecorderScan::scan(m_context.root, true, m_prompter);
    if (scan.candidates.isEmpty()) {
        warnNoCandidates(scan);
        return;
    }
    if (m_store.isEmpty()) {
        warnNoStore();
        m_abandoned = static_cast<int>(scan.candidates.size());
        return;
    }
    StoreTemporary::removeLeftovers(m_store);
    QStringList& names = scan.candidates;
    std::sort(names.begin(), names.end());
    const QDir root(m_context.root);

    quint32 endPosition = 0;
    DATA_HEAD head = ReadFileHead(root.filePath(names.constFirst()), scan.total, endPosition);
    if (!prepareFirstHeadAndSubject(head, scan.total)) {
        m_abandoned = static_cast<int>(names.size());
        return;
    }

    MergeGroup group;
    for (int i = 0; i < names.size();) {
        if (stopRequested()) {
            // A combined file that already holds segments is closed (catalogued) below.
            MLOG_INFO(QStringLiteral("加载数据已停止"));
            break;
        }
        const QString& name = names.at(i);
        const QString source = root.filePath(name);
        const bool last = i == names.size() - 1;
        if (name.size() != RecordingRules::NameLength) {
            ++i;
            continue;
        }
        const bool wholeSource = group.io.sourceStart == DATA_HEAD::Size;
        if (wholeSource) {
            group.firstPart = RecordingRules::correctYear(name);
        }
        quint8 code = CopyResult::OpenFailed;
        if (group.segment == 0) {
            if (wholeSource) {
                group.part = 1;
                if (i > 0) {
                    head = ReadFileHead(source, scan.total, endPosition);
                }
                if (head.isAllZeroTimes() || head.leadMode() == 0 || head.storedLeadCount() <= 0) {
                    // Unreadable or damaged header: the file stays on the recorder (unless it was too short).
                    if (QFileInfo::exists(source)) {
                        ++m_notImported;
                    }
                    ++i;
                    continue;
                }
            }
            code = startGroup(source, head, group);
        } else {
            code = group.matching
                       ? StoredCopy::matchSegment(source, group.destination, group.head, group.segment, group.io)
                       : CopyFileRcd(m_progress, source, group.written(), group.head, group.segment, group.io);
        }
        if (finishSegment(code, source, last, head, group)) {
            ++i;
        }
    }
    if (group.segment > 0) {
        closeMergeGroup(group);
    }
    m_progress.finish();
    reportLeftOnRecorder();
}

bool ImportJob::prepareFirstHeadAndSubject(DATA_HEAD& head, qint64 total)
{
    if (head.isAllZeroTimes()) {
        m_prompter.warn(Prompter::Text::ofId(kFirstFileUnreadable), Prompter::Text::ofId(Prompter::kTitleNotice),
                        Prompter::Text::ofId(Prompter::kButtonOk), 0);
        return false;
    }
    SubjectInfo answers;
    answers.name = m_subject.name;
    answers.telephone = m_subject.telephone;
    answers.idCard = m_subject.idCard;
    answers.age = m_subject.age;
    qint64 start = head.startTime();
    if (m_prompter.askSubject(answers, &start)) {
        m_subject = answers;
        if (start > 0) {
            head.setStartTime(static_cast<qint32>(start));
        }
    }
    if (head.leadMode() == 0) {
        return false;
    }
    m_progress.setTotal(total);
    m_progress.show();
    if (head.storedLeadCount() <= 0) {
        warnZeroLeads();
        m_progress.finish();
        return false;
    }
    return true;
}

quint8 ImportJob::startGroup(const QString& source, const DATA_HEAD& head, MergeGroup& group)
{
    quint8 code = CopyResult::OpenFailed;
    SegmentCopy held = group.io;
    const StoreSlot slot = StoreNames::find(m_store, partName(group.firstPart, group.part), m_context.recorderNumber,
                                            m_context.userNumber, [&](const QString& stored) {
                                                held = group.io;
                                                code = StoredCopy::matchSegment(source, stored, head, 0, held);
                                                return code == CopyResult::Done || code == CopyResult::LimitReached;
                                            });
    group.name = slot.name;
    group.destination = m_store + group.name;
    if (group.part == 1) {
        group.firstPart = group.name;
    }
    group.matching = slot.alreadyStored;
    if (group.matching) {
        MLOG_INFO(QStringLiteral("文件已保存过，不再复制，%1").arg(source));
        group.head = StoredCopy::header(group.destination);
        group.io = held;
    } else {
        group.head = head;
        code = CopyFileRcd(m_progress, source, group.written(), group.head, group.segment, group.io);
    }
    return code;
}

bool ImportJob::finishSegment(quint8 code, const QString& source, bool last, DATA_HEAD& head, MergeGroup& group)
{
    if (code == CopyResult::WouldExceed || code == CopyResult::LimitReached) {
        return splitAtLimit(code, source, head, group);
    }
    group.io.sourceStart = DATA_HEAD::Size;
    if (code == CopyResult::OpenFailed || group.io.failed) {
        // The failed recording stays on the recorder. Segments copied before it form a combined
        // file of their own; later ones start a new file instead of leaving a gap inside this one.
        ++m_notImported;
        if (group.segment > 0) {
            closeMergeGroup(group);
        }
        group.segment = 0;
        group.matching = false;
        return true;
    }
    if (code != CopyResult::TooShort) {
        m_groupSources.append(source);
    }
    if (last) {
        closeMergeGroup(group);
    } else {
        ++group.segment;
    }
    return true;
}

bool ImportJob::splitAtLimit(quint8 code, const QString& source, DATA_HEAD& head, MergeGroup& group)
{
    const qint64 sourceSize = QFileInfo(source).size();
    const bool rest = code == CopyResult::LimitReached && group.io.sourceStop < sourceSize;
    if (code == CopyResult::LimitReached && !rest) {
        m_groupSources.append(source);
    }
    const int leads = group.head.storedLeadCount();
    if (!closeMergeGroup(group) && rest) {
        // The part of this recording stored so far has no row. The recording stays on the recorder
        // (a later part's row must not take it away), and its rest waits with it: the next import
        // finds that part stored, adds its row and goes on from there.
        ++m_notImported;
        group.io.sourceStart = DATA_HEAD::Size;
        return true;
    }
    if (rest) {
        // The rest of this recording continues in a further file starting where the data stopped.
        const qint64 stored = ((group.io.sourceStop - group.io.sourceStart) / leads) / 2 / group.head.durationRate();
        head.setStartTime(static_cast<qint32>(group.head.startTime() + stored));
        head.setEndTime(static_cast<qint32>(
            head.startTime() + group.head.durationForSize(sourceSize - group.io.sourceStop + DATA_HEAD::Size)));
        group.io.sourceStart = group.io.sourceStop;
        ++group.part;
        return false;
    }
    group.io.sourceStart = DATA_HEAD::Size;
    // LimitReached: the whole source is stored; WouldExceed: the same file starts the next combined file.
    return code == CopyResult::LimitReached;
}

bool ImportJob::closeMergeGroup(MergeGroup& group)
{
    bool catalogued = false;
    if (group.matching || StoreTemporary::commit(group.written(), group.destination)) {
        catalogued = closeGroup(group.name, group.head, group.destination, group.head.storedLeadCount());
    } else {
        // Its recordings stay on the recorder, none of them stored.
        m_notImported += static_cast<int>(m_groupSources.size());
        m_groupSources.clear();
        m_progress.finish();
    }
    group.segment = 0;
    group.matching = false;
    return catalogued;
}
