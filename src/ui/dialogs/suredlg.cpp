/*
 * Builds the yes/no box from layout 201, hosting a coloured static that shows the message, and
 * turns its clicks into result 1 or 2.
 */
#include "ui/dialogs/suredlg.h"

#include "ui/dialogs/colorstatic.h"
#include "ui/kui/layoutview.h"

#include <QApplication>

namespace {

enum ItemId
{
    kYesButton = 1,
    kNoButton = 2,
    kClose = 504,
    kTitle = 11000,
    kMessage = 11003
};
constexpr int kLayout = 201;

} // namespace

CSureDlg::CSureDlg(const QString& message, const QString& title, QWidget* owner)
    : LayoutDialog(kLayout, owner)
{
    setCloseResult(kNo);
    setMainButton(kYesButton);
    view().setItemText(kTitle, title);
    auto* area = new CColorStatic;
    area->setText(message);
    // The dialog is sized to fit the message, measured against the layout's message item, before
    // the static is hosted in that item.
    growToShowMessage(*this, *view().item(kMessage), *area);
    view().hostWidget(kMessage, area);
    connect(&view(), &LayoutView::itemClicked, this, &CSureDlg::onItemClicked);
}

int CSureDlg::run(const QString& message, const QString& title)
{
    // The box lives on the stack and blocks until answered; with no active window it has no owner.
    CSureDlg box(message, title, QApplication::activeWindow());
    return box.runModal();
}

void CSureDlg::onItemClicked(int id)
{
    // Clicks on any other item leave the box open.
    if (id == kYesButton)
        endDialog(kYes);
    else if (id == kNoButton || id == kClose)
        endDialog(kNo);
}
