#pragma once

#include "core/recording/datahead.h"

#include <QString>

// Catalogues one imported recording: a LOCALDATAFILEINFO row of type 3000 with status 0 (not uploaded),
// start and end time from the header. A database error is logged; true when the row was added.
bool AddRcdInfo(const QString& fileName, const DATA_HEAD& head, const QString& path, const QString& personName,
                qint64 size, const QString& recorderNumber, const QString& userNumber);

// True when the catalogue has a row of this name for the recorder and user (the key by which the
// catalogue and the upload find a recording). A database error is logged and counts as no row.
bool RcdInfoExists(const QString& fileName, const QString& recorderNumber, const QString& userNumber);
