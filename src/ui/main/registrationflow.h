#pragma once

class Prompter;
class QWidget;

// The registration as the main window runs it: the registration dialog and, once the service has
// registered the account (which makes it the current user), the success dialog with its user number
// and completeness. GUI thread; true when an account was registered.
namespace RegistrationFlow {

bool run(QWidget* parent, Prompter& prompter);

} // namespace RegistrationFlow
