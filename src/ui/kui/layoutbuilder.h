#pragma once

// Layout resources: the XML format
// =================================
//
// Every screen is a layout resource resources/layouts/<number>.xml, listed in resources/movira_ui.qrc
// under the alias "layout/<number>.xml", and built by LayoutView::buildResource(number) (dialogs:
// LayoutDialog(number)).
//
//   <layout width="600" height="150" title="%str1000%" resizable="0">
//     <header height="30" skin="key_show"> ...items... </header>      optional, fixed height, top
//     <body class="dlg_child_body" skin="warnbk"> ...items... </body>  fills the rest
//     <footer height="50" include="105"/>                              optional, fixed height, bottom
//   </layout>
//
// A band (and a <dlg> group) takes `class` (a style class, resources/styles.xml), `skin` (a picture
// stretched over it), `bgcolor` (RRGGBB) and `include` (build the body items of another layout in it).
//
// Items; common attributes: id (decimal; becomes the widget's object name), pos, class, show="0",
// enable="0", crtext="RRGGBB" (text colour), width/height (the size when pos names a corner only).
//
//   <text id pos class align="left|center|right">%str1048%</text>   a label; "%strN%" = string N
//   <link id pos>%str1071%</link>         clickable text (hand cursor), reports a click
//   <button id pos class>%str1047%</button>                          a push button, reports a click;
//                                          never an automatic default (see LayoutDialog::setMainButton)
//   <imgbtn id pos skin="dlg_btn_close"/>  an image button in the skin's states, reports a click
//   <img pos skin="important"/>            a picture
//   <check id pos>%str1064%</check>        a check box (also used as a radio item), reports a click
//   <progress id pos/>                     a 0-100 bar with percent text; attribute "value"
//   <realwnd id pos/>                      a placeholder for one of the program's own widgets
//                                          (LayoutView::hostWidget)
//   <tabctrl id pos tabwidth="170">        a tab control; reports tabChanged(id, index)
//     <tab title="%str1067%" show="0" include="110"> ...items... </tab>
//   </tabctrl>
//   <dlg id pos class skin> ...items... </dlg>                       a group; positions inside it
//                                                                    are relative to it
//
// Positions: "x,y" (the item keeps its natural size) or "x1,y1,x2,y2". A plain number counts from the
// left/top edge of the enclosing band or group, a negative one (also "-0") from its right/bottom
// edge, "|" before a number from its centre: "|-45,-35,|45,-5" is a 90 x 30 rectangle centred
// horizontally, 5 pixels above the bottom edge. Positions follow the edges when the window resizes.

#include <QByteArray>
#include <QString>

class LayoutView;
class LayoutPanel;
class LayoutPosition;
class QXmlStreamReader;
class QWidget;

class LayoutBuilder
{
public:
    explicit LayoutBuilder(LayoutView& view);

    bool build(const QByteArray& xml);

private:
    struct ItemAttributes;

    bool buildBand(QXmlStreamReader& reader, LayoutPanel* panel);
    void includeLayout(int layoutId, LayoutPanel* panel);
    QWidget* buildItem(QXmlStreamReader& reader, LayoutPanel* panel);
    // The widget of one item, its content read; nullptr for an unknown kind or a broken group.
    QWidget* createItem(QXmlStreamReader& reader, LayoutPanel* panel, ItemAttributes& attributes);
    QWidget* createTextItem(const QString& text, LayoutPanel* panel, const ItemAttributes& attributes);
    // Styles, places and registers a created item as its common attributes say.
    void placeItem(QWidget* item, LayoutPanel* panel, const LayoutPosition& position, const ItemAttributes& attributes);
    QWidget* buildTabs(QXmlStreamReader& reader, LayoutPanel* panel);
    void decoratePanel(LayoutPanel* panel, const QString& skin, const QString& cls, const QString& colour);

    LayoutView& m_view;
    int m_depth = 0;
};
