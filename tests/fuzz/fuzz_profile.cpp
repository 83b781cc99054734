// The settings file, which users edit by hand. Besides not crashing, a value written and read back
// must come back as written (cut at its first line break and at the length limit), and writing must
// never add a line that was not asked for.
#include "fuzzfile.h"

#include "core/common/profilefile.h"

#include <QFile>

#include <cstdlib>

namespace {

const QString kSections[] = {QStringLiteral("SYSTEM"), QStringLiteral("DATABASE"), QStringLiteral("system")};
const QString kKeys[] = {QStringLiteral("LANGUAGE"), QStringLiteral("Key"), QStringLiteral("language")};

int lineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile::write(QStringLiteral("settings.ini"), data, size);
    for (const QString& section : kSections)
        for (const QString& key : kKeys)
            ProfileFile::readString(path, section, key);

    const QString value = QStringLiteral("v=1;[x]");
    const int linesBefore = lineCount(path);
    if (ProfileFile::writeString(path, QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGE"), value)) {
        if (ProfileFile::readString(path, QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGE")) != value)
            std::abort();
        // At most a section line, a key line and a line break closing an unterminated last line.
        if (linesBefore >= 0 && lineCount(path) > linesBefore + 3)
            std::abort();
    }
    return 0;
}
