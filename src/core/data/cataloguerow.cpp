/*
 * Keeps the select list and the row reader in step: read takes fields by position, so columns must
 * list them in the order read expects.
 */
#include "core/data/cataloguerow.h"

#include "core/db/dbquery.h"

namespace CatalogueRow {

QString columns()
{
    // The duration column is stop minus start in seconds, with both converted to epoch seconds by
    // strftime.
    return QStringLiteral("c_filename,c_prono,i_size,t_starttime,strftime('%s', t_stoptime)"
                          "-strftime('%s',t_starttime),i_istatus,c_filepath,PersonName");
}

DataFileInformation read(const DbQuery& query)
{
    DataFileInformation record;
    record.m_fileName = query.getStringField(0);
    record.m_deviceNumber = query.getStringField(1);
    record.m_size = query.getIntField(2);
    record.m_startTime = query.getStringField(3);
    record.m_duration = query.getIntField(4);
    record.m_status = query.getIntField(5);
    record.m_localPath = query.getStringField(6);
    record.m_personName = query.getStringField(7);
    return record;
}

} // namespace CatalogueRow
