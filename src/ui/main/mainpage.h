#pragma once

// A work page of the main window (upload, download, expert reports, settings) as the window sees it:
// told when a user has logged in or the account changed, and cleared at logout.
class MainPage
{
public:
    virtual ~MainPage() = default;

    // After a login, and when the window is rebuilt while a user is logged in: search or reload.
    virtual void reload() = 0;
    // After the user's details changed.
    virtual void userChanged() {}
    // At logout: forget every row of the previous user.
    virtual void clear() = 0;
    // Leaving the program: a running transfer makes the window ask first; stopping it lets it end after
    // its current chunk (the next start resumes it), and the window waits until it has.
    virtual bool transferRunning() const { return false; }
    virtual void stopTransfer() {}
    // Transfers queued and not yet done: leaving or logging out asks once, and they resume at the next
    // start after the login.
    virtual int queuedTransfers() const { return 0; }
};
