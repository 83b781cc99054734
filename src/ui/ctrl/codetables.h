#pragma once

// Code tables: a stored code to the string id of its text. Codes missing from a table show as empty
// text (string id 0).
namespace CodeTables {

// Catalogue status of a recording (0 not uploaded ... 5 downloaded).
int recordingStatus(int code);
// Report state (5 not viewed, 6 viewed, 7 printed).
int reportState(int code);
// Sex (1 male, 2 female).
int sex(int code);
// Service type (-1 all, 0 own purchase ... 5 service card).
int serviceType(int code);

} // namespace CodeTables
