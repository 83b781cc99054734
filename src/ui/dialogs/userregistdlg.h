#pragma once

#include "ui/dialogs/accountrequest.h"
#include "ui/dialogs/createvalidatecode.h"
#include "ui/kui/layoutdialog.h"

class CEMailEdit;
class CIndentfyEdit;
class CNameEdit;
class COwnerEdit;
class CPWEdit;
class CTelEdit;
class Prompter;
class QLabel;
class QTextBrowser;

// The registration dialog (layout 211): the new account's details, a picture captcha and the service
// terms, whose check box enables "注册". Pressing it checks every field in the form's order; when all
// pass, the registration runs off the GUI thread while the dialog shows that it is working and cannot
// be sent again. A refusal shows the service's text and keeps everything typed; a success makes the
// new account the current user and ends the dialog with 1. Cancelling ends it with 2.
class CUserRegistDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum Item : int
    {
        Name = 101,
        Telephone = 103,
        Email = 105,
        Password = 106,
        Confirmation = 107,
        Terms = 108,
        Agree = 109,
        CaptchaEntry = 145,
        NewCaptcha = 146,
        CaptchaPicture = 147,
        IdCard = 148,
        City = 149,
        Address = 150,
        RegisterButton = 1,
        CancelButton = 3,
        CloseButton = 504,
        Progress = 3001,
    };
    static constexpr int kRegistered = 1;
    static constexpr int kCancelled = 2;

    // What the form sends; the password is its digest.
    struct Form
    {
        QString name;
        QString idCard;
        QString telephone;
        QString email;
        QString city;
        QString address;
        QString password;
    };
    using Registration = std::function<AccountRequest::Result(const Form& form)>;

    // `prompter` shows the dialog's warnings. Without `registration` the service registers the account.
    explicit CUserRegistDlg(Prompter& prompter, QWidget* parent = nullptr, Registration registration = {});
    ~CUserRegistDlg() override;

    // The register button: the checks, then the registration.
    void submit();
    // "换一张": a new captcha text, written to the picture file and shown.
    void newCaptcha();
    bool isRegistering() const { return m_request.isRunning(); }

    CCreateValidateCode& captcha() { return m_captcha; }
    QLabel* captchaPicture() const { return m_picture; }
    QTextBrowser* terms() const { return m_terms; }
    COwnerEdit* field(int id) const;

public Q_SLOTS:
    // Escape and the system close command: ignored while the registration runs.
    void reject() override;

private:
    void onItemClicked(int id);
    bool readForm(Form& form);
    void registered(const AccountRequest::Result& result);
    void setWorking(bool working);
    void warn(int stringId, QWidget* focus);
    void loadTerms();

    Prompter& m_prompter;
    Registration m_registration;
    CNameEdit* m_name;
    CIndentfyEdit* m_idCard;
    CTelEdit* m_telephone;
    CEMailEdit* m_email;
    COwnerEdit* m_city;
    COwnerEdit* m_address;
    CPWEdit* m_password;
    CPWEdit* m_confirmation;
    COwnerEdit* m_captchaEntry;
    QLabel* m_picture;
    QTextBrowser* m_terms;
    CCreateValidateCode m_captcha;
    AccountRequest m_request; // last: joined before the fields it reports to go
};
