#pragma once

#include <QString>

// The account operations the recorder arrival check needs: who is logged in, the user's type and bound
// recorder, binding the recorder, and the recorder login that runs when nobody is logged in. The account
// code of the program provides the real implementation.
class RecorderAccount
{
public:
    virtual ~RecorderAccount() = default;

    virtual bool isLoggedIn() const = 0;
    // 1 trial user, 3 organisation user, 4 general user; other values are possible.
    virtual int userType() const = 0;
    virtual QString userNumber() const = 0;
    // The device code bound to the user; empty when none.
    virtual QString boundDevice() const = 0;

    // Binds the recorder to the logged-in user. 1 on success (the bound device is then `number`);
    // otherwise 0 with the user text in `message`.
    virtual int equipmentBind(const QString& number, QString& message) = 0;

    // Starts the recorder login (the service says to which account the recorder is bound); it runs on
    // its own and does not report back to the import.
    virtual void startRecorderLogin(const QString& number) = 0;
};
