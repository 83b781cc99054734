/*
 * Creates the program's tables on an opened connection where they are absent. Each entry pairs a
 * table name with its CREATE statement, and the table list is consulted before each creation.
 */
#include "core/db/dbschema.h"

#include "core/db/dbconnection.h"

#include <QString>

namespace DbSchema {

namespace {

struct TableDefinition
{
    const char* name;
    const char* create;
};

// The name in each entry must match the table its CREATE statement makes, or that statement fails
// on the next start.
const TableDefinition kTables[] = {
    {"loginuser", "CREATE TABLE loginuser (i_userid integer, c_password text, i_isdefaultuser integer, "
                  "i_issavepasswd integer, i_isautologin integer, t_lastlogintime text)"},
    {"LOCALDATAFILEINFO",
     "CREATE TABLE LOCALDATAFILEINFO (c_filename text, c_prono text, i_userid integer, i_type integer, "
     "i_size integer, t_starttime text, t_stoptime text, i_istatus integer, c_filepath text, PersonName text)"},
};

} // namespace

void createMissingTables(DbConnection& db)
{
    for (const TableDefinition& table : kTables) {
        if (!db.tableExists(QString::fromLatin1(table.name))) {
            db.execDML(QString::fromLatin1(table.create));
        }
    }
}

} // namespace DbSchema
