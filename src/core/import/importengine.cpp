/*
 * Runs the arrival check on the main thread and, when it allows, starts one import job on a
 * jthread. arrivalCheck identifies the recorder, then loops over login, recording count, user type
 * and the recorder's binding until it starts an import, asks a question or gives up. startImport
 * takes the recorder state's import mark, which the worker gives back last, so a second import
 * cannot start while one runs. The subject is shared with the worker under m_subjectMutex.
 */
#include "core/import/importengine.h"

#include "core/common/uitext.h"
#include "core/import/importjob.h"
#include "core/import/importprompter.h"
#include "core/import/localstore.h"
#include "core/import/recorderaccount.h"
#include "core/import/recorderscan.h"
#include "core/recorder/recorderidentity.h"
#include "core/recorder/recorderstate.h"

namespace {

using Text = Prompter::Text;

constexpr int kTrialUser = 3005;
constexpr int kOrganisationUser = 3019;
// The count ending of the load question; the merging forms differ in their exclamation mark.
constexpr int kCountTail = 5049;
constexpr int kCountTailMerging = 5050;
constexpr int kCountTailOne = 5051;
constexpr int kBindTitle = 3012;
constexpr int kLoadTitle = 3028;
constexpr int kOtherUsersRecorder = 4023;
constexpr int kNoRecordings = 4141;

} // namespace

ImportEngine::ImportEngine(RecorderAccount& account, ImportPrompter& prompter, ImportObserver& observer,
                           UploadQueue& uploads)
    : m_account(account)
    , m_prompter(prompter)
    , m_observer(observer)
    , m_uploads(uploads)
{
}

ImportEngine::~ImportEngine()
{
    // The jthread's own destructor requests a stop on its own source and joins, but the job
    // watches m_stop's token, so the stop is asked here first for that join to end at the next
    // file boundary.
    requestStop();
}

void ImportEngine::wait()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ImportEngine::requestStop()
{
    m_stop.request_stop();
}

SubjectInfo ImportEngine::subject() const
{
    QMutexLocker lock(&m_subjectMutex);
    return m_subject;
}

QString ImportEngine::loadQuestion(int count, bool& merge, const ImportSettings& settings) const
{
    // User type 1 gets one type name, every other type the other.
    const QString typeName = UiText::text(m_account.userType() == 1 ? kTrialUser : kOrganisationUser);
    QString text = UiText::filled(kLoadQuestion, typeName);
    merge = settings.autoMerge;
    // Example: with merging off any count takes kCountTail; merging with 3 recordings takes
    // kCountTailMerging, with 1 kCountTailOne.
    const int tail = !merge ? kCountTail : (count > 1 ? kCountTailMerging : kCountTailOne);
    return text + UiText::filled(tail, QString::number(count));
}

int ImportEngine::arrivalCheck(const ImportSettings& settings)
{
    RecorderState& state = RecorderState::instance();
    if (state.importInProgress()) {
        return 0;
    }
    const QString root = state.root();
    QString number;
    QString second;
    QString message;
    if (root.isEmpty()) {
        return 0;
    }
    if (!RecorderIdentity::IdentifyRecorder(root, number, second, message)) {
        // A missing file or a refused model is silent; a damaged identity file is not.
        if (!message.isEmpty()) {
            m_prompter.warn(RecorderIdentity::failureText(message), Text::ofId(Prompter::kTitleNotice),
                            Text::ofId(Prompter::kButtonOk), 0);
        }
        return 0;
    }
    state.setNumber(number);
    // After a successful bind the loop runs again: the bound device then equals the number and the
    // import starts.
    for (;;) {
        if (!m_account.isLoggedIn()) {
            m_account.startRecorderLogin(number);
            return 0;
        }
        const int count = static_cast<int>(RecorderScan::recordingNames(root).size());
        // Its returned path is not used here.
        LocalStore::folder(settings.dataRoot, settings.programDir, m_account.userNumber(), number);
        if (count == 0) {
            m_prompter.warn(Text::ofId(kNoRecordings), Text::ofId(Prompter::kTitleNotice),
                            Text::ofId(Prompter::kButtonOk), 0);
            return 0;
        }
        const int type = m_account.userType();
        // Types 1 and 3 are only asked; their binding is not checked.
        if (type == 1 || type == 3) {
            bool merge = false;
            const QString question = loadQuestion(count, merge, settings);
            if (m_prompter.confirm(Text::filled(kLoadQuestion, question), Text::ofId(kLoadTitle))) {
                return startImport(merge, settings);
            }
            return 1;
        }
        const QString bound = m_account.boundDevice();
        if (bound == number) {
            return startImport(settings.autoMerge, settings);
        }
        if (!bound.isEmpty()) {
            m_prompter.warn(Text::ofId(kOtherUsersRecorder), Text::ofId(Prompter::kTitleNotice),
                            Text::ofId(Prompter::kButtonOk), 1000);
            return 1;
        }
        if (!m_prompter.confirm(Text::filled(kBindQuestion, UiText::filled(kBindQuestion, number)),
                                Text::ofId(kBindTitle))) {
            return 1;
        }
        // Any result but 1 is a failure whose text comes back in message.
        if (m_account.equipmentBind(number, message) != 1) {
            m_prompter.warn(Text::of(message), Text::ofId(Prompter::kTitleNotice), Text::ofId(Prompter::kButtonOk), 0);
            return 0;
        }
    }
}

int ImportEngine::startImport(bool merge, const ImportSettings& settings)
{
    RecorderState& state = RecorderState::instance();
    if (!state.beginImport()) {
        return 0;
    }
    wait(); // the previous worker has already given up the mark; collect its thread
    // A stop source stays stopped once requested, so each import needs a new one.
    m_stop = std::stop_source();
    ImportJob::Context context{state.root(), state.number(), m_account.userNumber(), settings, m_stop.get_token()};
    {
        QMutexLocker lock(&m_subjectMutex);
        m_subject.name.clear();
    }
    // The worker gets copies of the context and the merge flag, and works on its own copy of the
    // subject, written back under the mutex only when the job ends.
    m_worker = std::jthread([this, context, merge] {
        SubjectInfo subject = this->subject();
        ImportJob job(context, subject, m_prompter, m_observer, m_uploads);
        if (merge) {
            job.dataMergeCopy();
        } else {
            job.dataCopy();
        }
        {
            QMutexLocker lock(&m_subjectMutex);
            m_subject = subject;
        }
        m_notImported = job.notImported();
        if (m_storedHandler) {
            m_storedHandler(job.stored());
        }
        // The mark goes last, so a new startImport can only begin after the handler ran; its
        // wait() then joins this thread.
        RecorderState::instance().endImport();
    });
    return 1;
}
