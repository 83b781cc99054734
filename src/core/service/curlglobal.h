#pragma once

// The transfer library's process-wide set-up: made once in main() before any thread starts and undone
// at exit. Programs keep one instance on main()'s stack.
class CurlGlobal
{
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};
