#include "ui/main/userinfohook.h"

#include "core/data/currentuser.h"
#include "ui/dialogs/userinfomodifydlg.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/windowprompter.h"

namespace UserInfoHook {

// Installs a callback that, on each call, builds a modal user-information dialog for whoever is
// current at that moment, with the window's prompter.
void install(CMoviraMainDlg& window)
{
    window.setUserInfoDialog([&window] {
        CUserInfoModifyDlg dialog(CurrentUser::get(), window.prompter(), &window);
        dialog.runModal();
    });
}

} // namespace UserInfoHook
