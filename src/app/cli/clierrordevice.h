#pragma once

#include <QIODevice>

// The tool's stderr as a device that remembers whether anything was written to it: a command that
// fails must have said why, and main() says it for one that did not.
class CliErrorDevice : public QIODevice
{
public:
    CliErrorDevice();

    bool written() const { return m_written; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool m_written = false;
};
