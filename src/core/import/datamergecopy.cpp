#include "core/common/log.h"
#include "core/import/copyfilercd.h"
#include "core/import/importjob.h"
#include "core/import/importprompter.h"
#include "core/import/recorderscan.h"
#include "core/recording/readfilehead.h"
#include "core/recording/recordingrules.h"

#include <QDir>
#include <QFile>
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
            groupName = partName(RecordingRules::correctYear(name), part);
            destination = m_store + groupName;
            groupHead = head;
        }
        const quint8 code = CopyFileRcd(m_progress, source, destination, groupHead, segment, io);
        const int leads = groupHead.storedLeadCount();
        if (code == CopyResult::WouldExceed || code == CopyResult::LimitReached) {
            closeGroup(groupName, groupHead, destination, leads);
            segment = 0;
            const qint64 sourceSize = QFileInfo(source).size();
            if (code == CopyResult::LimitReached && QFile::exists(source) && io.sourceStop < sourceSize) {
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
        const bool failed = code == CopyResult::OpenFailed || io.failed;
        if (failed && segment == 0) {
            // Nothing of this group reached the store: no file to append later segments to.
            QFile::remove(destination);
            ++i;
            continue;
        }
        if (failed) {
            // The group ends before the failed segment; later segments start a new file instead of
            // leaving a gap inside this one.
            closeGroup(groupName, groupHead, destination, leads);
            segment = 0;
            ++i;
            continue;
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
}
