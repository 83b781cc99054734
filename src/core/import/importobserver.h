#pragma once

// Receives the import's progress on the import worker thread: the progress bar is shown or hidden and
// set to whole percentages 0-100 (each value is reported once, when it changes).
class ImportObserver
{
public:
    virtual ~ImportObserver() = default;

    virtual void progressVisible(bool visible) = 0;
    virtual void progressValue(int percent) = 0;
};
