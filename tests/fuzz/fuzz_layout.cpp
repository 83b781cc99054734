// The layout reader builds windows from XML; a damaged resource must give an error, not a crash or a
// window the size of the address space.
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    UiResources::instance().load(QStringLiteral("1"), QStringLiteral("en_US"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LayoutView view;
    view.build(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
