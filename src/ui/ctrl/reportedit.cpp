/*
 * Gives the remarks field a 13-pixel interface font, a vertical scroll bar only when needed, no
 * horizontal bar, and the fields' frame and colours.
 */
#include "ui/ctrl/reportedit.h"

#include "ui/kui/uiresources.h"

CReportEdit::CReportEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    QFont font(UiResources::instance().fontFace());
    font.setPixelSize(13);
    setFont(font);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QPlainTextEdit{color:#3F3F3F;background-color:#FFFFFF;border:1px solid #7F9DB9;}"));
}
