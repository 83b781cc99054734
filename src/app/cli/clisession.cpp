/*
 * Login and time-option helpers for the commands that talk to the service.
 */
#include "clisession.h"

#include <QDateTime>

std::shared_ptr<UserInformation> cliAutoLogin(CliContext& context)
{
    auto user = UserInformation::create();
    QString message;
    // Any result but 1 fails; an empty message is replaced by a hint naming the login command that
    // sets up automatic login.
    if (user->userAutoLogin(message) != 1) {
        operationFailed(context, message.isEmpty() ? QStringLiteral(
                                     "not logged in: run 'movira-cli login USER --remember --auto' first")
                                                   : message);
        return nullptr;
    }
    return user;
}

std::optional<qint64> cliTimeOption(QStringList& args, const QString& name)
{
    const std::optional<QString> text = takeOption(args, name);
    if (!text) {
        // An absent option yields 0, not nullopt, so only a malformed value is an error.
        return 0;
    }
    const QDateTime time = QDateTime::fromString(*text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time.toSecsSinceEpoch();
}
