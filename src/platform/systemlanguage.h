#pragma once

#include <QString>
#include <memory>

// The language of the operating system's user (not the program's own language setting): it decides
// the interface font face, so that Chinese systems get a face drawn for their script.
class SystemLanguage
{
public:
    virtual ~SystemLanguage() = default;

    // A locale name such as "zh_CN", "zh_TW" or "en_US"; empty when unknown.
    virtual QString localeName() const = 0;

    // The implementation for this operating system.
    static std::unique_ptr<SystemLanguage> create();
};
