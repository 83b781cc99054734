#pragma once

#include "ui/kui/skinlibrary.h"

#include <QPainter>

// The square tool buttons of a tab's header band (the ECG tab's run, stop, page left and right,
// enlarge, narrow, open and close): a white glyph on a rounded teal plate that lightens under the
// mouse and darkens while pressed. They carry no words, so every language shares them.
namespace ToolbarSkins {

bool knows(const QString& name);
void paint(QPainter& painter, const QRect& rect, const QString& name, SkinLibrary::State state);

} // namespace ToolbarSkins
