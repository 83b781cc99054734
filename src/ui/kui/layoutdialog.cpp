#include "ui/kui/layoutdialog.h"

#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Without a header band the top of the body is the caption, as tall as the dialogs' title strip.
constexpr int kCaptionHeight = 30;

} // namespace

LayoutDialog::LayoutDialog(int layoutId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_view(new LayoutView(this))
{
    setFont(UiResources::instance().defaultFont());
    m_view->buildResource(layoutId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setWindowTitle(m_view->layoutTitle());
    const QSize size = m_view->layoutSize();
    if (!size.isEmpty()) {
        if (m_view->layoutResizable())
            resize(size);
        else
            setFixedSize(size);
    }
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

void LayoutDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

bool LayoutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->captionBand()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && mouse->position().y() < kCaptionHeight) {
                m_dragging = true;
                m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            }
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}
