#include "ui/main/guigate.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

// Work carried from a worker to the GUI thread, and the release of waiting workers when the window
// that owns the gate goes away (the window then joins them without waiting for itself).
class TestGuiGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workRunsOnTheGuiThread()
    {
        GuiGate gate;
        QThread* ranOn = nullptr;
        std::atomic<bool> done{false};
        bool result = false;
        std::thread worker([&] {
            result = gate.run([&] { ranOn = QThread::currentThread(); });
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        QVERIFY(result);
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void closingReleasesAWaitingWorker()
    {
        GuiGate gate;
        std::atomic<bool> ran{false};
        std::atomic<bool> waiting{false};
        bool result = true;
        std::thread worker([&] {
            waiting = true;
            result = gate.run([&] { ran = true; });
        });
        // The GUI thread does not serve events here: it closes the gate and joins, as a window does.
        while (!waiting.load())
            std::this_thread::yield();
        gate.close();
        worker.join();
        QVERIFY(!result);
        // The posted work is dropped when it finally comes up.
        QCoreApplication::processEvents();
        QVERIFY(!ran.load());
        // Later calls return at once.
        std::thread late([&] { result = gate.run([&] { ran = true; }); });
        late.join();
        QVERIFY(!result);
        QVERIFY(!ran.load());
    }
};

QTEST_MAIN(TestGuiGate)
#include "test_guigate.moc"
