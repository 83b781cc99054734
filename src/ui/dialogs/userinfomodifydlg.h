#pragma once

#include "ui/dialogs/accountrequest.h"
#include "ui/kui/layoutdialog.h"

#include <QList>

#include <memory>

class CEMailEdit;
class CIndentfyEdit;
class CNameEdit;
class COwnerEdit;
class CPWEdit;
class CTelEdit;
class Prompter;
class UserInformation;

// The user information dialog (layout 213): the logged-in user's details on the first tab, where the
// name, telephone, e-mail, city and address can be changed, and the password change on the second.
// "修改" is enabled while the shown tab holds a change. Saving runs off the GUI thread while the dialog
// shows that it is working; afterwards the details are read from the service again. Cancelling a
// change asks whether to save it first.
class CUserInfoModifyDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum Item : int
    {
        Tabs = 100,
        UserNumber = 101,
        UserType = 102,
        Name = 103,
        IdCard = 104,
        Telephone = 105,
        Email = 106,
        City = 107,
        Address = 108,
        Recorder = 109,
        OldPassword = 111,
        NewPassword = 112,
        Confirmation = 113,
        ModifyButton = 1,
        CancelButton = 3,
        CloseButton = 504,
        Progress = 3001,
    };
    enum TabIndex : int
    {
        DetailsTab = 0,
        PasswordTab = 1
    };
    static constexpr int kSaved = 1;
    static constexpr int kClosed = 2;

    // `prompter` shows the warnings and the save question.
    CUserInfoModifyDlg(std::shared_ptr<UserInformation> user, Prompter& prompter, QWidget* parent = nullptr);
    ~CUserInfoModifyDlg() override;

    // "修改": saves the shown tab.
    void modify();
    // "取消" and the close button: asks first when the shown tab holds a change.
    void cancel();
    bool isChanged() const { return m_changed; }
    bool isBusy() const { return m_request.isRunning(); }
    COwnerEdit* field(int id) const;

public Q_SLOTS:
    void reject() override;

private:
    void onItemClicked(int id);
    void refresh();
    void fill();
    void updateButton();
    bool detailsChanged() const;
    // Checks the shown tab and starts saving it; `saved` runs after a successful save.
    void save(const std::function<void()>& saved);
    void saveDetails(const std::function<void()>& saved);
    void savePassword(const std::function<void()>& saved);
    // Runs the request on the account worker; on success says so (savedTextId, 0 for nothing) and calls
    // `saved`.
    void run(AccountRequest::Operation operation, int savedTextId, const std::function<void()>& saved);
    void setWorking(bool working, int textId);
    void warn(int stringId, QWidget* focus);
    QList<QWidget*> editable() const;

    std::shared_ptr<UserInformation> m_user;
    Prompter& m_prompter;
    COwnerEdit* m_userNumber;
    COwnerEdit* m_userType;
    CNameEdit* m_name;
    CIndentfyEdit* m_idCard;
    CTelEdit* m_telephone;
    CEMailEdit* m_email;
    COwnerEdit* m_city;
    COwnerEdit* m_address;
    COwnerEdit* m_recorder;
    CPWEdit* m_oldPassword;
    CPWEdit* m_newPassword;
    CPWEdit* m_confirmation;
    bool m_initialised = false;
    bool m_changed = false;
    AccountRequest m_request; // last: joined before the fields it reports to go
};
