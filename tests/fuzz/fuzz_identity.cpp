// The identity file at the root of anything that looks like a recorder.
#include "fuzzfile.h"

#include "core/recorder/recorderidentity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile::write(RecorderIdentity::configFileName(), data, size);
    QString number;
    QString second;
    QString message;
    RecorderIdentity::ReadRecorderConfig(path, number, second, message);
    RecorderIdentity::IdentifyRecorder(FuzzFile::folder(), number, second, message);
    return 0;
}
