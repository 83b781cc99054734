/*
 * Keeps each error kind's stable word and text id in one table, which text, word and kindOfWord
 * all search. text fills the translated sentence with the path, or for HeaderInvalid with the
 * detail and then the path. Kind::None has no row, so it gives an empty sentence and an empty
 * word, and no word maps back to it.
 */
#include "ecganalysiserror.h"

#include "core/common/uitext.h"

#include <array>

namespace {

struct KindText
{
    EcgAnalysisError::Kind kind;
    const char* word;
    int textId; // %1 the path; HeaderInvalid: %1 the detail, %2 the path
};

constexpr std::array kKinds{
    KindText{EcgAnalysisError::Kind::Unopenable, "unopenable", 4850},
    KindText{EcgAnalysisError::Kind::HeaderUnreadable, "header-unreadable", 4851},
    KindText{EcgAnalysisError::Kind::HeaderInvalid, "header-invalid", 4852},
    KindText{EcgAnalysisError::Kind::NoLeads, "no-leads", 4853},
    KindText{EcgAnalysisError::Kind::TooLarge, "too-large", 4854},
    KindText{EcgAnalysisError::Kind::PartialFrame, "partial-frame", 4855},
    KindText{EcgAnalysisError::Kind::TooShort, "too-short", 4856},
    KindText{EcgAnalysisError::Kind::Unreadable, "unreadable", 4857},
    KindText{EcgAnalysisError::Kind::NoSignal, "no-signal", 4858},
};

// A linear search over the nine rows; nullptr for a kind without one.
const KindText* find(EcgAnalysisError::Kind kind)
{
    for (const KindText& entry : kKinds) {
        if (entry.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

QString EcgAnalysisError::text() const
{
    const KindText* entry = find(kind);
    if (entry == nullptr) {
        return QString();
    }
    // One arg() call for all values: a path holding "%1" stays as it is.
    const QString sentence = UiText::text(entry->textId);
    return kind == Kind::HeaderInvalid ? sentence.arg(detail, path) : sentence.arg(path);
}

QString EcgAnalysisError::word(Kind kind)
{
    const KindText* entry = find(kind);
    return entry == nullptr ? QString() : QString::fromLatin1(entry->word);
}

// Exact, case-sensitive comparison with each row's word.
std::optional<EcgAnalysisError::Kind> EcgAnalysisError::kindOfWord(const QString& word)
{
    for (const KindText& entry : kKinds) {
        if (word == QLatin1String(entry.word)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}
