#pragma once

#include <QString>

#include <optional>

// Where a typed time lies in a recording, in whole seconds from its start: what "go to" jumps to.
// Accepted: an elapsed time "+H:MM:SS", "+MM:SS" or "+M" (the "+" says elapsed); a clock time "HH:MM" or
// "HH:MM:SS" (the first moment of the recording at that local time of day; when no moment of the
// recording has it, the same text read as elapsed time); a date and time "YYYY-MM-DD HH:MM:SS".
// Full-width colons count as colons. Nothing for text that is none of these or lies outside the
// recording.
namespace TimeJump {

std::optional<qint64> secondsInto(const QString& text, qint64 startTime, qint64 durationSeconds);

} // namespace TimeJump
