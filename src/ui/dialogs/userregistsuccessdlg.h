#pragma once

#include "ui/kui/layoutdialog.h"

#include <functional>

class Prompter;

// The dialog after a successful registration (layout 212): the new user number, how complete the
// registration details are, and "保存编号", which writes the user number into a text file of the
// user's choice (read-only, in the configured ANSI encoding, without a line end) and says where, or
// why not. It stays open after saving; "关闭" ends it.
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

    // `boxes`: where the save is reported. Without `chooser` the save-file dialog asks.
    CUserRegistsuccessDlg(const QString& userNumber, int completeness, Prompter& boxes, QWidget* parent = nullptr,
                          FileChooser chooser = {});

    // "保存编号".
    void saveNumber();
    // Writes the number file: a new file beside it that then replaces it, so that a file saved before
    // (read-only) is replaced whole or not at all. False (and logged) with the system's reason when
    // the file could not be written or put in place.
    static bool writeNumberFile(const QString& path, const QString& userNumber, QString& reason);

private:
    void onItemClicked(int id);

    QString m_userNumber;
    Prompter& m_boxes;
    FileChooser m_chooser;
};
