#pragma once

#include "httpserver.h"
#include "servicestore.h"

// The recording operations: registration before upload, the recordings list, the reports list and one
// report's figures.
class DataApi
{
public:
    explicit DataApi(ServiceStore& store);

    HttpResponse dataHashIdNew(const HttpRequest& request, qint64 account);
    HttpResponse dataListQuery(const HttpRequest& request, qint64 account);
    HttpResponse reportListQuery(const HttpRequest& request, qint64 account);
    HttpResponse reportQuery(const HttpRequest& request, qint64 account);

    // Stores a report for a registered recording (state 5, not viewed) with its figures.
    bool addReport(const QString& dataId, const QJsonObject& figures);

private:
    ServiceStore& m_store;
};
