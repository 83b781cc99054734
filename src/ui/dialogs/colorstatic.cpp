#include "ui/dialogs/colorstatic.h"

#include "ui/kui/uiresources.h"

#include <QPainter>
#include <QTextOption>

CColorStatic::CColorStatic(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorStatic::setText(const QString& text)
{
    m_text = text;
    update();
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(UiResources::instance().fontFace());
    font.setPointSize(12);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.setClipRect(rect());
    p.drawText(QRectF(rect()), m_text, option);
}
