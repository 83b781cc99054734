#pragma once

#include <QByteArray>
#include <QStringList>

// Runs movira-cli (program: its path, MOVIRA_CLI_PATH, named by the test so that the test waits for
// its build) with "--program-dir programDir" and args, input on stdin. The exit code, or -1 when it
// did not end within timeoutMs (it is killed then); out and err (may be null) get what it wrote.
int runCli(const QString& program, const QString& programDir, const QStringList& args, const QByteArray& input = {},
           QByteArray* out = nullptr, QByteArray* err = nullptr, int timeoutMs = 60000);
