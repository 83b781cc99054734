#pragma once

class CMoviraMainDlg;

// Gives the main window's user-information button its dialog: the user information dialog for the
// current user, modal on the main window, with the window's message boxes.
namespace UserInfoHook {

void install(CMoviraMainDlg& window);

} // namespace UserInfoHook
