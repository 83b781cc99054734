#pragma once

#include "ui/ctrl/datetimepoppanel.h"
#include "ui/ctrl/datetimepoppanelparent.h"
#include "ui/ctrl/owneredit.h"

#include <QPointer>

// A date-and-time search field. Typing is ignored; the value is chosen in a date panel that opens
// below the field when the user moves into it, by a click or by Tab (a further click toggles it).
// Focus that merely falls to the field, because the focused button was disabled or the window came
// back to the front, opens nothing. Backspace while the panel is open clears the value.
class CSearchEdit : public COwnerEdit, public CDateTimePopPanelParent
{
    Q_OBJECT
public:
    // The panel is a child of the field's parent, so the field needs one.
    CSearchEdit(Prompter* prompter, QWidget* parent);
    CSearchEdit(Prompter* prompter, const QDate& today, QWidget* parent);
    ~CSearchEdit() override;

    CDateTimePopPanel* panel() const { return m_panel; }
    bool isPanelShown() const;

    void panelDateTimeChanged(const QString& text) override;
    void panelListClosed() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPanel(bool visible);
    void placePanel();
    void focusChanged(QWidget* from, QWidget* to);

    QPointer<CDateTimePopPanel> m_panel;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
    // The focus came with the mouse press being handled: that press opened the panel, not toggles it.
    bool m_focusedByPress = false;
};
