#include "ui/kui/layoutdialog.h"

#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Without a header band the top of the body is the caption, as tall as the dialogs' title strip.
constexpr int kCaptionHeight = 30;
// The frame of a resizable window that a press resizes: wide enough to hit, thin enough to go unseen.
constexpr int kResizeBorder = 4;
const QColor kBorderColour(0x7F, 0x9D, 0xB9);

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

LayoutDialog::LayoutDialog(int layoutId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_view(new LayoutView(this))
{
    setFont(UiResources::instance().defaultFont());
    setWindowIcon(UiResources::programIcon());
    m_view->buildResource(layoutId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(m_view->layoutTitle());
    m_resizable = m_view->layoutResizable();
    const QSize size = m_view->layoutSize();
    if (!size.isEmpty()) {
        if (m_resizable)
            resize(size);
        else
            setFixedSize(size);
    }
    if (m_resizable) {
        // The border is the dialog's own area: it shows the resize cursors, the content keeps its own.
        setMouseTracking(true);
        m_view->setCursor(Qt::ArrowCursor);
        updateResizeBorder();
    }
    applyDefaultButton();
    m_view->captionBand()->installEventFilter(this);
}

int LayoutDialog::runModal()
{
    return exec();
}

void LayoutDialog::endDialog(int result)
{
    done(result);
}

void LayoutDialog::reject()
{
    done(m_closeResult);
}

void LayoutDialog::setMainButton(int itemId)
{
    m_mainButton = itemId;
    applyDefaultButton();
}

void LayoutDialog::applyDefaultButton()
{
    // Qt would make the first automatic-default button after the focus the default one, whatever it
    // does; widgets hosted after the layout was built may bring buttons of their own, so every show
    // checks again.
    QWidget* main = m_mainButton != 0 ? m_view->item(m_mainButton) : nullptr;
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(button == main);
    }
}

void LayoutDialog::showEvent(QShowEvent* event)
{
    applyDefaultButton();
    // Placed here rather than by QDialog, which maps the owner's position through the window's mapping
    // to the screen (stale until syncWindowPosition has run) and allows for a title bar that these
    // windows do not have. Moving the dialog marks it as placed, so QDialog leaves it there.
    if (!event->spontaneous() && (!testAttribute(Qt::WA_Moved) || m_autoPlaced))
        placeOverOwner();
    if (QWindow* handle = windowHandle()) {
        m_positionUnchecked = true;
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

QPoint LayoutDialog::centredPosition(const QRect& owner, const QSize& size, const QRect& screen)
{
    QPoint at = owner.center() - QPoint(size.width() / 2, size.height() / 2);
    if (screen.isEmpty())
        return at;
    // The right and bottom edges first, so that a dialog larger than the screen keeps its top left in view.
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
    return at;
}

void LayoutDialog::placeOverOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : this->screen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    // An owner that is not shown yet will open centred on the screen, and so does a dialog without one.
    // The owner's inner geometry, as its frame is measured from the window manager's frame window,
    // which may not have its size yet (a 1 x 1 frame was seen just after the owner was mapped).
    const QRect area = owner && owner->isVisible() ? owner->geometry() : workArea;
    move(centredPosition(area, size(), workArea));
    m_autoPlaced = true;
}

void LayoutDialog::syncWindowPosition()
{
    // The window system may report a new window's position while the window manager is still moving
    // it into place, and not again afterwards (seen under openbox: the window stood centred, Qt took
    // it for 0,0). Qt then maps every point of the window to the screen from the wrong place, and Qt's
    // own pop-up lists open off their fields. The widget keeps the position it was shown at; asking
    // for it again makes the window system report the window's position anew.
    QWindow* handle = windowHandle();
    if (handle && handle->position() != geometry().topLeft())
        handle->setPosition(geometry().topLeft());
}

Qt::Edges LayoutDialog::resizeEdges(const QPoint& pos) const
{
    Qt::Edges edges;
    if (!m_resizable || isMaximized() || isFullScreen())
        return edges;
    if (pos.x() < kResizeBorder)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeBorder)
        edges |= Qt::TopEdge;
    else if (pos.y() >= height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

void LayoutDialog::updateResizeBorder()
{
    const int border = m_resizable && !isMaximized() && !isFullScreen() ? kResizeBorder : 0;
    layout()->setContentsMargins(border, border, border, border);
}

void LayoutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_resizable)
        updateResizeBorder();
}

void LayoutDialog::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = resizeEdges(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void LayoutDialog::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::Edges edges = resizeEdges(event->position().toPoint());
    if (edges)
        setCursor(cursorFor(edges));
    else
        unsetCursor();
    QDialog::mouseMoveEvent(event);
}

void LayoutDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_resizable && !isMaximized() ? kBorderColour : QColor(Qt::white));
}

bool LayoutDialog::captionEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->position().y() >= kCaptionHeight)
            return false;
        // The window system moves the window (the only way under Wayland); where it cannot, the
        // window follows the mouse itself.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
    }
    return false;
}

bool LayoutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_positionUnchecked
        && windowHandle()->isExposed()) {
        m_positionUnchecked = false;
        syncWindowPosition();
    }
    if (watched == m_view->captionBand() && captionEvent(event))
        return true;
    return QDialog::eventFilter(watched, event);
}
