#pragma once

#include <QHash>
#include <QWidget>

class LayoutPanel;
class QTabWidget;

// A screen built from a layout resource: header, body and footer bands holding items that are
// addressed by their numeric id. Every item carries its id as object name. The view offers the item
// operations the screens use and reports clicks on buttons, image buttons, links and check boxes by id.
// The XML format is described in layoutbuilder.h.
class LayoutView : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutView(QWidget* parent = nullptr);

    // Builds the bands and items of a layout document (replacing nothing: call once). False when the
    // document does not parse; the view then stays empty.
    bool build(const QByteArray& layoutXml);
    bool buildResource(int layoutId);

    // The size and title the layout asks for (root attributes width, height, title).
    QSize layoutSize() const { return m_layoutSize; }
    QString layoutTitle() const { return m_layoutTitle; }
    bool layoutResizable() const { return m_resizable; }
    QWidget* header() const;
    // The band that acts as the window caption: the header, or the body when there is none.
    QWidget* captionBand() const;

    QWidget* item(int id) const;
    QList<int> itemIds() const { return m_items.keys(); }

    // Labels, buttons and check boxes show the text; a progress item shows it over its bar.
    void setItemText(int id, const QString& text);
    // A label's one line: what does not fit its width ends in an ellipsis, and the tooltip then shows it whole.
    void setItemLine(int id, const QString& text);
    QString itemText(int id) const;
    void setItemCheck(int id, bool checked);
    bool itemCheck(int id) const;
    void enableItem(int id, bool enabled);
    bool isItemEnabled(int id) const;
    void showItem(int id, bool visible);
    bool isItemVisible(int id) const;
    // "value" (progress items, 0-100), "skin" (images and image buttons), "crtext" (text colour RRGGBB).
    void setItemAttribute(int id, const QString& name, const QString& value);
    QString itemAttribute(int id, const QString& name) const;

    // Tab controls.
    void selectTab(int id, int index);
    int currentTab(int id) const;
    void showTab(int id, int index, bool visible);

    // Puts one of the program's own widgets into a placeholder area ("realwnd"); it fills the area.
    bool hostWidget(int id, QWidget* widget);

    // Used by the builder.
    void registerItem(int id, QWidget* item);
    void registerBand(LayoutPanel* header, LayoutPanel* body, LayoutPanel* footer, int headerHeight, int footerHeight);
    void setLayoutInfo(const QSize& size, const QString& title, bool resizable);
    void emitItemClicked(int id) { Q_EMIT itemClicked(id); }
    void emitTabChanged(int id, int index) { Q_EMIT tabChanged(id, index); }

Q_SIGNALS:
    void itemClicked(int id);
    void tabChanged(int id, int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabWidget* tabs(int id) const;
    void arrangeBands();

    QHash<int, QWidget*> m_items;
    LayoutPanel* m_header = nullptr;
    LayoutPanel* m_body = nullptr;
    LayoutPanel* m_footer = nullptr;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    QSize m_layoutSize;
    QString m_layoutTitle;
    bool m_resizable = false;
};
