#include "ui/ctrl/searchedit.h"

#include "ui/ctrl/datetimepoppanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

CSearchEdit::CSearchEdit(Prompter* prompter, QWidget* parent)
    : CSearchEdit(prompter, QDate::currentDate(), parent)
{
}

CSearchEdit::CSearchEdit(Prompter* prompter, const QDate& today, QWidget* parent)
    : COwnerEdit(prompter, parent)
    , m_panel(new CDateTimePopPanel(*this, today, parent))
{
    m_panel->hide();
    placePanel();
    // Told after the focus events, with the widget that lost the focus.
    connect(qApp, &QApplication::focusChanged, this, &CSearchEdit::focusChanged);
}

CSearchEdit::~CSearchEdit()
{
    qApp->removeEventFilter(this);
    delete m_panel.data();
}

bool CSearchEdit::isPanelShown() const
{
    return m_panel && m_panel->isVisible();
}

void CSearchEdit::panelDateTimeChanged(const QString& text)
{
    setFieldText(text);
}

void CSearchEdit::panelListClosed()
{
    setFocus(Qt::OtherFocusReason);
}

void CSearchEdit::keyPressEvent(QKeyEvent* event)
{
    if (classify(event) == KeyKind::Backspace && isPanelShown())
        setFieldText(QString());
    event->accept();
}

void CSearchEdit::focusInEvent(QFocusEvent* event)
{
    COwnerEdit::focusInEvent(event);
    m_focusReason = event->reason();
    m_focusedByPress = m_focusReason == Qt::MouseFocusReason;
}

void CSearchEdit::focusChanged(QWidget* from, QWidget* to)
{
    if (to != this)
        return;
    // Qt passes the focus on with the Tab reason when the focused widget is disabled; a real Tab
    // leaves an enabled widget behind.
    const bool tabbed = m_focusReason == Qt::TabFocusReason || m_focusReason == Qt::BacktabFocusReason;
    if (m_focusReason == Qt::MouseFocusReason || (tabbed && from && from->isEnabled()))
        showPanel(true);
}

void CSearchEdit::focusOutEvent(QFocusEvent* event)
{
    COwnerEdit::focusOutEvent(event);
    // Decided once the focus change is complete: hiding the panel in the middle of it would pull the
    // focus back. The focus moving into one of the panel's lists (or a list's drop-down) keeps it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() || QApplication::activePopupWidget()
            || (m_panel && m_panel->ownsWidget(QApplication::focusWidget())))
            return;
        showPanel(false);
    });
}

void CSearchEdit::mousePressEvent(QMouseEvent* event)
{
    // Qt gives the focus before it delivers the press: the press that brought the focus has opened
    // the panel already.
    const bool focusedByThisPress = std::exchange(m_focusedByPress, false);
    COwnerEdit::mousePressEvent(event);
    if (!focusedByThisPress && event->button() == Qt::LeftButton)
        showPanel(!isPanelShown());
}

void CSearchEdit::moveEvent(QMoveEvent* event)
{
    COwnerEdit::moveEvent(event);
    placePanel();
}

void CSearchEdit::resizeEvent(QResizeEvent* event)
{
    COwnerEdit::resizeEvent(event);
    placePanel();
}

void CSearchEdit::placePanel()
{
    if (m_panel)
        m_panel->move(x() - 1, y() + height() + 1);
}

void CSearchEdit::showPanel(bool visible)
{
    if (!m_panel || visible == m_panel->isVisible())
        return;
    if (visible) {
        placePanel();
        m_panel->raise();
        m_panel->show();
        qApp->installEventFilter(this);
    } else {
        m_panel->hide();
        qApp->removeEventFilter(this);
    }
}

bool CSearchEdit::eventFilter(QObject* watched, QEvent* event)
{
    // While the panel is open, a click anywhere but the field, the panel or an open drop-down closes it.
    if (event->type() == QEvent::MouseButtonPress && !QApplication::activePopupWidget()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window() && widget != this && !(m_panel && m_panel->ownsWidget(widget)))
            showPanel(false);
    }
    return COwnerEdit::eventFilter(watched, event);
}
