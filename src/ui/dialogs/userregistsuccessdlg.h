#pragma once

#include "ui/kui/layoutdialog.h"

#include <functional>

// The dialog after a successful registration (layout 212): the new user number, how complete the
// registration details are, and "保存编号", which writes the user number into a text file of the
// user's choice (read-only, in the configured ANSI encoding, without a line end). It stays open after
// saving; "关闭" ends it.
class CUserRegistsuccessDlg : public LayoutDialog
{
    Q_OBJECT
public:
    enum Item : int
    {
        HeaderText = 14000,
        UserNumber = 14001,
        Completeness = 14002,
        SaveButton = 1,
        CloseButton = 2,
        CloseCross = 504,
    };
    static constexpr int kClosed = 2;

    // Asks where to save, offering the suggested file name; empty when the user cancelled.
    using FileChooser = std::function<QString(QWidget* owner, const QString& suggested)>;

    // Without `chooser` the save-file dialog asks.
    CUserRegistsuccessDlg(const QString& userNumber, int completeness, QWidget* parent = nullptr,
                          FileChooser chooser = {});

    // "保存编号".
    void saveNumber();
    // Writes the number file; false (and logged) when it could not be created or written. An existing
    // file that is read-only is not replaced.
    static bool writeNumberFile(const QString& path, const QString& userNumber);

private:
    void onItemClicked(int id);

    QString m_userNumber;
    FileChooser m_chooser;
};
