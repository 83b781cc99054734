/*
 * Builds the fault table for file tests: five write and sync cases always, plus two rename cases
 * on request. addRows turns them into QTest rows named by each case's name.
 */
#include "support/faultcases.h"

#include <QTest>

namespace FaultCases {

QList<Case> cases(bool withRename)
{
    using FileIo::Call;
    using FileIo::Fault;
    QList<Case> all{
        {"write: disk full", Call::Write, Fault::DiskFull},
        {"write: device error", Call::Write, Fault::DeviceError},
        {"write: short write", Call::Write, Fault::ShortWrite},
        {"sync: disk full", Call::Sync, Fault::DiskFull},
        {"sync: device error", Call::Sync, Fault::DeviceError},
    };
    if (withRename) {
        // Renames get only the disk-full and device-error faults, no short write.
        all.append({{"rename: disk full", Call::Rename, Fault::DiskFull},
                    {"rename: device error", Call::Rename, Fault::DeviceError}});
    }
    return all;
}

void addRows(bool withRename)
{
    QTest::addColumn<FileIo::Call>("call");
    QTest::addColumn<FileIo::Fault>("fault");
    for (const Case& c : cases(withRename)) {
        QTest::newRow(c.name) << c.call << c.fault;
    }
}

} // namespace FaultCases
