#include "core/common/log.h"
#include "core/import/copyfilercd.h"
#include "core/import/importjob.h"
#include "core/import/importprompter.h"
#include "core/import/recorderscan.h"
#include "core/import/storedcopy.h"
#include "core/import/storenames.h"
#include "core/recording/readfilehead.h"
#include "core/recording/recordingrules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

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

void ImportJob::dataMergeCopy()
{
    m_store = storeFolder();
    RecorderScanResult scan = RecorderScan::scan(m_context.root, true, m_prompter);
    if (scan.candidates.isEmpty()) {
        m_prompter.warn(QStringLiteral("提示"), RecorderScan::noCandidatesText(scan));
        return;
    }
    if (m_store.isEmpty()) {
        m_prompter.warn(QStringLiteral("错误"), QStringLiteral("无法创建本地存储目录"));
        return;
    }
    QStringList& names = scan.candidates;
    std::sort(names.begin(), names.end());
    const QDir root(m_context.root);

    quint32 endPosition = 0;
    DATA_HEAD head = ReadFileHead(root.filePath(names.constFirst()), scan.total, endPosition);
    if (head.isAllZeroTimes()) {
        m_prompter.warn(QStringLiteral("提示"),
            QStringLiteral("采集文件小于2K，自动删除。请重新登录，系统会继续读取下一个文件！"));
        return;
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
        return;
    }
    m_progress.setTotal(scan.total);
    m_progress.show();
    if (head.storedLeadCount() <= 0) {
        warnZeroLeads();
        m_progress.finish();
        return;
    }

    int segment = 0;
    int part = 1;
    bool matching = false; // the combined file is a stored one that already holds these recordings
    QString firstPart;     // store name of the current source's first part
    QString groupName;
    QString destination;
    DATA_HEAD groupHead;
    SegmentCopy io;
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
        if (io.sourceStart == DATA_HEAD::Size) {
            firstPart = RecordingRules::correctYear(name);
        }
        quint8 code = CopyResult::OpenFailed;
        if (segment == 0) {
            if (io.sourceStart == DATA_HEAD::Size) {
                part = 1;
                if (i > 0) {
                    head = ReadFileHead(source, scan.total, endPosition);
                }
                if (head.isAllZeroTimes() || head.leadMode() == 0 || head.storedLeadCount() <= 0) {
                    ++i; // unreadable or damaged header: the file stays on the recorder (or was too short)
                    continue;
                }
            }
            SegmentCopy held = io;
            const StoreSlot slot = StoreNames::find(m_store, partName(firstPart, part), m_context.recorderNumber,
                m_context.userNumber, [&](const QString& stored) {
                    held = io;
                    code = StoredCopy::matchSegment(source, stored, head, 0, held);
                    return code == CopyResult::Done || code == CopyResult::LimitReached;
                });
            groupName = slot.name;
            destination = m_store + groupName;
            if (part == 1) {
                firstPart = groupName;
            }
            matching = slot.alreadyStored;
            if (matching) {
                MLOG_INFO(QStringLiteral("文件已保存过，不再复制，%1").arg(source));
                groupHead = StoredCopy::header(destination);
                io = held;
            } else {
                groupHead = head;
                code = CopyFileRcd(m_progress, source, destination, groupHead, segment, io);
            }
        } else {
            code = matching ? StoredCopy::matchSegment(source, destination, groupHead, segment, io)
                            : CopyFileRcd(m_progress, source, destination, groupHead, segment, io);
        }
        const int leads = groupHead.storedLeadCount();
        if (code == CopyResult::WouldExceed || code == CopyResult::LimitReached) {
            const qint64 sourceSize = QFileInfo(source).size();
            const bool rest = code == CopyResult::LimitReached && io.sourceStop < sourceSize;
            if (code == CopyResult::LimitReached && !rest) {
                m_groupSources.append(source);
            }
            closeGroup(groupName, groupHead, destination, leads);
            segment = 0;
            matching = false;
            if (rest) {
                // The rest of this recording continues in a further file starting where the data stopped.
                const qint64 stored = ((io.sourceStop - io.sourceStart) / leads) / 2 / groupHead.durationRate();
                head.setStartTime(static_cast<qint32>(groupHead.startTime() + stored));
                head.setEndTime(static_cast<qint32>(head.startTime()
                    + groupHead.durationForSize(sourceSize - io.sourceStop + DATA_HEAD::Size)));
                io.sourceStart = io.sourceStop;
                ++part;
                continue;
            }
            io.sourceStart = DATA_HEAD::Size;
            if (code == CopyResult::LimitReached) {
                ++i;
            }
            continue; // WouldExceed: the same file starts the next combined file
        }
        io.sourceStart = DATA_HEAD::Size;
        if (code == CopyResult::OpenFailed || io.failed) {
            // The failed recording stays on the recorder. Segments copied before it form a combined
            // file of their own; later ones start a new file instead of leaving a gap inside this one.
            if (segment > 0) {
                closeGroup(groupName, groupHead, destination, leads);
            }
            segment = 0;
            matching = false;
            ++i;
            continue;
        }
        if (code != CopyResult::TooShort) {
            m_groupSources.append(source);
        }
        if (last) {
            closeGroup(groupName, groupHead, destination, leads);
            segment = 0;
        } else {
            ++segment;
        }
        ++i;
    }
    if (segment > 0) {
        closeGroup(groupName, groupHead, destination, groupHead.storedLeadCount());
    }
    m_progress.finish();
    reportKeptOnRecorder();
}
