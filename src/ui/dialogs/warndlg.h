#pragma once

#include "ui/kui/layoutdialog.h"

#include <QTimer>

class CColorStatic;

// The warning box (layout 200): a title, a message and one button; it may close by itself after a
// number of seconds. Every way of closing it gives 2; Enter presses its button.
class CWarnDlg : public LayoutDialog
{
    Q_OBJECT
public:
    // An empty button text keeps the layout's own button text.
    CWarnDlg(const QString& message, const QString& title, const QString& buttonText, int seconds,
             QWidget* owner = nullptr);

    // Shows the box modally; always 2.
    static int run(const QString& message, const QString& title, const QString& buttonText, QWidget* owner);
    static int run(const QString& message, const QString& title, const QString& buttonText, int seconds,
                   QWidget* owner);

    static constexpr int kResult = 2;

private:
    void onItemClicked(int id);
    void onTimer();

    CColorStatic* m_message;
    QTimer m_timer;
};
