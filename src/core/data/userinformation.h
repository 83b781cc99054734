#pragma once

#include <QMutex>
#include <QString>

#include <memory>

// The account of the person using the program: login, registration, details, password, recorder binding
// and the service's task counters, each one request to the service. Operations return 1 on success and
// 0 on failure with the text to show in message. The fields are written by the operations and may be
// read meanwhile from other threads (the current user is shared): they sit behind a lock and the
// accessors return copies. Objects are created through create() because a login makes the object the
// process-wide current user.
class UserInformation : public std::enable_shared_from_this<UserInformation>
{
public:
    static std::shared_ptr<UserInformation> create();

    int userLogin(const QString& userNumber, const QString& password, int autoLogin, int savePassword,
                  QString& message);
    // Logs in the default user of the login history with its stored password; without one 0 and the
    // message untouched. Only a refusal of the stored credentials (unknown user number, wrong password)
    // clears the default, so that it is not tried again; after any other failure (the service
    // unreachable or answering nonsense) the next start tries it again.
    int userAutoLogin(QString& message);
    // "Regist": register. On success message holds the new user number.
    int userRegist(const QString& name, const QString& idCard, const QString& passwordHash, const QString& phone,
                   const QString& email, const QString& city, const QString& address, QString& message);
    int userQuery(const QString& userNumber, QString& message);
    int userModify(const QString& userNumber, const QString& name, const QString& idCard, const QString& phone,
                   const QString& email, const QString& city, const QString& address, const QString& deviceNumber,
                   QString& message);
    int userUpdatePassword(const QString& userNumber, const QString& oldHash, const QString& newHash, QString& message);
    int equipmentBind(const QString& userNumber, const QString& deviceNumber, QString& message);
    int equipmentQuery(const QString& deviceNumber, QString& userNumber, QString& message);
    int taskQuery(int& uc, int& dc, int& rc, QString& message);

    QString passwordHash() const;
    QString userNumber() const;
    QString name() const;
    int userType() const;
    int ug() const;
    QString bd() const;
    QString idCard() const;
    QString phone() const;
    QString email() const;
    QString city() const;
    QString address() const;
    QString deviceNumber() const;
    // String 3005, 3019 or 3004 for user types 1, 3 and 4; empty for any other type.
    QString userTypeText() const;

private:
    enum class LoginResult
    {
        LoggedIn,
        CredentialsRefused,
        Failed
    };

    UserInformation() = default;
    LoginResult logIn(const QString& userNumber, const QString& password, int autoLogin, int savePassword,
                      QString& message);
    QString field(const QString UserInformation::*member) const;

    mutable QMutex m_mutex;
    QString m_passwordHash;
    QString m_userNumber;
    QString m_name;
    int m_userType = 0;
    int m_ug = 0;
    QString m_bd;
    QString m_idCard;
    QString m_phone;
    QString m_email;
    QString m_city;
    QString m_address;
    QString m_deviceNumber;
};
