#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Recordings handed to the program from outside (its command line, a later start, a file manager):
// shown once no login is under way, so that the login dialog of the start comes first and the
// window's switch to the remote-data tab after a login does not hide the recording. Only the last
// one handed over while waiting is shown.
class OutsideRecordings : public QObject
{
    Q_OBJECT

public:
    // `loginUnderWay` tells whether to wait; `show` shows a recording (GUI thread).
    OutsideRecordings(std::function<bool()> loginUnderWay, std::function<void(const QString&)> show,
                      QObject* parent = nullptr);

    void hand(const QString& path);
    bool waiting() const { return !m_pending.isEmpty(); }

private:
    void tryShow();
    void showPending();

    std::function<bool()> m_loginUnderWay;
    std::function<void(const QString&)> m_show;
    QString m_pending;
    QTimer m_poll;
};
