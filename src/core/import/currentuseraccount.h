#pragma once

#include "core/import/recorderaccount.h"

#include <functional>

// The arrival check's view of the logged-in account (CurrentUser). The recorder login is a worker of
// the main window, which it hands in as a callback.
class CurrentUserAccount : public RecorderAccount
{
public:
    explicit CurrentUserAccount(std::function<void(const QString& number)> startRecorderLogin);

    bool isLoggedIn() const override;
    int userType() const override;
    QString userNumber() const override;
    QString boundDevice() const override;
    int equipmentBind(const QString& number, QString& message) override;
    void startRecorderLogin(const QString& number) override;

private:
    std::function<void(const QString&)> m_startRecorderLogin;
};
