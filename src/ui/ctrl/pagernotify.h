#pragma once

// What a pager tells the page it pages for.
class CPagerNotify
{
public:
    virtual ~CPagerNotify() = default;

    // The user chose another page (0-based) of the pager with that id; true lets the pager show it.
    virtual bool OnPageChanged(int page, int pagerId) = 0;
};
