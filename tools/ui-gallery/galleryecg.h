#pragma once

#include <QByteArray>
#include <QString>

// The ECG tab with a made-up recording open, at 1x and zoomed to 3x with the stack scrolled down;
// returns the number of files written.
namespace Gallery {

int renderEcgTab(const QString& folder, const QString& prefix);

// The open button's file dialog over a recording folder, Qt's own texts in the interface language, as
// open-recording-LANG.png.
int renderOpenRecording(const QString& folder, const QString& prefix);

// The bytes of the made-up recording file shown there: one minute of twelve leads at 500 Hz.
QByteArray ecgRecording();

} // namespace Gallery
