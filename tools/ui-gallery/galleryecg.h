#pragma once

#include <QByteArray>
#include <QString>

class CPageEcg;
class QTemporaryDir;

// The ECG tab with a made-up recording open, at 1x and zoomed to 3x with the stack scrolled down;
// returns the number of files written.
namespace Gallery {

int renderEcgTab(const QString& folder, const QString& prefix);

// The open button's file dialog over a recording folder, Qt's own texts in the interface language, as
// open-recording-LANG.png.
int renderOpenRecording(const QString& folder, const QString& prefix);

// The bytes of the made-up recording file shown there: one minute of twelve leads at 500 Hz.
QByteArray ecgRecording();
// That recording written into dir; its path, empty when it could not be written.
QString writeEcgRecording(const QTemporaryDir& dir);
// Shows the page, opens the recording and waits (at most 10 s) until it is on screen.
void openAndWait(CPageEcg& page, const QString& path);

} // namespace Gallery
