/*
 * Runs the registration dialog. The constructor places the input widgets in the layout's slots,
 * loads the terms page, sets the tab order and draws a first captcha. Pressing register runs
 * submit, then readForm, which checks the fields from top to bottom and stops at the first failure
 * with a warning. A valid Form goes to m_request together with a copy of the registration
 * function, and the result comes back through registered. setWorking brackets that request, and
 * the Agree check box gates the register button throughout.
 */
#include "ui/dialogs/userregistdlg.h"

#include "core/common/log.h"
#include "core/common/programpaths.h"
#include "core/common/prompter.h"
#include "core/data/userinformation.h"
#include "ui/ctrl/emailedit.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/pwedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTextBrowser>
#include <QUrl>

namespace {

constexpr int kLayout = 211;
constexpr int kNameLimit = 15;
constexpr int kEmailLimit = 250;
constexpr int kCityLimit = 10;
constexpr int kAllRequired = 4002;
constexpr int kPasswordsDiffer = 4003;
constexpr int kWrongCaptcha = 4008;
constexpr int kCaptchaFailed = 4130;
constexpr int kRegistering = 4131;
constexpr int kTermsPage = 2002;

// Default Registration: asks a new UserInformation to register the account and packs its return
// code and message into a Result; registered treats code 1 as success and shows the message
// otherwise.
AccountRequest::Result registerWithService(const CUserRegistDlg::Form& form)
{
    AccountRequest::Result result;
    result.code = UserInformation::create()->userRegist(form.name, form.idCard, form.password, form.telephone,
                                                        form.email, form.city, form.address, result.message);
    return result;
}

} // namespace

// An empty `registration` falls back to registerWithService, so a caller can put its own function
// in place of the service.
CUserRegistDlg::CUserRegistDlg(Prompter& prompter, QWidget* parent, Registration registration)
    : LayoutDialog(kLayout, parent)
    , m_prompter(prompter)
    , m_registration(registration ? std::move(registration) : Registration(registerWithService))
    , m_name(new CNameEdit(&prompter))
    , m_idCard(new CIndentfyEdit(&prompter))
    , m_telephone(new CTelEdit(&prompter))
    , m_email(new CEMailEdit(&prompter))
    , m_city(new COwnerEdit(&prompter))
    , m_address(new COwnerEdit(&prompter))
    , m_password(new CPWEdit(&prompter))
    , m_confirmation(new CPWEdit(&prompter))
    , m_captchaEntry(new COwnerEdit(&prompter))
    , m_picture(new QLabel)
    , m_terms(new QTextBrowser)
    , m_request(this)
{
    MLOG_INFO(QStringLiteral("初始化用户注册界面"));
    setCloseResult(kCancelled);
    // Enter registers (once the terms are accepted); cancelling is never the default.
    setMainButton(RegisterButton);
    // Maximum lengths in characters: 15 for the name, 250 for the e-mail and 10 for the city; the
    // other fields keep their own defaults.
    m_name->setMaxLength(kNameLimit);
    m_email->setMaxLength(kEmailLimit);
    m_city->setMaxLength(kCityLimit);
    const QList<QPair<int, QWidget*>> hosted{
        {Name, m_name},
        {IdCard, m_idCard},
        {Telephone, m_telephone},
        {Email, m_email},
        {City, m_city},
        {Address, m_address},
        {Password, m_password},
        {Confirmation, m_confirmation},
        {CaptchaEntry, m_captchaEntry},
        {CaptchaPicture, m_picture},
        {Terms, m_terms},
    };
    for (const auto& [id, widget] : hosted)
        view().hostWidget(id, widget);
    loadTerms();
    // Register stays disabled until Agree is checked; onItemClicked and setWorking enable it again
    // only while Agree is checked.
    view().enableItem(RegisterButton, false);

    // The fields in the form's order, then the captcha, the terms and the buttons.
    const QList<QWidget*> order{m_name,
                                m_idCard,
                                m_telephone,
                                m_email,
                                m_city,
                                m_address,
                                m_password,
                                m_confirmation,
                                m_captchaEntry,
                                view().item(NewCaptcha),
                                m_terms,
                                view().item(Agree),
                                view().item(RegisterButton),
                                view().item(CancelButton)};
    // Chains each widget to the next one: the 14 widgets give 13 setTabOrder calls, and the last
    // one is the cancel button.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(&view(), &LayoutView::itemClicked, this, &CUserRegistDlg::onItemClicked);
    newCaptcha();
    m_name->setFocus();
}

CUserRegistDlg::~CUserRegistDlg() = default;

COwnerEdit* CUserRegistDlg::field(int id) const
{
    // Finds a child COwnerEdit whose object name is the id in decimal text (Telephone, 103, looks
    // for "103"); the result is null when no child matches.
    return findChild<COwnerEdit*>(QString::number(id));
}

void CUserRegistDlg::loadTerms()
{
    m_terms->setReadOnly(true);
    // With link following off, a click on a link in the terms does not replace the page that is
    // shown.
    m_terms->setOpenLinks(false);
    m_terms->setStyleSheet(QStringLiteral("QTextBrowser { background: #FFFFFF; border: 1px solid #2965A3; }"));
    // The page of the interface language installed beside the program; the copy built into the program
    // stands in for it.
    const QString page = UiResources::instance().text(kTermsPage);
    // Tries resourceDir plus the page name from string 2002 first, and uses the copy with the same
    // name under qrc:/pages/ when that file does not exist.
    const QString installed = ProgramPaths::instance().resourceDir() + page;
    m_terms->setSource(QFileInfo::exists(installed) ? QUrl::fromLocalFile(installed)
                                                    : QUrl(QStringLiteral("qrc:/pages/") + page));
}

void CUserRegistDlg::newCaptcha()
{
    // The new code is drawn before the picture is written, and readForm compares the entry against
    // m_captcha.code().
    m_captcha.newCode();
    const QString path = ProgramPaths::instance().dataDir() + CCreateValidateCode::fileName();
    if (!m_captcha.makeImageFile(path)) {
        MLOG_DEBUG(QStringLiteral("生成验证码图片失败"));
        warn(kCaptchaFailed, nullptr);
        return;
    }
    // The picture goes through a file in the data directory and is read back as BMP; a failed
    // write or load warns with 4130 and leaves the label untouched.
    const QImage picture(path, "BMP");
    if (picture.isNull()) {
        MLOG_DEBUG(QStringLiteral("加载验证码图片失败"));
        warn(kCaptchaFailed, nullptr);
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(picture));
}

void CUserRegistDlg::onItemClicked(int id)
{
    switch (id) {
    case Agree:
        // Also requires that no request is running, so unchecking and checking Agree again cannot
        // re-enable register while a registration is being sent.
        view().enableItem(RegisterButton, view().itemCheck(Agree) && !isRegistering());
        break;
    case NewCaptcha:
        newCaptcha();
        break;
    case RegisterButton:
        submit();
        break;
    case CancelButton:
    case CloseButton:
        // Both buttons go through reject, so its guard against a running request applies to them
        // as well.
        reject();
        break;
    default:
        break;
    }
}

void CUserRegistDlg::reject()
{
    // Keeps the dialog open while m_request may still report to it; once registered has run,
    // closing works again.
    if (isRegistering())
        return;
    LayoutDialog::reject();
}

void CUserRegistDlg::warn(int stringId, QWidget* focus)
{
    m_prompter.warn(Prompter::Text::ofId(stringId), Prompter::Text::ofId(Prompter::kTitleNotice),
                    Prompter::Text::ofId(Prompter::kButtonOk), 0);
    if (focus)
        focus->setFocus();
}

bool CUserRegistDlg::readForm(Form& form)
{
    // Focus is cleared before the fields are read, and each failed check sets it again on the
    // field that failed.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    form = Form();
    form.name = m_name->readText();
    if (form.name.isEmpty()) {
        warn(kAllRequired, m_name);
        return false;
    }
    // The identity-card, e-mail and password fields warn by themselves when they refuse their content.
    if (!m_idCard->getIdentityCard(form.idCard))
        return false;
    if (form.idCard.isEmpty()) {
        warn(kAllRequired, m_idCard);
        return false;
    }
    form.telephone = m_telephone->readText();
    if (form.telephone.isEmpty()) {
        warn(kAllRequired, m_telephone);
        return false;
    }
    // The e-mail has no emptiness check of its own here; only getEmail's refusal stops the form.
    // The address is read without any check.
    if (!m_email->getEmail(form.email))
        return false;
    form.city = m_city->readText();
    if (form.city.isEmpty()) {
        warn(kAllRequired, m_city);
        return false;
    }
    form.address = m_address->readText();
    if (!m_password->getPassword(form.password))
        return false;
    if (form.password.isEmpty()) {
        warn(kAllRequired, m_password);
        return false;
    }
    QString confirmation;
    if (!m_confirmation->getPassword(confirmation))
        return false;
    if (confirmation.isEmpty()) {
        warn(kAllRequired, m_confirmation);
        return false;
    }
    // A mismatch warns with 4003 and puts focus on the confirmation field, leaving both passwords
    // as they were typed.
    if (form.password != confirmation) {
        warn(kPasswordsDiffer, m_confirmation);
        return false;
    }
    const QString captcha = m_captchaEntry->readText();
    if (captcha.isEmpty()) {
        warn(kAllRequired, m_captchaEntry);
        return false;
    }
    // Case counts: the picture shows lowercase letters.
    if (captcha != m_captcha.code()) {
        warn(kWrongCaptcha, m_captchaEntry);
        return false;
    }
    return true;
}

void CUserRegistDlg::submit()
{
    // submit is public and can be called while the button is disabled, so it checks both
    // conditions itself.
    if (isRegistering() || !view().isItemEnabled(RegisterButton))
        return;
    Form form;
    if (!readForm(form))
        return;
    // The job lambda captures copies of the registration function and the form, so the work does
    // not read the dialog's members. If start returns false, nothing runs and the dialog stays
    // editable.
    if (m_request.start([registration = m_registration, form] { return registration(form); },
                        [this](const AccountRequest::Result& result) { registered(result); }))
        setWorking(true);
}

void CUserRegistDlg::registered(const AccountRequest::Result& result)
{
    setWorking(false);
    // Code 1 ends the dialog with kRegistered. Any other code shows the service's message, and the
    // fields keep their content because setWorking(false) only enables them again.
    if (result.code == 1) {
        endDialog(kRegistered);
        return;
    }
    m_prompter.warn(Prompter::Text::of(result.message), Prompter::Text::ofId(Prompter::kTitleNotice),
                    Prompter::Text::ofId(Prompter::kButtonOk), 0);
}

void CUserRegistDlg::setWorking(bool working)
{
    // The typed values stay; only their editing and the buttons pause.
    for (QWidget* input : QList<QWidget*>{m_name, m_idCard, m_telephone, m_email, m_city, m_address, m_password,
                                          m_confirmation, m_captchaEntry})
        input->setEnabled(!working);
    for (int id : {NewCaptcha, Agree, CancelButton, CloseButton})
        view().enableItem(id, !working);
    // After a failure, register comes back only if Agree is still checked.
    view().enableItem(RegisterButton, !working && view().itemCheck(Agree));
    view().setItemText(Progress, working ? UiResources::instance().text(kRegistering) : QString());
    // The progress value is set to 0 on every call, both when the indicator is shown and when it
    // is hidden.
    view().setItemAttribute(Progress, QStringLiteral("value"), QStringLiteral("0"));
    view().showItem(Progress, working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}
