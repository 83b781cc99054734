/*
 * Turns a layout XML document into widgets on a LayoutView in one forward pass of a
 * QXmlStreamReader. build() reads the root and its header, body and footer bands. buildBand()
 * decorates a panel, builds any included layout's body into it, then hands each child element to
 * buildItem(). buildItem() reads the tag's attributes; createItem() or createTextItem() make the
 * widget and placeItem() styles, positions and registers it. Groups and tab pages recurse into
 * buildBand(), so each branch must consume its own element, leaving the reader at that element's
 * end. m_depth counts nested includes across this recursion.
 */
#include "ui/kui/layoutbuilder.h"

#include "ui/ctrl/imgbutton.h"
#include "ui/kui/layoutpanel.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/stretchedskin.h"
#include "ui/kui/uiresources.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <functional>

namespace {

// Includes nest at most this deep, so that a layout including itself cannot recurse for ever.
constexpr int kMaxIncludeDepth = 4;

// A label that calls its handler on a left-button release inside its own rectangle, so a press
// dragged off the label does nothing.
class LayoutLink : public QLabel
{
public:
    LayoutLink(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// An absent attribute gives an empty string, which is why callers test isEmpty() and why a missing
// number reads as 0.
QString attr(const QXmlStreamReader& reader, const char* name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

// The builder is gone by the time of a click: the handlers hold the view.
auto clickReporter(LayoutView* view, int id)
{
    // The id is captured by value; an item without an id reports 0.
    return [view, id] { view->emitItemClicked(id); };
}

} // namespace

LayoutBuilder::LayoutBuilder(LayoutView& view)
    : m_view(view)
{
}

bool LayoutBuilder::build(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // Anything but a root element named "layout" fails the whole build.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("layout"))
        return false;
    // A missing width or height reads as 0.
    const QSize size(attr(reader, "width").toInt(), attr(reader, "height").toInt());
    m_view.setLayoutInfo(size, UiResources::instance().expand(attr(reader, "title")),
                         attr(reader, "resizable") == QLatin1String("1"));
    LayoutPanel* header = nullptr;
    LayoutPanel* body = nullptr;
    LayoutPanel* footer = nullptr;
    int headerHeight = 0;
    int footerHeight = 0;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        // The panel is made before the name is known, so an unknown element deletes it again and
        // skips its content.
        auto* panel = new LayoutPanel(&m_view);
        if (name == QLatin1String("header")) {
            header = panel;
            headerHeight = attr(reader, "height").toInt();
        } else if (name == QLatin1String("footer")) {
            footer = panel;
            footerHeight = attr(reader, "height").toInt();
        } else if (name == QLatin1String("body")) {
            body = panel;
        } else {
            delete panel;
            reader.skipCurrentElement();
            continue;
        }
        if (!buildBand(reader, panel))
            return false;
    }
    if (reader.hasError())
        return false;
    // registerBand() always receives a body; header and footer stay null when absent, with height
    // 0.
    if (!body)
        body = new LayoutPanel(&m_view);
    m_view.registerBand(header, body, footer, headerHeight, footerHeight);
    return true;
}

void LayoutBuilder::decoratePanel(LayoutPanel* panel, const QString& skin, const QString& cls, const QString& colour)
{
    const UiResources& resources = UiResources::instance();
    // An explicit bgcolor wins over the class background; text QColor cannot parse is invalid, so
    // the class colour is then used.
    QColor background = colour.isEmpty() ? QColor() : QColor(QLatin1Char('#') + colour);
    if (!cls.isEmpty()) {
        const StyleTable::Class style = resources.styles().value(cls);
        if (style.background.isValid() && !background.isValid())
            background = style.background;
    }
    // An empty skin gives a null pixmap, which LayoutPanel does not paint.
    panel->setBackground(skin.isEmpty() ? QPixmap() : resources.skins().pixmap(skin), background);
}

bool LayoutBuilder::buildBand(QXmlStreamReader& reader, LayoutPanel* panel)
{
    decoratePanel(panel, attr(reader, "skin"), attr(reader, "class"), attr(reader, "bgcolor"));
    const QString include = attr(reader, "include");
    // The included body is built first, so its items are created before this band's own items and
    // stack beneath them.
    if (!include.isEmpty())
        includeLayout(include.toInt(), panel);
    while (reader.readNextStartElement()) {
        // buildItem() returns null for an unparsable pos before reading any content, so the
        // element is skipped here.
        if (!buildItem(reader, panel))
            reader.skipCurrentElement();
    }
    // Only a reader error fails the band; an item that made no widget does not.
    return !reader.hasError();
}

// Builds only the body elements of the included layout, into the given panel; its header, footer
// and root attributes are ignored. A separate reader is used, so an error in the included XML
// stops that inclusion without failing the including band.
void LayoutBuilder::includeLayout(int layoutId, LayoutPanel* panel)
{
    // With the limit of 4, a layout that includes itself is built four levels deep, and the fifth
    // include is silently dropped.
    if (m_depth >= kMaxIncludeDepth)
        return;
    ++m_depth;
    QXmlStreamReader reader(UiResources::layoutResource(layoutId));
    if (reader.readNextStartElement() && reader.name() == QLatin1String("layout")) {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("body"))
                buildBand(reader, panel);
            else
                reader.skipCurrentElement();
        }
    }
    --m_depth;
}

// The attributes an item's start tag carries, read before its content moves the reader on.
struct LayoutBuilder::ItemAttributes
{
    QString kind;
    // Kept beside id so that only a tag carrying an id attribute is registered, even one reading
    // "0".
    QString idText;
    int id = 0;
    QString cls;
    QString skin;
    QString show;
    QString enable;
    QString colour;
    QString align;
    // From width/height; 0 x 0 when absent, meaning the size hint or the skin's size is used
    // instead.
    QSize natural;
    // True when pos names both corners, so the natural size is not used.
    bool rectangle = false;
};

QWidget* LayoutBuilder::buildItem(QXmlStreamReader& reader, LayoutPanel* panel)
{
    // By the position rules in the header, "0,0,-0,-0" spans the whole band or group.
    const auto position =
        LayoutPosition::parse(attr(reader, "pos").isEmpty() ? QStringLiteral("0,0,-0,-0") : attr(reader, "pos"));
    if (!position)
        return nullptr;
    ItemAttributes attributes;
    attributes.kind = reader.name().toString();
    attributes.idText = attr(reader, "id");
    attributes.id = attributes.idText.toInt();
    attributes.cls = attr(reader, "class");
    attributes.skin = attr(reader, "skin");
    attributes.show = attr(reader, "show");
    attributes.enable = attr(reader, "enable");
    attributes.colour = attr(reader, "crtext");
    attributes.align = attr(reader, "align");
    attributes.natural = QSize(attr(reader, "width").toInt(), attr(reader, "height").toInt());
    attributes.rectangle = position->hasSize();

    // May fill in attributes.natural, which an img without a size takes from its skin.
    QWidget* item = createItem(reader, panel, attributes);
    if (!item)
        return nullptr;
    placeItem(item, panel, *position, attributes);
    return item;
}

QWidget* LayoutBuilder::createItem(QXmlStreamReader& reader, LayoutPanel* panel, ItemAttributes& attributes)
{
    const UiResources& resources = UiResources::instance();
    const QString& kind = attributes.kind;
    if (kind == QLatin1String("tabctrl"))
        return buildTabs(reader, panel);
    if (kind == QLatin1String("dlg")) {
        auto* group = new LayoutPanel(panel);
        return buildBand(reader, group) ? group : nullptr;
    }
    if (kind == QLatin1String("realwnd")) {
        auto* placeholder = new QWidget(panel);
        reader.skipCurrentElement();
        return placeholder;
    }
    // Checked before the plain img case: a picture with both corners is stretched, while one with
    // a corner only keeps the skin's own size.
    if (kind == QLatin1String("img") && attributes.rectangle) {
        auto* image = new StretchedSkin(attributes.skin, panel);
        image->setProperty("skin", attributes.skin);
        reader.skipCurrentElement();
        return image;
    }
    if (kind == QLatin1String("img")) {
        auto* image = new QLabel(panel);
        image->setPixmap(resources.skins().pixmap(attributes.skin));
        image->setProperty("skin", attributes.skin);
        // For example, <img pos="10,10" skin="x"/> takes the pixmap size of skin "x".
        if (attributes.natural.isEmpty())
            attributes.natural = resources.skins().size(attributes.skin);
        reader.skipCurrentElement();
        return image;
    }
    if (kind == QLatin1String("imgbtn")) {
        auto* button = new CImgButton(panel);
        button->setSkin(attributes.skin);
        // The view is the connection's context, so the connection ends when the view is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, &m_view, clickReporter(&m_view, attributes.id));
        reader.skipCurrentElement();
        return button;
    }
    if (kind == QLatin1String("progress")) {
        auto* bar = new QProgressBar(panel);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setAlignment(Qt::AlignCenter);
        reader.skipCurrentElement();
        return bar;
    }
    // Text kinds read and consume their content, with string references expanded; an unknown kind
    // also consumes its text and then yields null.
    return createTextItem(resources.expand(reader.readElementText()), panel, attributes);
}

QWidget* LayoutBuilder::createTextItem(const QString& text, LayoutPanel* panel, const ItemAttributes& attributes)
{
    const QString& kind = attributes.kind;
    const auto click = clickReporter(&m_view, attributes.id);
    if (kind == QLatin1String("text")) {
        const UiResources& resources = UiResources::instance();
        auto* label = new QLabel(text, panel);
        // Text labels take their class here, and placeItem() skips them.
        resources.styles().apply(attributes.cls, label, resources.fontFace());
        const QString& align = attributes.align;
        // Any align value other than "center" or "right" gives left; a given align also centres
        // vertically, and an absent one leaves QLabel's default.
        if (!align.isEmpty())
            label->setAlignment((align == QLatin1String("center")  ? Qt::AlignHCenter
                                 : align == QLatin1String("right") ? Qt::AlignRight
                                                                   : Qt::AlignLeft)
                                | Qt::AlignVCenter);
        return label;
    }
    if (kind == QLatin1String("link"))
        return new LayoutLink(text, click, panel);
    if (kind == QLatin1String("button")) {
        auto* button = new QPushButton(text, panel);
        // Enter activates only the button a dialog names as its main one (LayoutDialog).
        button->setAutoDefault(false);
        QObject::connect(button, &QAbstractButton::clicked, &m_view, click);
        return button;
    }
    if (kind == QLatin1String("check")) {
        auto* check = new QCheckBox(text, panel);
        QObject::connect(check, &QAbstractButton::clicked, &m_view, click);
        return check;
    }
    // An unknown kind yields null, so the item is neither placed nor registered.
    return nullptr;
}

void LayoutBuilder::placeItem(QWidget* item, LayoutPanel* panel, const LayoutPosition& position,
                              const ItemAttributes& attributes)
{
    const UiResources& resources = UiResources::instance();
    // A text item took its class when it was made.
    if (attributes.kind != QLatin1String("text") && !attributes.cls.isEmpty())
        resources.styles().apply(attributes.cls, item, resources.fontFace());
    if (!attributes.colour.isEmpty())
        item->setStyleSheet(item->styleSheet() + QStringLiteral("color:#%1;").arg(attributes.colour));
    // QSize::isEmpty() is true when either side is 0 or less, so width="100" alone still falls
    // back to the whole sizeHint().
    const QSize natural = attributes.natural.isEmpty() ? item->sizeHint() : attributes.natural;
    panel->place(item, position, natural);
    // Only "0" hides or disables; any other value leaves the default.
    if (attributes.show == QLatin1String("0"))
        item->hide();
    if (attributes.enable == QLatin1String("0"))
        item->setEnabled(false);
    if (!attributes.idText.isEmpty())
        m_view.registerItem(attributes.id, item);
}

QWidget* LayoutBuilder::buildTabs(QXmlStreamReader& reader, LayoutPanel* panel)
{
    // Read before the children move the reader off the tabctrl tag.
    const int id = attr(reader, "id").toInt();
    auto* tabs = new QTabWidget(panel);
    const QString tabWidth = attr(reader, "tabwidth");
    if (!tabWidth.isEmpty())
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(tabWidth.toInt()));
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("tab")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString title = UiResources::instance().expand(attr(reader, "title"));
        const bool hidden = attr(reader, "show") == QLatin1String("0");
        // Created without a parent; addTab() reparents the page into the tab widget.
        auto* page = new LayoutPanel;
        const int index = tabs->addTab(page, title);
        if (!buildBand(reader, page))
            return nullptr;
        // Hidden only after its page is built, so the page and its items exist either way.
        if (hidden)
            tabs->setTabVisible(index, false);
    }
    LayoutView* view = &m_view;
    // Connected after all pages are added, so the currentChanged signal emitted when the first tab
    // is inserted is not reported as a user change.
    QObject::connect(tabs, &QTabWidget::currentChanged, view,
                     [view, id](int index) { view->emitTabChanged(id, index); });
    return tabs;
}
