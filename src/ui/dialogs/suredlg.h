#pragma once

#include "ui/kui/layoutdialog.h"

// The confirmation box (layout 201): a title, a message and the buttons "是" (result 1) and "否"
// (result 2); the close button, the system close command and Escape also give 2, Enter answers "是".
class CSureDlg : public LayoutDialog
{
    Q_OBJECT
public:
    CSureDlg(const QString& message, const QString& title, QWidget* owner = nullptr);

    // Shows the box modally over the active window.
    static int run(const QString& message, const QString& title);

    static constexpr int kYes = 1;
    static constexpr int kNo = 2;

private:
    void onItemClicked(int id);
};
