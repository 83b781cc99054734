/*
 * Draws a fixed-size pager of four image buttons, a framed page-number box and a framed
 * "current/last" label, and turns button clicks and Enter in the box into page moves. Every move
 * goes through goToPage, which stores the new 0-based index and asks the CPagerNotify. Only when
 * the notify agrees does updateDisplay rewrite the label and the box. Callers that use
 * setCurrentPage, setLastPage or reset must call updateDisplay themselves.
 */
#include "ui/ctrl/pagerctrlex.h"

#include "ui/ctrl/childedit.h"
#include "ui/ctrl/imgbutton.h"
#include "ui/ctrl/label.h"
#include "ui/ctrl/pagernotify.h"
#include "ui/kui/uiresources.h"

#include <QPainter>

namespace {

// Gives the button three consecutive bitmap names starting at firstBitmap, for example 571, 572
// and 573.
CImgButton* makeButton(QWidget* parent, int firstBitmap, const QRect& rect, const char* name)
{
    auto* button = new CImgButton(parent);
    button->setBitmaps(QString::number(firstBitmap), QString::number(firstBitmap + 1),
                       QString::number(firstBitmap + 2));
    button->setGeometry(rect);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

CPagerCtrlEx::CPagerCtrlEx(int id, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_first(makeButton(this, 571, QRect(1, 1, 20, 20), "pagerFirst"))
    , m_previous(makeButton(this, 574, QRect(21, 1, 20, 20), "pagerPrevious"))
    , m_next(makeButton(this, 577, QRect(129, 1, 20, 20), "pagerNext"))
    , m_lastButton(makeButton(this, 580, QRect(149, 1, 20, 20), "pagerLast"))
    , m_boxFrame(new CLabel(this))
    , m_box(new CChildEdit(m_boxFrame))
    , m_label(new CLabel(this))
{
    setObjectName(QString::number(id));
    setFixedSize(kSize);
    setFont(UiResources::instance().defaultFont());
    m_boxFrame->setFramed(true);
    // The frame sits between the previous button, which ends at x 41, and the label, which starts
    // at x 81; the edit inside it is inset by one pixel on each side.
    m_boxFrame->setGeometry(41, 1, 40, 20);
    m_box->setGeometry(1, 3, 38, 16);
    m_box->setObjectName(QStringLiteral("pagerBox"));
    m_label->setFramed(true);
    m_label->setGeometry(81, 1, 48, 20);
    m_label->setObjectName(QStringLiteral("pagerLabel"));
    connect(m_first, &QAbstractButton::clicked, this, &CPagerCtrlEx::firstPage);
    connect(m_previous, &QAbstractButton::clicked, this, &CPagerCtrlEx::previousPage);
    connect(m_next, &QAbstractButton::clicked, this, &CPagerCtrlEx::nextPage);
    connect(m_lastButton, &QAbstractButton::clicked, this, &CPagerCtrlEx::lastPageClicked);
    connect(m_box, &CChildEdit::enterPressed, this, &CPagerCtrlEx::pageBoxEntered);
    updateDisplay();
}

void CPagerCtrlEx::reset()
{
    m_current = 0;
    m_last = 0;
}

void CPagerCtrlEx::updateDisplay()
{
    // Indexes are 0-based but the text is 1-based: current 2 and last 9 show "3/10", with "3" in
    // the box.
    m_label->setText(QStringLiteral("%1/%2").arg(m_current + 1).arg(m_last + 1));
    m_box->setText(QString::number(m_current + 1));
    m_label->update();
}

void CPagerCtrlEx::firstPage()
{
    if (m_current > 0)
        goToPage(0);
}

void CPagerCtrlEx::previousPage()
{
    if (m_current > 0)
        goToPage(m_current - 1);
}

void CPagerCtrlEx::nextPage()
{
    if (m_current < m_last)
        goToPage(m_current + 1);
}

void CPagerCtrlEx::lastPageClicked()
{
    if (m_current < m_last)
        goToPage(m_last);
}

void CPagerCtrlEx::pageBoxEntered()
{
    const QString typed = m_box->text();
    if (typed.isEmpty())
        return;
    // Text that is not a number reads as 0, so it leads to the first page.
    const int number = typed.toInt();
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    if (number == m_current + 1)
        return;
    // Clamped into 0..m_last: with m_last 9, typing 50 goes to page 9 and typing 0 goes to page 0.
    goToPage(number - 1 < 0 ? 0 : std::min(number - 1, m_last));
}

void CPagerCtrlEx::goToPage(int page)
{
    // The index is stored before the notify answers; with no notify, or a refusal, only the
    // display stays as it was.
    m_current = page;
    if (m_notify && m_notify->OnPageChanged(page, m_id))
        updateDisplay();
}

void CPagerCtrlEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x7F, 0x9D, 0xB9));
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
