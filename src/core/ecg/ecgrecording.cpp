#include "ecgrecording.h"

const qint16* EcgRecording::lead(int index) const
{
    if (index < 0 || index >= EcgLeads::Count) {
        return nullptr;
    }
    return leads[static_cast<std::size_t>(index)].get();
}
