/*
 * Paints a message as wrapped text in a fixed font and text option. textHeight lays the text out
 * the same way to measure it, and growToShowMessage uses that height to make a fixed-size message
 * box taller, up to a screen-based limit.
 */
#include "ui/dialogs/colorstatic.h"

#include "ui/kui/uiresources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

QFont messageFont()
{
    QFont font(UiResources::instance().fontFace());
    font.setPointSize(12);
    return font;
}

QTextOption messageOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

CColorStatic::CColorStatic(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rectangle with white, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorStatic::setText(const QString& text)
{
    m_text = text;
    update();
}

int CColorStatic::textHeight(int width) const
{
    // Laid out as the painter lays it out: line breaks in the text are line separators there.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, messageFont());
    layout.setTextOption(messageOption());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so the last line fits: line heights summing to 55.2 give 56.
    return static_cast<int>(std::ceil(height));
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(messageFont());
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setClipRect(rect());
    p.drawText(QRectF(rect()), m_text, messageOption());
}

void growToShowMessage(QWidget& box, const QWidget& area, const CColorStatic& message)
{
    // The shortfall of the area: text needing 90 in an area 60 high gives 30.
    const int missing = message.textHeight(area.width()) - area.height();
    if (missing <= 0)
        return;
    // Never taller than most of the screen: beyond that the text is cut as before.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Four fifths of the available screen height, for example 832 of 1040; with no screen there is
    // no cap.
    const int limit = screen ? screen->availableGeometry().height() * 4 / 5 : box.height() + missing;
    // The outer max keeps the box from ever shrinking, even when the limit is below its height.
    box.setFixedSize(box.width(), std::max(box.height(), std::min(box.height() + missing, limit)));
}
