/*
 * Translates between beat labels and the words stored under ECG/BeatMarks, using one table for
 * both reading and writing.
 */
#include "beatmarksetting.h"

#include "core/common/appsettings.h"

#include <array>
#include <utility>

namespace BeatMarkSetting {

namespace {

const QString Section = QStringLiteral("ECG");
const QString Key = QStringLiteral("BeatMarks");

const std::array<std::pair<BeatMarks::Label, const char*>, 3> Words = {
    {{BeatMarks::Label::Off, "off"}, {BeatMarks::Label::HeartRate, "bpm"}, {BeatMarks::Label::RrInterval, "rr"}}};

} // namespace

BeatMarks::Label read()
{
    const QString value = AppSettings::ReadValue(Section, Key).trimmed();
    for (const auto& [label, word] : Words) {
        // Case and surrounding spaces are ignored, so " BPM " reads as HeartRate; an absent or
        // unknown value falls through to HeartRate.
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            return label;
        }
    }
    return BeatMarks::Label::HeartRate;
}

void write(BeatMarks::Label label)
{
    // A label that is not in the table writes nothing.
    for (const auto& [known, word] : Words) {
        if (known == label) {
            AppSettings::WriteValue(Section, Key, QLatin1String(word));
        }
    }
}

} // namespace BeatMarkSetting
