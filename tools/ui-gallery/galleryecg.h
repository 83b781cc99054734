#pragma once

#include "keptwarning.h"

#include "ui/ecg/pageecg.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class QWidget;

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
// Shows the page, opens the recording and waits (at most 20 s) until it is on screen; false when it
// is not.
bool openAndWait(CPageEcg& page, const QString& path);

// The ECG tab of the given size with the made-up recording open (written into a folder of its own);
// path is empty, and nothing open, when the file could not be written.
struct EcgTabShown
{
    explicit EcgTabShown(QSize size);

    QTemporaryDir dir;
    QString path;
    KeptWarning boxes;
    CPageEcg page;
};

// Draws the widget, once the events of what was done to it are handled, as "<stem>.png" in folder.
bool saveShot(QWidget& widget, const QString& folder, const QString& stem);

} // namespace Gallery
