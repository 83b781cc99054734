#include "ui/ctrl/codetables.h"

#include <span>

namespace {

struct Entry
{
    int code;
    int stringId;
};

// Code 6 of the status table names string 2518, which no table holds: such a recording shows empty.
constexpr Entry kStatus[] = {{0, 2502}, {1, 2503}, {2, 2504}, {3, 2505}, {4, 2506}, {5, 2507}, {6, 2518}};
constexpr Entry kReportState[] = {{5, 2508}, {6, 2509}, {7, 2517}};
constexpr Entry kSex[] = {{1, 2500}, {2, 2501}};
constexpr Entry kServiceType[] = {{-1, 2510}, {0, 2511}, {1, 2512}, {2, 2513}, {3, 2514}, {4, 2515}, {5, 2516}};

int lookup(std::span<const Entry> table, int code)
{
    for (const Entry& entry : table) {
        if (entry.code == code)
            return entry.stringId;
    }
    return 0;
}

} // namespace

namespace CodeTables {

int recordingStatus(int code)
{
    return lookup(kStatus, code);
}

int reportState(int code)
{
    return lookup(kReportState, code);
}

int sex(int code)
{
    return lookup(kSex, code);
}

int serviceType(int code)
{
    return lookup(kServiceType, code);
}

} // namespace CodeTables
