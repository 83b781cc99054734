#pragma once

#include "core/data/loginhistory.h"
#include "ui/kui/layoutdialog.h"
#include "ui/main/accountworkers.h"

#include <QList>

class CPWEdit;
class Prompter;
class QComboBox;

// The login dialog (layout 210): a user number with the accounts that logged in on this computer
// before (login history, default user first, then the most recent), a six-digit password that may be
// a remembered one, and the remember-password and automatic-login choices. It does not talk to the
// service: the caller logs in with choice() after the dialog was confirmed (1); closing it gives 2.
class CUserLoginDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum Item : int
    {
        UserNumber = 101,
        Password = 102,
        RememberPassword = 103,
        AutoLogin = 104,
        ClearHistory = 105,
        LoginButton = 2,
        CloseButton = 504,
    };
    static constexpr int kConfirmed = 1;
    static constexpr int kClosed = 2;

    // `prompter` shows the dialog's warnings; `preset` may be empty.
    CUserLoginDlg(const QString& preset, Prompter& prompter, QWidget* parent = nullptr);

    // Valid after the dialog ended with 1.
    const LoginChoice& choice() const { return m_choice; }

    QComboBox* userBox() const { return m_userBox; }
    CPWEdit* passwordField() const { return m_password; }
    const QList<LoginHistory::Entry>& history() const { return m_history; }

    // The dialog's commands, as its items report them.
    void login();
    void clearHistory();

private:
    void loadHistory(const QString& preset);
    void selectionChanged(int index);
    void userTextEdited(const QString& text);
    void applyEntry(const LoginHistory::Entry* entry);
    void onItemClicked(int id);

    Prompter& m_prompter;
    QComboBox* m_userBox;
    CPWEdit* m_password;
    QList<LoginHistory::Entry> m_history;
    QString m_previousText;
    QString m_currentText;
    LoginChoice m_choice;
};
