#pragma once

#include "core/data/datafileinformation.h"

#include <QString>

class DbQuery;

// One recording as the local lists read it from the catalogue: the columns to select, in order, and
// the record made from a row of them.
namespace CatalogueRow {

// "c_filename,c_prono,i_size,t_starttime,<duration>,i_istatus,c_filepath,PersonName"
QString columns();
DataFileInformation read(const DbQuery& query);

} // namespace CatalogueRow
