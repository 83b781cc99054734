#pragma once

// Paging of the remote lists: pages of 14 rows, numbered from 1 on screen and from 0 on the wire.
namespace RemotePaging {

constexpr int kRowsPerPage = 14;

// Pages needed for total rows: total / 14, plus one for a remainder.
inline int pageCount(int total)
{
    return total <= 0 ? 0 : total / kRowsPerPage + (total % kRowsPerPage != 0 ? 1 : 0);
}

// The page to ask for: 0 for a page below 1, at most the known page count (0 = not known yet). The wire
// value is this minus one, so a page below 1 is sent as -1.
inline int requestPage(int page, int knownPageCount)
{
    int p = page < 1 ? 0 : page;
    if (knownPageCount != 0 && p > knownPageCount) {
        p = knownPageCount;
    }
    return p;
}

} // namespace RemotePaging
