/*
 * Carries out the account operations of UserInformation. Each one builds a ServiceRequest, fetches
 * a ServiceReply and checks it with succeeded or usable before reading keys. keysUsable is
 * consulted only after every key has been read, so a reply with an unusable key changes none of
 * the held fields. Login runs through logIn in this order: turn an older stored password into a
 * hash, hold the number and hash, get a token, install it in ServiceToken, fetch details with
 * userQuery, record the login history, and become CurrentUser. Operations after login build their
 * request with ServiceRequest::withToken and fill in keys only when that optional holds a request;
 * they pass the optional to fetch either way. Held fields are written under m_mutex, and no
 * service call is made while holding it.
 */
#include "core/data/userinformation.h"

#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/loginhistory.h"
#include "core/data/storedpassword.h"
#include "core/service/passwordhash.h"
#include "core/service/servicereply.h"
#include "core/service/servicetoken.h"

#include <QMutexLocker>

namespace {

// A password of exactly this length is taken to be a hash already and is sent unchanged. A
// password of any other length is unscrambled and then hashed.
constexpr int kHashLength = 64;
// The texts of the login's en 1 and en 2.
constexpr int kUnknownUser = 4030;
constexpr int kWrongPassword = 4031;

} // namespace

std::shared_ptr<UserInformation> UserInformation::create()
{
    // Built with new because the constructor is private, which make_shared cannot reach. This
    // keeps every object owned by a shared_ptr, so shared_from_this in logIn works.
    return std::shared_ptr<UserInformation>(new UserInformation());
}

int UserInformation::userLogin(const QString& userNumber, const QString& password, int autoLogin, int savePassword,
                               QString& message)
{
    return logIn(userNumber, password, autoLogin, savePassword, message) == LoginResult::LoggedIn ? 1 : 0;
}

UserInformation::LoginResult UserInformation::logIn(const QString& userNumber, const QString& password, int autoLogin,
                                                    int savePassword, QString& message)
{
    MLOG_INFO(QStringLiteral("用户登录操作"));
    QString hash = password;
    if (password.size() != kHashLength) {
        // A stored password of the older form: scrambled plain text, not yet a hash.
        HashPassword(UnscrambleStoredPassword(password), hash);
    }
    {
        // The number and hash are held before the request is sent, so they stay held even when the
        // login then fails.
        const QMutexLocker locker(&m_mutex);
        m_userNumber = userNumber;
        m_passwordHash = hash;
    }

    ServiceRequest request(QStringLiteral("/api/userlogin"));
    request.always("lc", userNumber).always("pw", hash).always("lct", QStringLiteral("1"));
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("登录通讯失败"), QStringLiteral("登录失败[%1]"), kUnknownUser, kWrongPassword,
                         message)) {
        // en 1 and 2 are the service's answers to the credentials themselves; any other failure may
        // pass (the service unreachable, busy or broken) and says nothing about them.
        const bool refused = reply.outcome() == ServiceReply::Outcome::Decoded && (reply.en() == 1 || reply.en() == 2);
        return refused ? LoginResult::CredentialsRefused : LoginResult::Failed;
    }
    // The token is read before keysUsable so that its check covers this key too.
    const QString token = reply.root().string("tk");
    if (!reply.keysUsable(message)) {
        return LoginResult::Failed;
    }
    // The token is installed before userQuery, because userQuery builds its request through
    // withToken.
    ServiceToken::instance().replace(token);
    // A failed detail query fails the whole login, even though the new token is already installed.
    // The history and the current user are then left unchanged.
    if (userQuery(userNumber, message) != 1) {
        return LoginResult::Failed;
    }
    MLOG_INFO(QStringLiteral("登录成功，修改登录用户记录信息"));
    // The history keeps the password as given, so that a later automatic login sends the same digest.
    LoginHistory::recordLogin(userNumber, password, autoLogin, savePassword);
    CurrentUser::set(shared_from_this());
    return LoginResult::LoggedIn;
}

int UserInformation::userAutoLogin(QString& message)
{
    LoginHistory::DefaultUser user;
    if (LoginHistory::defaultUser(user) != LoginHistory::Lookup::Found) {
        return 0;
    }
    // Automatic logins pass 1 for both autoLogin and savePassword, so recordLogin keeps both
    // settings for the next start.
    const LoginResult result = logIn(user.userNumber, user.password, 1, 1, message);
    if (result == LoginResult::CredentialsRefused) {
        // The stored credentials will not work again: not tried at the next start.
        LoginHistory::clearDefault();
    }
    return result == LoginResult::LoggedIn ? 1 : 0;
}

// Registers the account, then logs in with the new number. A 64-character passwordHash is sent by
// logIn unchanged, so the login uses the same digest that was registered.
int UserInformation::userRegist(const QString& name, const QString& idCard, const QString& passwordHash,
                                const QString& phone, const QString& email, const QString& city, const QString& address,
                                QString& message)
{
    MLOG_INFO(QStringLiteral("用户注册通讯"));
    ServiceRequest request(QStringLiteral("/api/userregister"));
    request.always("un", name)
        .always("ic", idCard)
        .always("pw", passwordHash)
        .always("ph", phone)
        .optional("em", email)
        .always("ct", city)
        .optional("ad", address);
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("登录通讯失败"), QStringLiteral("登录失败[%1]"), 4033, 4034, message)) {
        return 0;
    }
    // The new user number arrives as a number and is turned into decimal text for the message and
    // the login.
    const int newNumber = reply.root().number("lc");
    if (!reply.keysUsable(message)) {
        return 0;
    }
    message = QString::number(newNumber);
    // This login passes 0 for autoLogin and savePassword.
    return userLogin(QString::number(newNumber), passwordHash, 0, 0, message);
}

int UserInformation::userQuery(const QString& userNumber, QString& message)
{
    MLOG_INFO(QStringLiteral("用户查询通讯"));
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/userquery"));
    if (request) {
        request->optional("lc", userNumber);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("用户信息查询通讯失败"), QStringLiteral("用户信息查询失败[%1]"), 0, 0,
                         message)) {
        return 0;
    }
    // All keys are read into locals first; nothing held changes until keysUsable has passed.
    const ReplyObject root = reply.root();
    const QString name = root.string("un");
    const int userType = root.number("ut");
    const int ug = root.number("ug");
    const QString bd = root.string("bd");
    const QString idCard = root.string("ic");
    const QString phone = root.string("ph");
    const QString email = root.string("em");
    const QString city = root.string("ct");
    const QString address = root.string("ad");
    const QString device = root.string("ec");
    // A reply with a key of the wrong type leaves the held details as they were.
    if (!reply.keysUsable(message)) {
        return 0;
    }
    {
        // Every detail is replaced under one lock, so a reader on another thread never sees half
        // of an old set and half of a new one.
        const QMutexLocker locker(&m_mutex);
        m_name = name;
        m_userType = userType;
        m_ug = ug;
        m_bd = bd;
        m_idCard = idCard;
        m_phone = phone;
        m_email = email;
        m_city = city;
        m_address = address;
        m_deviceNumber = device;
    }
    MLOG_INFO(QStringLiteral("查询成功，用户编号:%1").arg(userNumber));
    return 1;
}

// Sends only the details that differ from the held ones. For example, if only the phone changed,
// the request carries lc and ph alone. The held details are not updated here.
int UserInformation::userModify(const QString& userNumber, const QString& name, const QString& idCard,
                                const QString& phone, const QString& email, const QString& city, const QString& address,
                                const QString& deviceNumber, QString& message)
{
    MLOG_INFO(QStringLiteral("用户修改通讯"));
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/usermodify"));
    if (request) {
        request->optional("lc", userNumber);
        // Only the details that differ from the held ones are sent, a changed value even when empty.
        const auto changed = [this, &request](const char* key, const QString& value,
                                              const QString UserInformation::*held) {
            if (value != field(held)) {
                request->always(key, value);
            }
        };
        changed("un", name, &UserInformation::m_name);
        changed("ic", idCard, &UserInformation::m_idCard);
        changed("ph", phone, &UserInformation::m_phone);
        changed("ec", deviceNumber, &UserInformation::m_deviceNumber);
        changed("em", email, &UserInformation::m_email);
        changed("ct", city, &UserInformation::m_city);
        changed("ad", address, &UserInformation::m_address);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("用户信息修改通讯失败"), QStringLiteral("用户信息修改失败[%1]"), 4032, 0,
                         message)) {
        return 0;
    }
    return 1;
}

// The old hash is checked against the held hash locally first. A mismatch returns text 4009
// without contacting the service.
int UserInformation::userUpdatePassword(const QString& userNumber, const QString& oldHash, const QString& newHash,
                                        QString& message)
{
    MLOG_INFO(QStringLiteral("用户修改密码通讯"));
    if (oldHash != passwordHash()) {
        MLOG_DEBUG(QStringLiteral("原始密码输入错误"));
        message = UiText::text(4009);
        return 0;
    }
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/passwordmodify"));
    if (request) {
        request->optional("lc", userNumber).always("pw", oldHash).always("npw", newHash);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("用户密码修改通讯失败"), QStringLiteral("用户密码修改失败[%1]"), 4029, 0,
                         message)) {
        return 0;
    }
    // The new hash is held only after the service has accepted it, so later checks compare against
    // the password the service now expects.
    const QMutexLocker locker(&m_mutex);
    m_passwordHash = newHash;
    return 1;
}

// Uses the same endpoint as userModify but sends only ec. On success the held device number is
// updated directly.
int UserInformation::equipmentBind(const QString& userNumber, const QString& deviceNumber, QString& message)
{
    MLOG_INFO(QStringLiteral("用户绑定设备通讯"));
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/usermodify"));
    if (request) {
        request->optional("lc", userNumber).always("ec", deviceNumber);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.succeeded(QStringLiteral("用户信息修改通讯失败"), QStringLiteral("用户信息修改失败[%1]"), 4032, 0,
                         message)) {
        return 0;
    }
    const QMutexLocker locker(&m_mutex);
    m_deviceNumber = deviceNumber;
    return 1;
}

// Sent without a token. usable checks only that a reply arrived and could be read; the en value is
// handled here.
int UserInformation::equipmentQuery(const QString& deviceNumber, QString& userNumber, QString& message)
{
    ServiceRequest request(QStringLiteral("/api/equipmentquery"));
    request.always("ec", deviceNumber);
    const ServiceReply reply = ServiceReply::fetch(request);
    if (!reply.usable(QStringLiteral("用户编号查询通讯失败"), message)) {
        return 0;
    }
    // The number is cleared before the branches, so en 1 returns 1 with an empty userNumber. en 0
    // sets userNumber from lc, and any other value gives the reply's msg and 0.
    userNumber.clear();
    if (reply.en() == 1) {
        return 1;
    }
    if (reply.en() != 0) {
        message = reply.msg();
        MLOG_DEBUG(QStringLiteral("用户编号查询失败[%1]").arg(reply.msg()));
        reply.noteSilentRefusal(message);
        return 0;
    }
    const QString owner = reply.root().string("lc");
    if (!reply.keysUsable(message)) {
        return 0;
    }
    userNumber = owner;
    return 1;
}

// The three outputs are zeroed first, so every failure path leaves them at 0.
int UserInformation::taskQuery(int& uc, int& dc, int& rc, QString& message)
{
    uc = 0;
    dc = 0;
    rc = 0;
    const ServiceReply reply = ServiceReply::fetch(ServiceRequest::withToken(QStringLiteral("/api/taskquery")));
    if (!reply.succeeded(QStringLiteral("用户信息查询通讯失败"), QStringLiteral("用户信息查询失败[%1]"), 0, 0,
                         message)) {
        return 0;
    }
    const ReplyObject root = reply.root();
    // Counts go into locals so the outputs change only after keysUsable has passed.
    int counters[3] = {0, 0, 0};
    const qsizetype count = root.arraySize("vl");
    // The last element wins.
    for (qsizetype i = 0; i < count; ++i) {
        const ReplyObject element = root.element("vl", i);
        counters[0] = element.decimalText("uc", false);
        counters[1] = element.decimalText("dc", false);
        counters[2] = element.decimalText("rc", false);
    }
    if (!reply.keysUsable(message)) {
        return 0;
    }
    uc = counters[0];
    dc = counters[1];
    rc = counters[2];
    return 1;
}

// One locked getter serves every QString field through a pointer to member. The copy is made while
// the lock is held.
QString UserInformation::field(const QString UserInformation::*member) const
{
    const QMutexLocker locker(&m_mutex);
    return this->*member;
}

QString UserInformation::passwordHash() const
{
    return field(&UserInformation::m_passwordHash);
}
QString UserInformation::userNumber() const
{
    return field(&UserInformation::m_userNumber);
}
QString UserInformation::name() const
{
    return field(&UserInformation::m_name);
}
QString UserInformation::bd() const
{
    return field(&UserInformation::m_bd);
}
QString UserInformation::idCard() const
{
    return field(&UserInformation::m_idCard);
}
QString UserInformation::phone() const
{
    return field(&UserInformation::m_phone);
}
QString UserInformation::email() const
{
    return field(&UserInformation::m_email);
}
QString UserInformation::city() const
{
    return field(&UserInformation::m_city);
}
QString UserInformation::address() const
{
    return field(&UserInformation::m_address);
}
QString UserInformation::deviceNumber() const
{
    return field(&UserInformation::m_deviceNumber);
}

int UserInformation::userType() const
{
    const QMutexLocker locker(&m_mutex);
    return m_userType;
}

int UserInformation::ug() const
{
    const QMutexLocker locker(&m_mutex);
    return m_ug;
}

QString UserInformation::userTypeText() const
{
    // userType() takes and releases the lock itself, so the switch runs without holding it.
    switch (userType()) {
    case 1:
        return UiText::text(3005);
    case 3:
        return UiText::text(3019);
    case 4:
        return UiText::text(3004);
    default:
        return {};
    }
}
