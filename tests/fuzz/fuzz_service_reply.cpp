// A reply body from the service: the envelope ("en", "msg") and every typed key reader, over the keys
// the program reads, walked the way the list pages walk them.
#include "core/service/servicereply.h"

namespace {

const char* const kKeys[] = {"en", "msg", "cu", "vl", "ds", "dn", "dst", "dct", "dlt", "un", "ut", "tk", "pc", "st"};

void readAll(const ReplyObject& object, int depth)
{
    for (const char* key : kKeys) {
        object.string(key);
        object.optionalString(key);
        object.number(key);
        object.decimalText(key, true);
        object.decimalText(key, false);
        const qsizetype count = object.arraySize(key);
        for (qsizetype i = 0; depth < 2 && i < count && i < 64; ++i)
            readAll(object.element(key, i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ServiceReply reply =
        ServiceReply::decode(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QString message;
    if (reply.succeeded(QStringLiteral("fuzz"), QStringLiteral("fuzz[%1]"), 4001, 4002, message)) {
        readAll(reply.root(), 0);
        reply.keysUsable(message);
    }
    reply.refusalMessage(0, 0);
    return 0;
}
