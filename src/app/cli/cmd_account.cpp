/*
 * Account commands: login, register, user show, modify, password and bind, and the recorder owner
 * lookup. Each takes its flags and options out of args, treats anything left as a usage error,
 * then calls a UserInformation method that returns 1 on success and otherwise fills a message that
 * becomes the failure text. Commands on the current account get it from cliAutoLogin; login,
 * register and recorder owner use a fresh UserInformation. Passwords are read from stdin and
 * passed on only as hashes.
 */
#include "clisession.h"
#include "commands.h"
#include "usages.h"

#include "core/data/currentuser.h"
#include "core/service/passwordhash.h"

#include <QJsonObject>

namespace {

QString hashed(const QString& password)
{
    // Returns what HashPassword writes into its out-parameter.
    QString hash;
    HashPassword(password, hash);
    return hash;
}

void printUser(CliContext& context, const UserInformation& user, bool json)
{
    // One list drives both formats, so the JSON keys and the text rows use the same names.
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("user"), user.userNumber()},    {QStringLiteral("name"), user.name()},
        {QStringLiteral("type"), user.userTypeText()},  {QStringLiteral("id-card"), user.idCard()},
        {QStringLiteral("phone"), user.phone()},        {QStringLiteral("email"), user.email()},
        {QStringLiteral("city"), user.city()},          {QStringLiteral("address"), user.address()},
        {QStringLiteral("device"), user.deviceNumber()}};
    if (json) {
        QJsonObject object;
        for (const auto& [key, value] : fields) {
            object.insert(key, value);
        }
        printJson(context, object);
        return;
    }
    // Text output is one tab-separated key and value row per field.
    for (const auto& [key, value] : fields) {
        printRow(context, {key, value});
    }
}

int userShow(CliContext& context, QStringList args)
{
    // --json is removed before the emptiness check, so it is the only argument accepted.
    const bool json = takeFlag(args, QStringLiteral("--json"));
    if (!args.isEmpty()) {
        return usageError(context, CliUsage::UserShow);
    }
    const std::shared_ptr<UserInformation> user = cliAutoLogin(context);
    if (!user) {
        return CliExit::Failed;
    }
    printUser(context, *user, json);
    return CliExit::Ok;
}

int userModify(CliContext& context, QStringList args)
{
    // Logs in before taking options because the held values are their defaults; a bad argument is
    // therefore reported only after a successful login.
    const std::shared_ptr<UserInformation> user = cliAutoLogin(context);
    if (!user) {
        return CliExit::Failed;
    }
    // Details not given keep the held value, so only the given ones are sent.
    const QString name = takeOption(args, QStringLiteral("--name")).value_or(user->name());
    const QString idCard = takeOption(args, QStringLiteral("--id-card")).value_or(user->idCard());
    const QString phone = takeOption(args, QStringLiteral("--phone")).value_or(user->phone());
    const QString email = takeOption(args, QStringLiteral("--email")).value_or(user->email());
    const QString city = takeOption(args, QStringLiteral("--city")).value_or(user->city());
    const QString address = takeOption(args, QStringLiteral("--address")).value_or(user->address());
    if (!args.isEmpty()) {
        return usageError(context, CliUsage::UserModify);
    }
    QString message;
    // The user number and device number are always sent as held; only the six options can change.
    if (user->userModify(user->userNumber(), name, idCard, phone, email, city, address, user->deviceNumber(), message)
        != 1) {
        return operationFailed(context, message);
    }
    return CliExit::Ok;
}

int userPassword(CliContext& context, const QStringList& args)
{
    if (!args.isEmpty()) {
        return usageError(context, CliUsage::UserPassword);
    }
    const std::shared_ptr<UserInformation> user = cliAutoLogin(context);
    if (!user) {
        return CliExit::Failed;
    }
    // The old password is hashed even when empty; only the new one is checked for emptiness.
    const QString oldHash = hashed(readSecretLine(context, QStringLiteral("Old password: ")));
    const QString newPassword = readSecretLine(context, QStringLiteral("New password: "));
    if (newPassword.isEmpty()) {
        return operationFailed(context, QStringLiteral("the new password is empty"));
    }
    QString message;
    if (user->userUpdatePassword(user->userNumber(), oldHash, hashed(newPassword), message) != 1) {
        return operationFailed(context, message);
    }
    return CliExit::Ok;
}

int userBind(CliContext& context, const QStringList& args)
{
    // Exactly one argument, passed on to equipmentBind.
    if (args.size() != 1) {
        return usageError(context, CliUsage::UserBind);
    }
    const std::shared_ptr<UserInformation> user = cliAutoLogin(context);
    if (!user) {
        return CliExit::Failed;
    }
    QString message;
    if (user->equipmentBind(user->userNumber(), args.at(0), message) != 1) {
        return operationFailed(context, message);
    }
    return CliExit::Ok;
}

} // namespace

int runLogin(CliContext& context, QStringList args)
{
    // Both flags become the 0 or 1 values passed to userLogin; cliAutoLogin's hint asks for both
    // so that later commands can log in automatically.
    const bool remember = takeFlag(args, QStringLiteral("--remember"));
    const bool autoLogin = takeFlag(args, QStringLiteral("--auto"));
    if (args.size() != 1) {
        return usageError(context, CliUsage::Login);
    }
    // Read after the usage check, so a usage error never prompts for a password.
    const QString hash = hashed(readSecretLine(context, QStringLiteral("Password: ")));
    auto user = UserInformation::create();
    QString message;
    if (user->userLogin(args.at(0), hash, autoLogin ? 1 : 0, remember ? 1 : 0, message) != 1) {
        return operationFailed(context, message);
    }
    // On success prints the user number and name as one tab-separated row.
    printRow(context, {user->userNumber(), user->name()});
    return CliExit::Ok;
}

int runRegister(CliContext& context, QStringList args)
{
    // Name, identity card, phone and city are required; email and address default to empty.
    const std::optional<QString> name = takeOption(args, QStringLiteral("--name"));
    const std::optional<QString> idCard = takeOption(args, QStringLiteral("--id-card"));
    const std::optional<QString> phone = takeOption(args, QStringLiteral("--phone"));
    const std::optional<QString> city = takeOption(args, QStringLiteral("--city"));
    const QString email = takeOption(args, QStringLiteral("--email")).value_or(QString());
    const QString address = takeOption(args, QStringLiteral("--address")).value_or(QString());
    if (!args.isEmpty() || !name || !idCard || !phone || !city) {
        return usageError(context, CliUsage::Register);
    }
    const QString password = readSecretLine(context, QStringLiteral("Password: "));
    if (password.isEmpty()) {
        return operationFailed(context, QStringLiteral("the password is empty"));
    }
    auto user = UserInformation::create();
    QString message;
    if (user->userRegist(*name, *idCard, hashed(password), *phone, email, *city, address, message) != 1) {
        return operationFailed(context, message);
    }
    // On success the service's message itself is printed on stdout.
    printRow(context, {message});
    return CliExit::Ok;
}

int runUser(CliContext& context, QStringList args)
{
    // The first argument picks the subcommand and the rest go to it; an empty list or an unknown
    // verb reaches the usage error below.
    const QString verb = args.isEmpty() ? QString() : args.takeFirst();
    if (verb == QLatin1String("show")) {
        return userShow(context, args);
    }
    if (verb == QLatin1String("modify")) {
        return userModify(context, args);
    }
    if (verb == QLatin1String("password")) {
        return userPassword(context, args);
    }
    if (verb == QLatin1String("bind")) {
        return userBind(context, args);
    }
    return usageError(context, QStringLiteral("user show|modify|password|bind ..."));
}

int runRecorder(CliContext& context, QStringList args)
{
    // Only the form "owner RECORDER" is accepted.
    if (args.size() != 2 || args.at(0) != QLatin1String("owner")) {
        return usageError(context, CliUsage::RecorderOwner);
    }
    auto user = UserInformation::create();
    QString owner;
    QString message;
    // No login is needed; a fresh UserInformation fills owner from the query.
    if (user->equipmentQuery(args.at(1), owner, message) != 1) {
        return operationFailed(context, message);
    }
    // An unbound recorder prints an empty line.
    printRow(context, {owner});
    return CliExit::Ok;
}
