#pragma once

#include "render/ecg/ecgsheet.h"

#include <QString>

class QPrinter;
class QWidget;
class WaveView;

// Printing and exporting what the ECG view shows, as one A4 page of ECG paper (EcgSheet):
// the leads chosen, over the screen's stretch of time, at the paper speed and gain, with a header line
// naming the subject, the recording, the time and the scale.
namespace ScreenExport {

struct Source
{
    const WaveView* view = nullptr;
    QString subject;   // empty when unknown
    QString leadsText; // the lead choice as the controls name it
    QString fontFamily;
};

// The sheet of the view as it is now; no samples when nothing is shown.
EcgSheet::Content contentOf(const Source& source);
// The name offered for the export: subject and the clock time at the screen's left edge.
QString suggestedName(const EcgSheet::Content& content, const QString& subject);

// A PNG picture when the path ends in ".png" (in any case), else a PDF document; written beside its
// place and renamed there once complete. False when nothing could be written.
bool exportTo(const QString& path, const EcgSheet::Content& content);
// The page for the paper the printer has as its dialog left it: turned or of another size, the sheet is
// drawn for that paper, not stretched over it.
QImage printedPage(const QPrinter& printer, const EcgSheet::Content& content);
// Paints the page on a printer set up for it; false when the printer could not be painted on.
bool print(QPrinter& printer, const EcgSheet::Content& content);

// The file the save dialog's choice names: a name ending in ".png" or ".pdf" (in any case) is that kind,
// whichever kind the dialog shows; any other gets the ending of the kind shown.
QString exportPath(const QString& chosen, bool pngShown);

// The dialogs: the save dialog (PDF or PNG, starting in the documents folder with the suggested name;
// empty when cancelled) and the print dialog (false when cancelled or failed).
QString askPath(QWidget* parent, const QString& suggested);
bool printWithDialog(QWidget* parent, const EcgSheet::Content& content);

} // namespace ScreenExport
