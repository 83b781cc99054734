#pragma once

#include "core/common/prompter.h"

#include <QString>

// A prompter that keeps the last warning a screen gave, to be drawn as the box the program shows.
class KeptWarning final : public Prompter
{
public:
    int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) override;
    bool confirm(const Text&, const Text&) override { return false; }

    bool isEmpty() const { return m_message.isEmpty(); }
    // Draws the kept warning as "<prefix>-<name>.png" in folder; false when none was kept.
    bool save(const QString& folder, const QString& prefix, const QString& name);

private:
    QString m_message;
    QString m_title;
    QString m_button;
};
