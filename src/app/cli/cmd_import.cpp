#include "commands.h"
#include "usages.h"

#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "core/import/importengine.h"
#include "core/import/importobserver.h"
#include "core/import/presetimportprompter.h"
#include "core/import/recorderaccount.h"
#include "core/import/recorderscan.h"
#include "core/import/uploadqueue.h"
#include "core/quality/backgroundanalysis.h"
#include "core/quality/cachedanalysis.h"
#include "core/recorder/recorderidentity.h"
#include "core/recorder/recorderstate.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

namespace {

// The user given on the command line stands for the logged-in account: a general user (type 4) whose
// bound recorder is the one being imported, unless told otherwise. Binding needs the service and is
// refused here.
class CliAccount : public RecorderAccount
{
public:
    QString user;
    int type = 4;
    std::optional<QString> bound;
    QString recorder;

    bool isLoggedIn() const override { return !user.isEmpty(); }
    int userType() const override { return type; }
    QString userNumber() const override { return user; }
    QString boundDevice() const override { return bound.value_or(recorder); }
    int equipmentBind(const QString& number, QString& message) override
    {
        message = QStringLiteral("binding %1 needs the service; bind it with the account commands").arg(number);
        return 0;
    }
    void startRecorderLogin(const QString&) override {}
};

class CliObserver : public ImportObserver
{
public:
    explicit CliObserver(CliContext& context)
        : m_context(context)
    {
    }
    void progressVisible(bool) override {}
    void progressValue(int percent) override { printProgress(m_context, percent); }

private:
    CliContext& m_context;
};

// No upload runs from this command: long recordings are listed so that a script can upload them.
class CliUploadQueue : public UploadQueue
{
public:
    void autoUpload(const DataFileInformation& record, const SubjectInfo&) override
    {
        QMutexLocker lock(&m_mutex);
        m_names.append(record.m_fileName);
    }
    QStringList names() const
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_names;
};

// The command line has no background to leave work in: the recordings just stored are analysed before
// the command returns, so that the catalogue it leaves is complete and the person sees at once which
// recordings are worth uploading. One line per recording, in the order they were stored.
void analyseStored(CliContext& context, const QList<RecordingKey>& stored)
{
    QMutex mutex;
    QMap<QString, QString> lines; // by path
    BackgroundAnalysis analysis(DbControl::connection(), cachedAnalysis(ProgramPaths::instance().analysisCacheDir()));
    analysis.addListener([&](const RecordingKey& key, const RecordingQuality& quality) {
        const QString line = quality.verdict ? QStringLiteral("%1 (%2 % usable)")
                                                   .arg(ecgQualityVerdictWord(*quality.verdict))
                                                   .arg(quality.usablePercent())
                                             : QStringLiteral("not analysed: %1").arg(quality.error.text());
        QMutexLocker lock(&mutex);
        lines.insert(key.path, line);
    });
    analysis.analyseImported(stored);
    analysis.waitUntilIdle();
    for (const RecordingKey& key : stored) {
        context.out << "signal quality of " << key.fileName << ": " << lines.value(key.path) << Qt::endl;
    }
}

} // namespace

int runImport(CliContext& context, QStringList args)
{
    CliAccount account;
    account.user = takeOption(args, QStringLiteral("--user")).value_or(QString());
    account.type = takeOption(args, QStringLiteral("--user-type")).value_or(QStringLiteral("4")).toInt();
    account.bound = takeOption(args, QStringLiteral("--bound-device"));
    const bool merge = takeFlag(args, QStringLiteral("--merge"));
    const bool noMerge = takeFlag(args, QStringLiteral("--no-merge"));
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    const bool noAnalysis = takeFlag(args, QStringLiteral("--no-analysis"));
    bool subjectGiven = false;
    SubjectInfo subject = takeSubject(args, &subjectGiven);
    const auto start = takeOption(args, QStringLiteral("--subject-start"));
    // User numbers are decimal (the catalogue stores them as integers) and name a folder of the store.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (args.size() != 1 || !digits.match(account.user).hasMatch() || (merge && noMerge)) {
        return usageError(context, CliUsage::Import);
    }

    PresetImportPrompter prompter;
    if (subjectGiven) {
        prompter.setSubject(subject);
    }
    if (start) {
        const QDateTime when = QDateTime::fromString(*start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid()) {
            return usageError(context, CliUsage::Import);
        }
        prompter.setStartTime(when.toSecsSinceEpoch());
    }
    if (yes) {
        prompter.setAnswer(ImportEngine::kLoadQuestion, true);
        prompter.setAnswer(ImportEngine::kBindQuestion, true);
    }

    ImportSettings settings = ImportSettings::fromAppSettings();
    if (merge || noMerge) {
        settings.autoMerge = merge;
    }
    const QString root = QDir(args.at(0)).absolutePath();
    RecorderState::instance().setRoot(root);
    // The bound device defaults to the recorder's own number.
    QString second;
    QString message;
    if (!RecorderIdentity::IdentifyRecorder(root, account.recorder, second, message)) {
        if (message.isEmpty()) {
            return fileFailed(context, root, QStringLiteral("not a recorder"));
        }
        return identityFileFailed(context, root, message);
    }

    // A recorder without recordings has nothing to import, which is no failure.
    const bool empty = RecorderScan::recordingNames(root).isEmpty();
    CliObserver observer(context);
    CliUploadQueue uploads;
    ImportEngine engine(account, prompter, observer, uploads);
    QList<RecordingKey> stored;
    engine.setStoredHandler([&stored](const QList<RecordingKey>& keys) { stored = keys; });
    const int result = engine.arrivalCheck(settings);
    engine.wait();
    if (!noAnalysis && !stored.isEmpty()) {
        analyseStored(context, stored);
    }
    for (const auto& [title, text] : prompter.warnings()) {
        context.err << title << ": " << text << Qt::endl;
    }
    for (const QString& name : uploads.names()) {
        context.out << "long enough for automatic upload: " << name << Qt::endl;
    }
    if (!prompter.unanswered().isEmpty()) {
        return operationFailed(context, prompter.unanswered());
    }
    if (engine.notImported() > 0) {
        return operationFailed(
            context,
            QStringLiteral("%1 recording(s) not imported: they remain on the recorder").arg(engine.notImported()));
    }
    return result == 1 || empty ? CliExit::Ok : CliExit::Failed;
}
