/*
 * Shows the logged-in user's account details and lets the user change either the details or the
 * password, one tab at a time. The constructor fills the fields from the held UserInformation,
 * then refresh queries the service and fills them again when it answers. Every text change reruns
 * updateButton, which enables the modify button only when the shown tab differs from what is held
 * and no request is busy. Saving goes through run, which hands an operation to m_request, disables
 * the inputs until the answer, reports the outcome and then calls the given continuation: a
 * refresh after modify, or closing after cancel.
 */
#include "ui/dialogs/userinfomodifydlg.h"

#include "core/common/log.h"
#include "core/common/prompter.h"
#include "core/data/userinformation.h"
#include "ui/ctrl/emailedit.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/pwedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

namespace {

// The layout number for LayoutDialog, field length limits, then string ids for the prompter and
// UiResources.
constexpr int kLayout = 213;
constexpr int kNameLimit = 15;
constexpr int kEmailLimit = 250;
constexpr int kCityLimit = 10;
constexpr int kAllRequired = 4002;
constexpr int kPasswordsDiffer = 4003;
constexpr int kSaveQuestion = 4010;
constexpr int kDetailsSaved = 4602;
constexpr int kPasswordSaved = 4603;
constexpr int kNotBound = 3003;
constexpr int kSaving = 4132;

// The field stays visible but cannot be edited, and is greyed to show it.
void setReadOnlyLook(COwnerEdit* field)
{
    field->setEnabled(false);
    field->setBackgroundColour(COwnerEdit::kDisabledBackground);
}

} // namespace

CUserInfoModifyDlg::CUserInfoModifyDlg(std::shared_ptr<UserInformation> user, Prompter& prompter, QWidget* parent)
    : LayoutDialog(kLayout, parent)
    , m_user(std::move(user))
    , m_prompter(prompter)
    , m_userNumber(new COwnerEdit(&prompter))
    , m_userType(new COwnerEdit(&prompter))
    , m_name(new CNameEdit(&prompter))
    , m_idCard(new CIndentfyEdit(&prompter))
    , m_telephone(new CTelEdit(&prompter))
    , m_email(new CEMailEdit(&prompter))
    , m_city(new COwnerEdit(&prompter))
    , m_address(new COwnerEdit(&prompter))
    , m_recorder(new COwnerEdit(&prompter))
    , m_oldPassword(new CPWEdit(&prompter))
    , m_newPassword(new CPWEdit(&prompter))
    , m_confirmation(new CPWEdit(&prompter))
    , m_request(this)
{
    MLOG_INFO(QStringLiteral("用户查询修改界面初始化"));
    // Closing by the window frame ends with kClosed.
    setCloseResult(kClosed);
    // Enter saves the shown tab; cancelling is never the default.
    setMainButton(ModifyButton);
    m_name->setMaxLength(kNameLimit);
    m_email->setMaxLength(kEmailLimit);
    m_city->setMaxLength(kCityLimit);
    // Each field is hosted at its layout id, and any text change re-evaluates the modify button,
    // including changes made by fill.
    const QList<QPair<int, COwnerEdit*>> hosted{
        {UserNumber, m_userNumber},
        {UserType, m_userType},
        {Name, m_name},
        {IdCard, m_idCard},
        {Telephone, m_telephone},
        {Email, m_email},
        {City, m_city},
        {Address, m_address},
        {Recorder, m_recorder},
        {OldPassword, m_oldPassword},
        {NewPassword, m_newPassword},
        {Confirmation, m_confirmation},
    };
    for (const auto& [id, field] : hosted) {
        view().hostWidget(id, field);
        connect(field, &QLineEdit::textChanged, this, &CUserInfoModifyDlg::updateButton);
    }
    // The user number, type, identity card and recorder are shown only. The cast gives the list
    // the element type COwnerEdit*.
    for (COwnerEdit* field : {m_userNumber, m_userType, static_cast<COwnerEdit*>(m_idCard), m_recorder})
        setReadOnlyLook(field);

    // Tab order runs through the editable fields, then Modify and Cancel; each step links one
    // widget to the next.
    const QList<QWidget*> order{m_name,
                                m_telephone,
                                m_email,
                                m_city,
                                m_address,
                                m_oldPassword,
                                m_newPassword,
                                m_confirmation,
                                view().item(ModifyButton),
                                view().item(CancelButton)};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(&view(), &LayoutView::itemClicked, this, &CUserInfoModifyDlg::onItemClicked);
    // Switching tabs changes what counts as a change, so the button is re-evaluated; other tab
    // widgets are ignored.
    connect(&view(), &LayoutView::tabChanged, this, [this](int id, int) {
        if (id == Tabs)
            updateButton();
    });
    // The details held now show at once; those read from the service replace them when they arrive.
    fill();
    // Set after the first fill, so updateButton ignores the textChanged signals raised while
    // building and filling, then runs for real.
    m_initialised = true;
    updateButton();
    refresh();
}

CUserInfoModifyDlg::~CUserInfoModifyDlg() = default;

// Looks up a child edit whose object name is the id in decimal; the result is null when none
// matches.
COwnerEdit* CUserInfoModifyDlg::field(int id) const
{
    return findChild<COwnerEdit*>(QString::number(id));
}

// These inputs are disabled while a request runs; the modify button's state is left to
// updateButton.
QList<QWidget*> CUserInfoModifyDlg::editable() const
{
    return {m_name,
            m_telephone,
            m_email,
            m_city,
            m_address,
            m_oldPassword,
            m_newPassword,
            m_confirmation,
            view().item(Tabs),
            view().item(CancelButton),
            view().item(CloseButton)};
}

// The query's own outcome is ignored: code 1 is set regardless and savedTextId 0 means no message,
// so completion always just refills the fields.
void CUserInfoModifyDlg::refresh()
{
    const std::shared_ptr<UserInformation> user = m_user;
    // A failed query leaves the details held before, which the fields then show again.
    run(
        [user] {
            AccountRequest::Result result;
            user->userQuery(user->userNumber(), result.message);
            result.code = 1;
            return result;
        },
        0, [this] { fill(); });
}

// Overwrites every field, including edits not yet saved, and clears the three password fields.
void CUserInfoModifyDlg::fill()
{
    m_userNumber->setFieldText(m_user->userNumber());
    m_userType->setFieldText(m_user->userTypeText());
    m_name->setFieldText(m_user->name());
    m_idCard->setFieldText(m_user->idCard());
    m_telephone->setFieldText(m_user->phone());
    m_email->setFieldText(m_user->email());
    m_city->setFieldText(m_user->city());
    m_address->setFieldText(m_user->address());
    const QString recorder = m_user->deviceNumber();
    // An empty device number shows the "not bound" text instead of a blank.
    m_recorder->setFieldText(recorder.isEmpty() ? UiResources::instance().text(kNotBound) : recorder);
    for (CPWEdit* password : {m_oldPassword, m_newPassword, m_confirmation})
        password->setStoredPassword(QString());
    updateButton();
}

// Compares each editable detail with the held value; the read-only fields are not compared.
bool CUserInfoModifyDlg::detailsChanged() const
{
    QString email;
    // An address that fails its check counts as none.
    m_email->getEmail(email);
    return m_name->readText() != m_user->name() || m_telephone->readText() != m_user->phone()
           || email != m_user->email() || m_city->readText() != m_user->city()
           || m_address->readText() != m_user->address();
}

// m_changed is also read by cancel, which offers to save only when it is true.
void CUserInfoModifyDlg::updateButton()
{
    if (!m_initialised)
        return;
    // On the password tab, text in any of the three fields counts as a change.
    if (view().currentTab(Tabs) == PasswordTab)
        m_changed =
            !m_oldPassword->text().isEmpty() || !m_newPassword->text().isEmpty() || !m_confirmation->text().isEmpty();
    else
        m_changed = detailsChanged();
    view().enableItem(ModifyButton, m_changed && !isBusy());
}

void CUserInfoModifyDlg::onItemClicked(int id)
{
    switch (id) {
    case ModifyButton:
        modify();
        break;
    case CancelButton:
    case CloseButton:
        cancel();
        break;
    default:
        break;
    }
}

// Re-checks the busy state and the button, so a call by any path does only what the enabled button
// would allow.
void CUserInfoModifyDlg::modify()
{
    if (isBusy() || !view().isItemEnabled(ModifyButton))
        return;
    // Clearing the focus first lets the focused edit finish before its text is read.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // After a successful save the details are read back from the service.
    save([this] { refresh(); });
}

void CUserInfoModifyDlg::reject()
{
    cancel();
}

// While a request runs the dialog cannot be closed. With nothing changed it closes at once.
// Otherwise the user is asked: no closes with kClosed and drops the edits; yes saves the shown tab
// and ends with kSaved only after the service accepts. A refused check or a failed save keeps the
// dialog open.
void CUserInfoModifyDlg::cancel()
{
    if (isBusy())
        return;
    if (!m_changed) {
        endDialog(kClosed);
        return;
    }
    if (!m_prompter.confirm(Prompter::Text::ofId(kSaveQuestion), Prompter::Text::ofId(Prompter::kTitleNotice))) {
        endDialog(kClosed);
        return;
    }
    save([this] { endDialog(kSaved); });
}

// `focus` may be null, as it is for the success message.
void CUserInfoModifyDlg::warn(int stringId, QWidget* focus)
{
    m_prompter.warn(Prompter::Text::ofId(stringId), Prompter::Text::ofId(Prompter::kTitleNotice),
                    Prompter::Text::ofId(Prompter::kButtonOk), 0);
    if (focus)
        focus->setFocus();
}

// Only the shown tab is saved; edits on the other tab stay in their fields.
void CUserInfoModifyDlg::save(const std::function<void()>& saved)
{
    if (view().currentTab(Tabs) == PasswordTab)
        savePassword(saved);
    else
        saveDetails(saved);
}

// Checks run in field order and stop at the first refusal: name, identity card, telephone, e-mail,
// city. The address may be empty.
void CUserInfoModifyDlg::saveDetails(const std::function<void()>& saved)
{
    const QString name = m_name->readText();
    if (name.isEmpty()) {
        warn(kAllRequired, m_name);
        return;
    }
    QString idCard;
    // The identity card field is read-only, but its check still runs; the value sent is the held
    // one.
    if (!m_idCard->getIdentityCard(idCard))
        return;
    const QString telephone = m_telephone->readText();
    if (telephone.isEmpty()) {
        warn(kAllRequired, m_telephone);
        return;
    }
    QString email;
    if (!m_email->getEmail(email))
        return;
    const QString city = m_city->readText();
    if (city.isEmpty()) {
        warn(kAllRequired, m_city);
        return;
    }
    const QString address = m_address->readText();
    // The operation captures the user and copies of the values, not the dialog or its widgets.
    const std::shared_ptr<UserInformation> user = m_user;
    // No user number: the service knows the user by the login token. The identity card and the
    // recorder cannot be changed here and go as held.
    run(
        [user, name, telephone, email, city, address] {
            AccountRequest::Result result;
            result.code = user->userModify(QString(), name, user->idCard(), telephone, email, city, address,
                                           user->deviceNumber(), result.message);
            return result;
        },
        kDetailsSaved, saved);
}

// Each of the three fields must give a non-empty value, and the new value must match its
// confirmation.
void CUserInfoModifyDlg::savePassword(const std::function<void()>& saved)
{
    QString oldHash;
    if (!m_oldPassword->getPassword(oldHash) || oldHash.isEmpty()) {
        warn(kAllRequired, m_oldPassword);
        return;
    }
    QString newHash;
    if (!m_newPassword->getPassword(newHash) || newHash.isEmpty()) {
        warn(kAllRequired, m_newPassword);
        return;
    }
    QString confirmation;
    if (!m_confirmation->getPassword(confirmation) || confirmation.isEmpty()) {
        warn(kAllRequired, m_confirmation);
        return;
    }
    // A mismatch is reported at the confirmation field.
    if (newHash != confirmation) {
        warn(kPasswordsDiffer, m_confirmation);
        return;
    }
    const std::shared_ptr<UserInformation> user = m_user;
    run(
        [user, oldHash, newHash] {
            AccountRequest::Result result;
            result.code = user->userUpdatePassword(QString(), oldHash, newHash, result.message);
            return result;
        },
        kPasswordSaved, saved);
}

void CUserInfoModifyDlg::run(AccountRequest::Operation operation, int savedTextId, const std::function<void()>& saved)
{
    // If the request does not start, nothing changes: there is no busy state and the continuation
    // never runs.
    const bool started =
        m_request.start(std::move(operation), [this, savedTextId, saved](const AccountRequest::Result& result) {
            // The inputs are enabled again before any message, so the message's focus target can
            // take the focus.
            setWorking(false, kSaving);
            if (result.code == 1) {
                // The fields are filled again or the dialog closes: without a word the save looks lost.
                if (savedTextId != 0)
                    warn(savedTextId, nullptr);
                saved();
                return;
            }
            // A failure shows the service's own message, and the continuation is not called, so
            // the fields and the dialog stay as they were.
            m_prompter.warn(Prompter::Text::of(result.message), Prompter::Text::ofId(Prompter::kTitleNotice),
                            Prompter::Text::ofId(Prompter::kButtonOk), 0);
        });
    if (started)
        setWorking(true, kSaving);
}

// Disables or enables the inputs, shows or hides the progress item with the given text and its
// value reset to 0, switches the busy cursor, then re-evaluates the modify button.
void CUserInfoModifyDlg::setWorking(bool working, int textId)
{
    for (QWidget* input : editable())
        input->setEnabled(!working);
    view().setItemText(Progress, working ? UiResources::instance().text(textId) : QString());
    view().setItemAttribute(Progress, QStringLiteral("value"), QStringLiteral("0"));
    view().showItem(Progress, working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    updateButton();
}
