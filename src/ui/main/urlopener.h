#pragma once

#include <QString>

#include <memory>

class Prompter;

// Opens an address in the desktop's own browser (the help pages, the life site).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // False when the desktop could not open it.
    virtual bool open(const QString& address) = 0;

    // The desktop's browser. When there is none to open an address, `boxes` tells the user so and
    // shows the address, to be opened by hand.
    static std::unique_ptr<UrlOpener> desktop(Prompter& boxes);
};
