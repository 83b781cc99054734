/*
 * Runs the registration dialog and, when it ends with kRegistered and a current user then exists,
 * shows the success dialog with that user's number and detail completeness; true only after that
 * dialog closes.
 */
#include "ui/main/registrationflow.h"

#include "core/data/currentuser.h"
#include "core/data/detailcompleteness.h"
#include "core/data/userinformation.h"
#include "ui/dialogs/userregistdlg.h"
#include "ui/dialogs/userregistsuccessdlg.h"

namespace RegistrationFlow {

bool run(QWidget* parent, Prompter& prompter)
{
    {
        // The inner scope destroys the registration dialog before the success dialog is built.
        CUserRegistDlg dialog(prompter, parent);
        if (dialog.runModal() != CUserRegistDlg::kRegistered)
            return false;
    }
    const std::shared_ptr<UserInformation> user = CurrentUser::get();
    if (!user)
        return false;
    CUserRegistsuccessDlg success(user->userNumber(), DetailCompleteness::ofUser(*user), prompter, parent);
    success.runModal();
    return true;
}

} // namespace RegistrationFlow
