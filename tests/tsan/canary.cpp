// The ThreadSanitizer stage's own check that it can still see what it is for. Qt converts and paints a
// large image here, which it spreads over its thread pool with synchronisation TSan cannot see: that
// must not be reported. Two threads of ours then write one int without any ordering: that must be.
// scripts/tsan runs this first and fails unless exactly that one race is reported.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <thread>

namespace {

int unordered = 0;

void writeUnordered(int value)
{
    unordered = value;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    const QImage converted = image.convertToFormat(QImage::Format_RGB888);
    QPainter painter(&image);
    painter.drawImage(0, 0, converted);
    painter.end();

    std::thread other([] { writeUnordered(1); });
    writeUnordered(2);
    other.join();
    return 0;
}
