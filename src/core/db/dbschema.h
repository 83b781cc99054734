#pragma once

class DbConnection;

// The two tables every statement of the program relies on, in their column order.
namespace DbSchema {

// Creates loginuser and LOCALDATAFILEINFO where missing; existing tables are left exactly as they are.
// Reading the table list first also proves that the keyed file is a readable database before anything
// is written. Throws DbException.
void createMissingTables(DbConnection& db);

} // namespace DbSchema
