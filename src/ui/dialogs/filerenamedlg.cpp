/*
 * Collects the person a recording belongs to and, optionally, a corrected start time, then hands
 * them back either modally through askSubject or through a callback in ask. The constructor hosts
 * each edit in layout 216, fills the service types from the account, and adds the start-time
 * picker only when a start is given. The picker's presence later decides whether showEvent warns
 * about an old start and whether confirm and cancel read the picker. Clicks on layout items go to
 * onItemClicked and Escape goes through reject, so the buttons, the close item and the keyboard
 * all end in confirm or cancel. Results are stored only when confirm passes every check.
 */
#include "ui/dialogs/filerenamedlg.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/data/currentuser.h"
#include "ui/ctrl/codetables.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/intedit.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/reportedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTimer>

#include <limits>

namespace {

// The layout number given to LayoutDialog; the ids after it are string ids that the prompter or
// UiResources turns into text.
constexpr int kLayout = 216;
constexpr int kAllRequired = 4002;
constexpr int kStartLooksWrong = 4217;
constexpr int kStartInvalid = 4218;
// These user types are compared with Account::userType in fillServiceTypes; any other value,
// including 0 when no user is logged in, offers all service types.
constexpr int kOrganisationUser = 3;
constexpr int kGeneralUser = 4;
constexpr int kLocationLength = 10;
constexpr int kAgeLength = 3;
// These codes are stored as the sex combo's item data and in SubjectInfo::sex. Male is added
// first, so index 0 is male and index 1 is female wherever an index is set.
constexpr int kMale = 1;
constexpr int kFemale = 2;
// A recording whose start lies further back than this was probably recorded with a wrong clock.
constexpr qint64 kPlausibleDays = 7;
constexpr qint64 kSecondsPerDay = 86400;
const QString kPickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The red of the layouts' required marks.
const QLatin1String kWarningColour("E02020");

// Stores `code` as the item's data, so confirm reads it back with currentData whatever text is
// displayed.
void addCoded(QComboBox* box, int code, int stringId)
{
    box->addItem(UiResources::instance().text(stringId), code);
}

} // namespace

// With no logged-in user the result is type 0 and an empty city, which offers every service type
// and leaves the location editable.
CFileRenameDlg::Account CFileRenameDlg::Account::current()
{
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    if (!user)
        return {};
    return {user->userType(), user->city()};
}

// Characters 7–10 are the birth year, 11–12 the month, 13–14 the day, and the 17th is the sex
// digit. Only the sex digit is checked to be numeric. Example: month 07 and day 03 give monthDay
// 703; checked on 2 July (702), 703 > 702, so one year is taken off the difference of the years.
std::optional<CFileRenameDlg::Derived> CFileRenameDlg::deriveFromIdentityCard(const QString& number, const QDate& today)
{
    if (number.size() != CIndentfyEdit::kLength)
        return std::nullopt;
    bool numeric = false;
    const int sexDigit = number.mid(16, 1).toInt(&numeric);
    const int year = number.mid(6, 4).toInt();
    const int monthDay = number.mid(10, 2).toInt() * 100 + number.mid(12, 2).toInt();
    if (!numeric)
        return std::nullopt;
    Derived derived;
    // An odd sex digit means male and an even one female.
    derived.sexCode = sexDigit % 2 == 1 ? kMale : kFemale;
    // A birthday today counts as reached.
    derived.age = today.year() - year - (monthDay > today.month() * 100 + today.day() ? 1 : 0);
    return derived;
}

// Closing by the window frame ends with kCancelled. The identity-card signal is connected only
// after the presets are set, so setting them here cannot reach deriveSexAndAge through that
// connection.
CFileRenameDlg::CFileRenameDlg(const SubjectInfo& presets, std::optional<qint64> startTime, const Account& account,
                               Prompter& prompter, QWidget* parent)
    : LayoutDialog(kLayout, parent)
    , m_prompter(prompter)
    , m_serviceType(new QComboBox)
    , m_location(new COwnerEdit(&prompter))
    , m_name(new CNameEdit(&prompter))
    , m_identityCard(new CIndentfyEdit(&prompter))
    , m_telephone(new CTelEdit(&prompter))
    , m_age(new CIntEdit(&prompter))
    , m_sex(new QComboBox)
    , m_remarks(new CReportEdit)
    , m_shownStart(startTime)
{
    MLOG_INFO(QStringLiteral("初始化上传信息界面"));
    setCloseResult(kCancelled);
    // Enter confirms; cancelling is never the default.
    setMainButton(ConfirmButton);
    view().hostWidget(ServiceType, m_serviceType);
    view().hostWidget(Location, m_location);
    view().hostWidget(Name, m_name);
    view().hostWidget(IdentityCard, m_identityCard);
    view().hostWidget(Telephone, m_telephone);
    view().hostWidget(Age, m_age);
    view().hostWidget(Sex, m_sex);
    view().hostWidget(Remarks, m_remarks);

    fillServiceTypes(account);
    m_name->setFieldText(presets.name);
    m_identityCard->setFieldText(presets.idCard);
    m_telephone->setFieldText(presets.telephone);
    // Three digits bound the age, and the preset is put in after the limit is set.
    m_age->setMaxLength(kAgeLength);
    m_age->setFieldText(presets.age);
    addCoded(m_sex, kMale, CodeTables::sex(kMale));
    addCoded(m_sex, kFemale, CodeTables::sex(kFemale));
    // Any preset other than the female code, including an empty one, selects male.
    m_sex->setCurrentIndex(presets.sex.toInt() == kFemale ? 1 : 0);

    // The start-time row stays hidden unless a start is given, and m_picker stays null otherwise;
    // confirm and cancel test that null before reading the picker.
    if (startTime) {
        m_picker = new QDateTimeEdit;
        m_picker->setDisplayFormat(kPickerFormat);
        m_picker->setDateTime(QDateTime::fromSecsSinceEpoch(*startTime));
        view().hostWidget(StartTime, m_picker);
        view().showItem(StartTimeLabel, true);
        view().showItem(StartTime, true);
    }

    // Each entered identity number overwrites sex and age when the number can be read.
    connect(m_identityCard, &CIndentfyEdit::identityEntered, this, &CFileRenameDlg::deriveSexAndAge);
    connect(&view(), &LayoutView::itemClicked, this, &CFileRenameDlg::onItemClicked);
}

void CFileRenameDlg::setUploadWarning(const QString& warning)
{
    // The label is built on the first call only; later calls just change its text. An empty
    // warning hides the row but keeps the label.
    if (!m_uploadWarning) {
        m_uploadWarning = new QLabel;
        m_uploadWarning->setObjectName(QString::number(UploadWarning));
        m_uploadWarning->setWordWrap(true);
        m_uploadWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const UiResources& resources = UiResources::instance();
        resources.styles().apply(QStringLiteral("set_text"), m_uploadWarning, resources.fontFace());
        // The red is appended to the style sheet that the shared text style set, so that style is
        // kept and the colour is added to it.
        m_uploadWarning->setStyleSheet(m_uploadWarning->styleSheet()
                                       + QStringLiteral("color:#%1;").arg(kWarningColour));
        view().hostWidget(UploadWarning, m_uploadWarning);
    }
    m_uploadWarning->setText(warning);
    view().showItem(UploadWarning, !warning.isEmpty());
}

void CFileRenameDlg::fillServiceTypes(const Account& account)
{
    // Organisation and general users serve one kind of customer, in their own city. Without a city in
    // the account the location stays open, or the dialog could never be confirmed.
    const bool fixed = account.userType == kOrganisationUser || account.userType == kGeneralUser;
    if (account.userType == kOrganisationUser) {
        addCoded(m_serviceType, 3, CodeTables::serviceType(3));
    } else if (account.userType == kGeneralUser) {
        addCoded(m_serviceType, 0, CodeTables::serviceType(0));
    } else {
        // Other account types choose among codes 1 to 5, and the first entry is selected below.
        for (int code = 1; code <= 5; ++code)
            addCoded(m_serviceType, code, CodeTables::serviceType(code));
    }
    m_serviceType->setCurrentIndex(0);
    if (fixed && !account.city.isEmpty()) {
        m_location->setEnabled(false);
        m_location->setBackgroundColour(COwnerEdit::kDisabledBackground);
    } else {
        m_location->setMaxLength(kLocationLength);
    }
    // The city is shown whether or not the field is editable. An empty city leaves the location
    // for the user to fill, and confirm refuses it while it is empty.
    m_location->setFieldText(account.city);
}

void CFileRenameDlg::showEvent(QShowEvent* event)
{
    LayoutDialog::showEvent(event);
    // The warning comes once the dialog is on screen, so that the picker it speaks of is visible.
    if (m_shownStart && !m_warnedAboutStart) {
        m_warnedAboutStart = true;
        // A zero-delay timer runs the check after the show has been processed, and the flag limits
        // it to the first show.
        QTimer::singleShot(0, this, &CFileRenameDlg::warnAboutOldStart);
    }
}

void CFileRenameDlg::warnAboutOldStart()
{
    // Whole days, rounded toward zero: seven days and some hours are still plausible; a start in the
    // future never warns.
    const qint64 days = (QDateTime::currentSecsSinceEpoch() - *m_shownStart) / kSecondsPerDay;
    // Example: a start 8 days and 3 hours back gives 8, which warns; one 7 days and 23 hours back
    // gives 7, which does not.
    if (days > kPlausibleDays)
        m_prompter.warn(Prompter::Text::ofId(kStartLooksWrong), Prompter::Text(),
                        Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

void CFileRenameDlg::deriveSexAndAge()
{
    // Reads the field's text with today's date. Text that is not 18 characters long, or has no
    // numeric sex digit, leaves both fields as they were.
    const std::optional<Derived> derived = deriveFromIdentityCard(m_identityCard->readText(), QDate::currentDate());
    if (!derived)
        return;
    // Index 1 is female, matching the order in which the constructor added the items.
    m_sex->setCurrentIndex(derived->sexCode == kFemale ? 1 : 0);
    m_age->setFieldText(QString::number(derived->age));
}

std::optional<qint64> CFileRenameDlg::readStartTime()
{
    // Parses the shown text with the same format it was displayed in.
    const QDateTime when = QDateTime::fromString(m_picker->text(), kPickerFormat);
    // A text that is no date, or a year before 1900, gives 0 without any warning, and callers
    // accept 0 as a readable value.
    if (!when.isValid() || when.date().year() < 1900)
        return 0;
    // The recording's header holds the start as 32-bit seconds since 1970.
    const qint64 seconds = when.toSecsSinceEpoch();
    // A value below 0 (before 1970) or above 2147483647 does not fit the field, so the user is
    // warned, focus moves to the picker and nothing is returned.
    if (seconds < 0 || seconds > std::numeric_limits<qint32>::max()) {
        refuse(kStartInvalid, m_picker);
        return std::nullopt;
    }
    return seconds;
}

// Shows the message with the notice title, one OK button and no auto-close, then focuses the field
// so it can be corrected.
void CFileRenameDlg::refuse(int stringId, QWidget* field)
{
    m_prompter.warn(Prompter::Text::ofId(stringId), Prompter::Text::ofId(Prompter::kTitleNotice),
                    Prompter::Text::ofId(Prompter::kButtonOk), 0);
    field->setFocus();
}

void CFileRenameDlg::confirm()
{
    // Leaving a field first lets it finish: the identity card fills in sex and age.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The values are collected locally and copied to m_subject only after every check passes, so a
    // refused confirmation leaves any earlier result untouched.
    SubjectInfo subject;
    // Location and name share one loop through pointers to SubjectInfo members. Both edits are
    // used as COwnerEdit, and the first empty one, in this order, is refused.
    const std::pair<COwnerEdit*, QString SubjectInfo::*> required[] = {{m_location, &SubjectInfo::location},
                                                                       {m_name, &SubjectInfo::name}};
    for (const auto& [field, value] : required) {
        subject.*value = field->readText();
        if ((subject.*value).isEmpty()) {
            refuse(kAllRequired, field);
            return;
        }
    }
    // getIdentityCard decides whether the number is acceptable; on false the dialog simply stays
    // open.
    if (!m_identityCard->getIdentityCard(subject.idCard))
        return;
    // The getter's result is not checked here; an empty telephone is refused just below.
    m_telephone->getTelephone(subject.telephone);
    if (subject.telephone.isEmpty()) {
        refuse(kAllRequired, m_telephone);
        return;
    }
    subject.age = m_age->readText();
    if (subject.age.isEmpty()) {
        refuse(kAllRequired, m_age);
        return;
    }
    // The codes come from the item data, not from the displayed text.
    subject.sex = QString::number(m_sex->currentData().toInt());
    subject.serviceType = QString::number(m_serviceType->currentData().toInt());
    subject.remarks = m_remarks->toPlainText();
    // With a picker, a start that cannot be stored keeps the dialog open; a text that is no date
    // stores 0.
    if (m_picker) {
        const std::optional<qint64> start = readStartTime();
        if (!start)
            return;
        m_startTime = *start;
    }
    m_subject = subject;
    endDialog(kConfirmed);
}

void CFileRenameDlg::cancel()
{
    // A start time that cannot be stored is refused even on the way out.
    if (m_picker && !readStartTime())
        return;
    endDialog(kCancelled);
}

// Escape and the system close command arrive here, so they pass through the same start-time check
// as the cancel button.
void CFileRenameDlg::reject()
{
    cancel();
}

// Clicks on any other item, such as fields or labels, are ignored.
void CFileRenameDlg::onItemClicked(int id)
{
    switch (id) {
    case ConfirmButton:
        confirm();
        break;
    case CancelButton:
    case CloseButton:
        cancel();
        break;
    default:
        break;
    }
}

// The dialog lives on the stack and runs modally. A null `startTime` leaves the picker out, and
// both outputs are written only on confirmation.
bool CFileRenameDlg::askSubject(QWidget* parent, Prompter& prompter, SubjectInfo& subject, qint64* startTime)
{
    std::optional<qint64> shown;
    if (startTime)
        shown = *startTime;
    CFileRenameDlg dialog(subject, shown, Account::current(), prompter, parent);
    if (dialog.runModal() != kConfirmed)
        return false;
    subject = dialog.subject();
    if (startTime)
        *startTime = dialog.startTime();
    return true;
}

void CFileRenameDlg::ask(QWidget* parent, const QString& presetName, const QString& warning,
                         std::function<void(std::optional<SubjectInfo>)> answer)
{
    // The dialog's warnings need boxes of their own; they go with the dialog.
    auto* boxes = new GuiPrompter(parent);
    SubjectInfo presets;
    presets.name = presetName;
    // The dialog is parented to `parent` and lives until its finished handler schedules its
    // deletion.
    auto* dialog = new CFileRenameDlg(presets, std::nullopt, Account::current(), *boxes, parent);
    // Message boxes raised by the dialog's fields and checks belong to the dialog window.
    boxes->setOwner(dialog);
    dialog->setUploadWarning(warning);
    // The answer reads the subject from the dialog before deletion happens, because deleteLater
    // waits for the event loop.
    connect(dialog, &QDialog::finished, dialog, [dialog, boxes, answer = std::move(answer)](int result) {
        dialog->deleteLater();
        // The prompter is deleted only after the dialog is destroyed, because the dialog and its
        // edits keep a reference to it until then.
        connect(dialog, &QObject::destroyed, boxes, &QObject::deleteLater);
        if (result == kConfirmed)
            answer(dialog->subject());
        else
            answer(std::nullopt);
    });
    // open() returns at once; the lambda above gives the answer when the dialog finishes.
    dialog->open();
}
