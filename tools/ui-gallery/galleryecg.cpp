/*
 * Builds a synthetic recording in memory and uses it to render the ECG tab and its open dialog.
 * recording() writes a header followed by eight interleaved little-endian 16-bit samples per step,
 * each computed by beat() with per-lead shapes. writeEcgRecording saves it into a temporary
 * folder, and EcgTabShown opens it in a page and waits for the wave view's data. renderEcgTab
 * shoots the page plain, then scrolled and zoomed, then after a damaged file; renderOpenRecording
 * shoots the file dialog over two recordings.
 */
#include "galleryecg.h"

#include "keptwarning.h"

#include "core/ecg/dataprocess.h"
#include "core/recording/datahead.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace {

constexpr int Rate = 500;

constexpr int Seconds = 60;

// One beat at 72 per minute as a sum of Gaussian P, Q, R, S and T waves, in sample steps
// (about 620 steps per millivolt); `r` scales the QRS and `t` the T wave of a lead.
qint16 beat(int sample, double r, double t)
{
    // at is the time within the current beat in seconds, with a period of 60/72 ≈ 0.833 s. At R
    // scale 1.2 and sample 115 (0.23 s), the R wave gives 1.2 mV, Q and S take about 0.018 mV, and
    // the result rounds to 733 steps.
    const double at = std::fmod(double(sample) / Rate, 60.0 / 72);
    const double waves[][3] = {
        {0.10, 0.025, 0.12}, {0.21, 0.008, -0.1 * r}, {0.23, 0.010, r}, {0.25, 0.008, -0.25 * r}, {0.45, 0.045, t}};
    double millivolts = 0;
    for (const auto& wave : waves) {
        const double distance = (at - wave[0]) / wave[1];
        millivolts += wave[2] * std::exp(-0.5 * distance * distance);
    }
    return static_cast<qint16>(std::lround(millivolts * 620.0));
}

// I, II and V1..V6 stored (III, aVR, aVL and aVF are computed by the reader): twelve leads shown.
QByteArray recording()
{
    DATA_HEAD head;
    head.setGainFactor(10000);
    head.setStartTime(1781425800); // 2026-06-14 08:30 UTC
    head.setEndTime(1781425800 + Seconds);
    head.setSamplingRate(Rate);
    head.setLeadMode(12);
    const QByteArray flags("110000111111");
    for (int lead = 0; lead < DATA_HEAD::LeadCount; ++lead) {
        head.setLeadFlagByte(lead, static_cast<quint8>(flags.at(lead)));
    }
    // Eight pairs, one for each sample written per step; the negative R scale of the third pair
    // inverts its QRS.
    const double shapes[][2] = {{0.6, 0.2}, {1.2, 0.3},  {-0.4, 0.1}, {0.5, 0.3},
                                {0.9, 0.4}, {1.3, 0.45}, {1.5, 0.4},  {1.1, 0.3}};
    QByteArray bytes = head.toBytes();
    // 30000 steps of eight 2-byte samples add 480000 bytes after the header.
    for (int i = 0; i < Rate * Seconds; ++i) {
        for (const auto& shape : shapes) {
            char sample[2];
            qToLittleEndian(beat(i, shape[0], shape[1]), sample);
            bytes.append(sample, 2);
        }
    }
    return bytes;
}

} // namespace

namespace Gallery {

QByteArray ecgRecording()
{
    return recording();
}

QString writeEcgRecording(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("202606140830001.rcd"));
    QFile file(path);
    // Any failure, including an invalid temporary folder, returns an empty path, which callers
    // treat as nothing to render.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(recording()) < 0) {
        return {};
    }
    return path;
}

bool openAndWait(CPageEcg& page, const QString& path)
{
    page.setFontFamily(UiResources::instance().fontFace());
    page.show();
    page.openRecording(path);
    const QDeadlineTimer deadline(20000);
    // The loop polls every 50 ms for up to 20 seconds, and the return value says whether data
    // arrived.
    while (page.waveCtrl()->view().data() == nullptr && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return page.waveCtrl()->view().data() != nullptr;
}

// dir must be constructed before path, and boxes before page, so the class has to declare them in
// that order.
EcgTabShown::EcgTabShown(QSize size)
    : path(writeEcgRecording(dir))
    , page(boxes)
{
    if (path.isEmpty()) {
        return;
    }
    page.resize(size);
    openAndWait(page, path);
}

bool saveShot(QWidget& widget, const QString& folder, const QString& stem)
{
    QApplication::processEvents();
    return widget.grab().save(QDir(folder).filePath(stem + QStringLiteral(".png")));
}

int renderEcgTab(const QString& folder, const QString& prefix)
{
    EcgTabShown shown(QSize(1100, 580));
    if (shown.path.isEmpty()) {
        return 0;
    }
    CPageEcg& page = shown.page;
    KeptWarning& boxes = shown.boxes;
    int written = saveShot(page, folder, prefix + QStringLiteral("-ecg")) ? 1 : 0;

    // Looking at V1 and below, then zoomed to 3x: the same leads stay at the top of the view.
    CWaveCtrl& wave = *page.waveCtrl();
    // The scroll value is seven row heights, so the view starts at the eighth row before the zoom
    // is applied.
    wave.verticalScrollBar()->setValue(7 * wave.view().layout().rowHeight());
    wave.setZoomStep(12);
    written += saveShot(page, folder, prefix + QStringLiteral("-ecg-3x")) ? 1 : 0;

    // A file that is not a recording: the tab says why it shows nothing.
    const QString damaged = shown.dir.filePath(QStringLiteral("202606140830002.rcd"));
    QFile bad(damaged);
    // The damaged file is tried only when all 600 bytes were written; the loop then waits up to 10
    // seconds for the page to keep a warning.
    if (bad.open(QIODevice::WriteOnly) && bad.write(QByteArray(600, 'x')) == 600) {
        bad.close();
        page.openRecording(damaged);
        const QDeadlineTimer failed(10000);
        while (boxes.isEmpty() && !failed.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        written += boxes.save(folder, prefix, QStringLiteral("ecg-cannot-show")) ? 1 : 0;
    }
    return written;
}

int renderOpenRecording(const QString& folder, const QString& prefix)
{
    QTemporaryDir store;
    // Both files hold the same recording, and a failure on either returns 0 with nothing saved.
    for (const char* name : {"202606140830001.rcd", "202606150912002.rcd"}) {
        QFile file(store.filePath(QLatin1String(name)));
        if (!store.isValid() || !file.open(QIODevice::WriteOnly) || file.write(recording()) < 0)
            return 0;
    }
    KeptWarning boxes;
    CPageEcg page(boxes);
    page.setRecordingFolder(store.path() + QLatin1Char('/'));
    const std::unique_ptr<QFileDialog> dialog = page.createOpenDialog();
    dialog->resize(760, 420);
    dialog->show();
    // The folder is listed in the background.
    const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    const QDeadlineTimer deadline(5000);
    // When the list view is not found, the wait is skipped. Otherwise it ends once two rows are
    // listed or after 5 seconds, and one more event pass lets them paint.
    while (list && list->model()->rowCount(list->rootIndex()) < 2 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    // This file is named open-recording-<prefix>.png, with the prefix last.
    const QString path = QDir(folder).filePath(QStringLiteral("open-recording-") + prefix + QStringLiteral(".png"));
    return dialog->grab().save(path) ? 1 : 0;
}

} // namespace Gallery
