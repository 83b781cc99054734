/*
 * Keeps the transfer queue as rows of TRANSFERQUEUE on the shared connection from DbControl. Each
 * public function compiles one statement and binds parameters by position: bindKey fills the four
 * key columns (direction, user, device, file name), and bindValues fills the fourteen value
 * columns. readEntry maps a selected row back in kColumns order. put tries an UPDATE first and
 * inserts only when no row matched, so a requeued entry keeps its rowid and its place in the rowid
 * order that entries returns. Only ensure creates the table. Every DbException is caught, logged
 * with its code, and turned into false, an empty list or nullopt.
 */
#include "core/data/transferqueuetable.h"

#include "core/common/log.h"
#include "core/db/dbcontrol.h"

namespace TransferQueueTable {

namespace {

// Column order of the reads below.
const QString kColumns = QStringLiteral(
    "i_direction,i_userid,c_filename,c_prono,c_dataid,c_size,t_starttime,i_duration,c_filepath,PersonName,"
    "c_subjectname,c_age,c_location,c_phone,c_servicetype,c_sex,c_idcard,c_remarks,i_refused,c_reason");
// Matches the table's primary key. The parameter order is direction, user, device (c_prono) and
// file name, the same order bindKey uses.
const QString kSameRecording =
    QStringLiteral(" WHERE i_direction=? AND i_userid=? AND c_prono=? AND c_filename=?");

// Binds the key at parameters first to first + 3. Callers choose `first` so the key follows the
// parameters written before the WHERE clause; for example, put's UPDATE has 14 SET parameters, so
// its key starts at 15.
void bindKey(DbStatement& statement, int first, const QueuedTransfer& entry)
{
    statement.bind(first, static_cast<int>(entry.direction));
    statement.bind(first + 1, entry.userNumber);
    statement.bind(first + 2, entry.record.m_deviceNumber);
    statement.bind(first + 3, entry.record.m_fileName);
}

// The 14 values of an entry, from c_dataid to c_remarks, from parameter `first` on.
void bindValues(DbStatement& statement, int first, const QueuedTransfer& entry)
{
    const DataFileInformation& record = entry.record;
    const SubjectInfo& subject = entry.subject;
    int index = first;
    statement.bind(index++, record.m_dataId);
    // Text, because the wrapper binds 32-bit integers only.
    statement.bind(index++, QString::number(record.m_size));
    statement.bind(index++, record.m_startTime);
    statement.bind(index++, static_cast<int>(record.m_duration));
    // These ten texts go to c_filepath through c_remarks. With the data id, size, start time and
    // duration before them, this makes 14 values, so `index` ends at first + 14.
    for (const QString& value : {record.m_localPath, record.m_personName, subject.name, subject.age, subject.location,
                                 subject.telephone, subject.serviceType, subject.sex, subject.idCard, subject.remarks}) {
        statement.bind(index++, value);
    }
}

QueuedTransfer readEntry(const DbQuery& query)
{
    QueuedTransfer entry;
    // Any stored direction other than Download's value is read back as Upload.
    entry.direction =
        query.getIntField(0) == static_cast<int>(TransferDirection::Download) ? TransferDirection::Download
                                                                               : TransferDirection::Upload;
    entry.userNumber = query.getStringField(1);
    entry.record.m_fileName = query.getStringField(2);
    entry.record.m_deviceNumber = query.getStringField(3);
    entry.record.m_dataId = query.getStringField(4);
    // The size is kept as text; text that does not parse as a number reads back as a size of 0.
    entry.record.m_size = query.getStringField(5).toLongLong();
    entry.record.m_startTime = query.getStringField(6);
    entry.record.m_duration = query.getIntField(7);
    entry.record.m_localPath = query.getStringField(8);
    entry.record.m_personName = query.getStringField(9);
    entry.subject.name = query.getStringField(10);
    entry.subject.age = query.getStringField(11);
    entry.subject.location = query.getStringField(12);
    entry.subject.telephone = query.getStringField(13);
    entry.subject.serviceType = query.getStringField(14);
    entry.subject.sex = query.getStringField(15);
    entry.subject.idCard = query.getStringField(16);
    entry.subject.remarks = query.getStringField(17);
    // Any non-zero value counts as refused.
    entry.refused = query.getIntField(18) != 0;
    entry.reason = query.getStringField(19);
    return entry;
}

QList<QueuedTransfer> readAll(DbStatement& statement)
{
    QList<QueuedTransfer> entries;
    // Collects every row of the result. A query matching nothing gives an empty list, not an
    // error.
    for (DbQuery query = statement.execQuery(); !query.eof(); query.nextRow()) {
        entries.append(readEntry(query));
    }
    return entries;
}

} // namespace

// IF NOT EXISTS makes repeated calls harmless. The four-column primary key lets the table hold at
// most one row per recording, direction and user.
bool ensure()
{
    try {
        DbControl::connection().execDML(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS TRANSFERQUEUE (i_direction integer, i_userid text, c_filename text, "
            "c_prono text, c_dataid text, c_size text, t_starttime text, i_duration integer, c_filepath text, "
            "PersonName text, c_subjectname text, c_age text, c_location text, c_phone text, c_servicetype text, "
            "c_sex text, c_idcard text, c_remarks text, i_refused integer, c_reason text, "
            "PRIMARY KEY (i_direction, i_userid, c_prono, c_filename))"));
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("创建传输队列表错误:%1").arg(e.code()));
        return false;
    }
}

bool put(const QueuedTransfer& entry)
{
    try {
        // REPLACE would give the entry a new place at the end; an entry queued again keeps its turn.
        DbStatement update = DbControl::connection().compileStatement(
            QStringLiteral("UPDATE TRANSFERQUEUE SET c_dataid=?,c_size=?,t_starttime=?,i_duration=?,c_filepath=?,"
                           "PersonName=?,c_subjectname=?,c_age=?,c_location=?,c_phone=?,c_servicetype=?,c_sex=?,"
                           "c_idcard=?,c_remarks=?,i_refused=0,c_reason=''")
            + kSameRecording);
        // The value parameters are 1 to 14 and the key parameters are 15 to 18, matching the
        // placeholder order of the UPDATE text.
        bindValues(update, 1, entry);
        bindKey(update, 15, entry);
        // A positive count of changed rows means the recording was already queued. Its values are
        // now replaced, its refusal is cleared, and its rowid is kept.
        if (update.execDML() > 0) {
            return true;
        }
        // The column list puts the key first, so the key binds at 1 to 4 and the values at 5 to
        // 18. The refusal flag and reason are written as the literals 0 and ''.
        DbStatement insert = DbControl::connection().compileStatement(
            QStringLiteral("INSERT INTO TRANSFERQUEUE (i_direction,i_userid,c_prono,c_filename,c_dataid,c_size,"
                           "t_starttime,i_duration,c_filepath,PersonName,c_subjectname,c_age,c_location,c_phone,"
                           "c_servicetype,c_sex,c_idcard,c_remarks,i_refused,c_reason) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,'')"));
        bindKey(insert, 1, entry);
        bindValues(insert, 5, entry);
        insert.execDML();
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("添加传输队列记录错误:%1").arg(e.code()));
        return false;
    }
}

// Removing a recording that is not queued changes no row and still returns true.
bool remove(const QueuedTransfer& entry)
{
    try {
        DbStatement statement =
            DbControl::connection().compileStatement(QStringLiteral("DELETE FROM TRANSFERQUEUE") + kSameRecording);
        bindKey(statement, 1, entry);
        statement.execDML();
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("删除传输队列记录错误:%1").arg(e.code()));
        return false;
    }
}

// The refusal flag and reason take parameters 1 and 2, and the key follows from 3. An entry that
// is no longer queued is left untouched, and the call still returns true.
bool setOutcome(const QueuedTransfer& entry, bool refused, const QString& reason)
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("UPDATE TRANSFERQUEUE SET i_refused=?,c_reason=?") + kSameRecording);
        statement.bind(1, refused ? 1 : 0);
        statement.bind(2, reason);
        bindKey(statement, 3, entry);
        statement.execDML();
        return true;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("修改传输队列记录错误:%1").arg(e.code()));
        return false;
    }
}

// ORDER BY rowid gives first-queued order, because put updates an existing row in place instead of
// re-inserting it.
QList<QueuedTransfer> entries(const QString& userNumber, TransferDirection direction)
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM TRANSFERQUEUE WHERE i_direction=? AND i_userid=? ORDER BY rowid"));
        statement.bind(1, static_cast<int>(direction));
        statement.bind(2, userNumber);
        return readAll(statement);
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询传输队列错误:%1").arg(e.code()));
        return {};
    }
}

// Only the four key fields of `entry` are used. Since they form the primary key, at most one row
// can match.
std::optional<QueuedTransfer> find(const QueuedTransfer& entry)
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(QStringLiteral("SELECT ") + kColumns
                                                                         + QStringLiteral(" FROM TRANSFERQUEUE")
                                                                         + kSameRecording);
        bindKey(statement, 1, entry);
        const QList<QueuedTransfer> found = readAll(statement);
        return found.isEmpty() ? std::nullopt : std::optional(found.first());
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询传输队列错误:%1").arg(e.code()));
        return std::nullopt;
    }
}

} // namespace TransferQueueTable
