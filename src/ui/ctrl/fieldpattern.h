#pragma once

#include <QString>

// The fields' pattern test: the pattern is searched anywhere in the value (not matched against the
// whole of it), ignoring letter case. A pattern too costly for the value counts as not found.
namespace FieldPattern {

bool found(const QString& pattern, const QString& value);

} // namespace FieldPattern
