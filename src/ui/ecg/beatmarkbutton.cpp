/*
 * Builds a text-only tool button whose instant popup menu holds three checkable actions, one per
 * beat label, in an action group (exclusive by default). The starting label comes from
 * BeatMarkSetting::read. A menu pick goes through chosen, which updates the checks, writes the
 * setting and emits labelChanged; setLabel only updates the label and the checks, without saving
 * or signalling.
 */
#include "beatmarkbutton.h"

#include "beatmarksetting.h"
#include "ui/kui/uiresources.h"

#include <QActionGroup>
#include <QMenu>

CBeatMarkButton::CBeatMarkButton(QWidget* parent)
    : QToolButton(parent)
    , m_choices(new QActionGroup(this))
    , m_label(BeatMarkSetting::read())
{
    setObjectName(QStringLiteral("beatMarks"));
    // The style's menu arrow is drawn over the end of the text; a triangle in the text takes its place.
    setText(UiResources::instance().text(4841) + QStringLiteral(" \u25BE"));
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(this);
    const std::pair<BeatMarks::Label, int> choices[] = {
        {BeatMarks::Label::HeartRate, 4843}, {BeatMarks::Label::RrInterval, 4844}, {BeatMarks::Label::Off, 4842}};
    for (const auto& [label, textId] : choices) {
        QAction* action = menu->addAction(UiResources::instance().text(textId));
        action->setCheckable(true);
        action->setChecked(label == m_label);
        // The label's integer value is stored on the action so setLabel can find which action to
        // check.
        action->setData(static_cast<int>(label));
        m_choices->addAction(action);
        // The label is captured by value, so each action reports its own choice.
        connect(action, &QAction::triggered, this, [this, choice = label] { chosen(choice); });
    }
    setMenu(menu);
}

void CBeatMarkButton::setLabel(BeatMarks::Label label)
{
    m_label = label;
    for (QAction* action : m_choices->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(label));
    }
}

void CBeatMarkButton::chosen(BeatMarks::Label label)
{
    // Picking the current label again writes nothing and emits nothing.
    if (label == m_label) {
        return;
    }
    setLabel(label);
    BeatMarkSetting::write(label);
    Q_EMIT labelChanged(label);
}
