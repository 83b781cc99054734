#pragma once

#include <QString>

// What the date panel tells the field that owns it.
class CDateTimePopPanelParent
{
public:
    virtual ~CDateTimePopPanelParent() = default;

    // One of the lists changed; text is "yyyy-MM-dd HH:mm:ss" of the six lists.
    virtual void panelDateTimeChanged(const QString& text) = 0;
    // A list's drop-down closed: the focus goes back to the field.
    virtual void panelListClosed() = 0;
};
