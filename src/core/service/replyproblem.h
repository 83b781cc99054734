#pragma once

#include <QString>

// What was wrong with the last reply of the service that an operation could not use, in words for
// whoever runs the program: which reply, and what was wrong with it. The operations keep handing out
// their user texts (string 4000 for a broken reply); the command-line tool prints this beside them, so
// that a broken or hostile service is named. Process-wide and safe from any thread: the latest wins.
namespace ReplyProblem {

// Keeps the text and logs it.
void record(const QString& text);
// Empty when no reply was found wanting since the last clear().
QString last();
void clear();

} // namespace ReplyProblem
