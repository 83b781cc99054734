/*
 * Holds the bands and items that LayoutBuilder creates and gives screens access to items by id.
 * The builder calls registerItem, registerBand and setLayoutInfo while it builds. From then on
 * each resize stacks the three bands and has them re-resolve their children. Item operations look
 * the id up in m_items and act on the widget kinds they name. An unknown id makes them do nothing
 * or return an empty, false or -1 value.
 */
#include "ui/kui/layoutview.h"

#include "ui/ctrl/imgbutton.h"
#include "ui/kui/layoutbuilder.h"
#include "ui/kui/layoutpanel.h"
#include "ui/kui/uiresources.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

LayoutView::LayoutView(QWidget* parent)
    : QWidget(parent)
{
}

bool LayoutView::build(const QByteArray& layoutXml)
{
    return LayoutBuilder(*this).build(layoutXml);
}

bool LayoutView::buildResource(int layoutId)
{
    return build(UiResources::layoutResource(layoutId));
}

QWidget* LayoutView::header() const
{
    return m_header;
}

QWidget* LayoutView::captionBand() const
{
    return m_header ? static_cast<QWidget*>(m_header) : static_cast<QWidget*>(m_body);
}

void LayoutView::registerItem(int id, QWidget* item)
{
    // A repeated id replaces the earlier hash entry, and both widgets then carry the same object
    // name.
    item->setObjectName(QString::number(id));
    m_items.insert(id, item);
}

void LayoutView::registerBand(LayoutPanel* header, LayoutPanel* body, LayoutPanel* footer, int headerHeight,
                              int footerHeight)
{
    m_header = header;
    m_body = body;
    m_footer = footer;
    // A missing band takes no height, so the body starts at the top or reaches the bottom edge
    // instead of leaving a gap.
    m_headerHeight = header ? headerHeight : 0;
    m_footerHeight = footer ? footerHeight : 0;
    arrangeBands();
}

void LayoutView::setLayoutInfo(const QSize& size, const QString& title, bool resizable)
{
    m_layoutSize = size;
    m_layoutTitle = title;
    m_resizable = resizable;
    if (size.isValid() && !size.isEmpty())
        resize(size);
}

void LayoutView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeBands();
}

void LayoutView::arrangeBands()
{
    const int w = width();
    const int h = height();
    // relayout follows setGeometry because a band that is not shown yet gets no resize event and
    // would keep stale child positions.
    const auto place = [](LayoutPanel* band, const QRect& rect) {
        if (!band)
            return;
        band->setGeometry(rect);
        band->relayout();
    };
    place(m_header, QRect(0, 0, w, m_headerHeight));
    place(m_footer, QRect(0, h - m_footerHeight, w, m_footerHeight));
    // The body fills what header and footer leave: 600 high with bands of 40 and 50 gives 510
    // starting at y 40. The height is clamped at 0 when the bands overlap.
    place(m_body, QRect(0, m_headerHeight, w, std::max(0, h - m_headerHeight - m_footerHeight)));
}

QWidget* LayoutView::item(int id) const
{
    return m_items.value(id);
}

static void refreshPlacement(QWidget* item)
{
    if (auto* panel = qobject_cast<LayoutPanel*>(item->parentWidget()))
        panel->refreshNatural(item);
}

void LayoutView::setItemLine(int id, const QString& text)
{
    auto* label = qobject_cast<QLabel*>(item(id));
    if (!label)
        return;
    // Elision measures against the label's current width, and the full text goes into the tooltip
    // only when something was cut off.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void LayoutView::setItemText(int id, const QString& text)
{
    QWidget* w = item(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        // New text can change a corner-placed item's natural size, so its panel resizes it.
        refreshPlacement(label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        refreshPlacement(button);
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        // The text over the bar; "%p" stands for the percentage, an empty text restores it alone.
        bar->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
    } else if (w) {
        // Other widgets keep the text as window title, which itemText reads back.
        w->setWindowTitle(text);
    }
}

QString LayoutView::itemText(int id) const
{
    QWidget* w = item(id);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* bar = qobject_cast<QProgressBar*>(w))
        return bar->format();
    return w ? w->windowTitle() : QString();
}

void LayoutView::setItemCheck(int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(item(id))) {
        // The button is made checkable first, because setChecked does nothing on a button that is
        // not checkable.
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

bool LayoutView::itemCheck(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(item(id));
    return button && button->isChecked();
}

void LayoutView::enableItem(int id, bool enabled)
{
    if (QWidget* w = item(id))
        w->setEnabled(enabled);
}

bool LayoutView::isItemEnabled(int id) const
{
    QWidget* w = item(id);
    return w && w->isEnabled();
}

void LayoutView::showItem(int id, bool visible)
{
    if (QWidget* w = item(id))
        w->setVisible(visible);
}

bool LayoutView::isItemVisible(int id) const
{
    QWidget* w = item(id);
    // isHidden reflects only the item's own flag, so the answer does not depend on whether the
    // view itself is shown yet.
    return w && !w->isHidden();
}

void LayoutView::setItemAttribute(int id, const QString& name, const QString& value)
{
    QWidget* w = item(id);
    if (!w)
        return;
    if (name == QLatin1String("value")) {
        // The value is clamped before it is set: "150" sets 100, and a non-number sets 0.
        if (auto* bar = qobject_cast<QProgressBar*>(w))
            bar->setValue(std::clamp(value.toInt(), 0, 100));
    } else if (name == QLatin1String("skin")) {
        if (auto* button = qobject_cast<CImgButton*>(w))
            button->setSkin(value);
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setPixmap(UiResources::instance().skins().pixmap(value));
        // The name is also kept as a property so itemAttribute can return it for widgets that are
        // not image buttons.
        w->setProperty("skin", value);
    } else if (name == QLatin1String("crtext")) {
        // Each call appends another declaration, so the stylesheet grows and the last colour given
        // takes effect.
        w->setStyleSheet(w->styleSheet() + QStringLiteral("color:#%1;").arg(value));
    }
}

QString LayoutView::itemAttribute(int id, const QString& name) const
{
    QWidget* w = item(id);
    if (!w)
        return {};
    if (name == QLatin1String("value")) {
        auto* bar = qobject_cast<QProgressBar*>(w);
        return bar ? QString::number(bar->value()) : QString();
    }
    if (name == QLatin1String("skin")) {
        if (auto* button = qobject_cast<CImgButton*>(w))
            return button->skin();
        return w->property("skin").toString();
    }
    return {};
}

QTabWidget* LayoutView::tabs(int id) const
{
    return qobject_cast<QTabWidget*>(item(id));
}

void LayoutView::selectTab(int id, int index)
{
    if (QTabWidget* t = tabs(id))
        t->setCurrentIndex(index);
}

int LayoutView::currentTab(int id) const
{
    QTabWidget* t = tabs(id);
    return t ? t->currentIndex() : -1;
}

void LayoutView::showTab(int id, int index, bool visible)
{
    if (QTabWidget* t = tabs(id))
        t->setTabVisible(index, visible);
}

bool LayoutView::hostWidget(int id, QWidget* widget)
{
    QWidget* area = item(id);
    if (!area || !widget)
        return false;
    // The zero-margin layout is created only once, so further widgets hosted in the same area
    // stack vertically.
    if (!area->layout()) {
        auto* layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    area->layout()->addWidget(widget);
    // The hosted widget answers to the item id; the area keeps a name of its own.
    area->setObjectName(QStringLiteral("area%1").arg(id));
    // m_items still maps the id to the area, so the other item operations keep acting on the area,
    // not on the hosted widget.
    widget->setObjectName(QString::number(id));
    return true;
}
