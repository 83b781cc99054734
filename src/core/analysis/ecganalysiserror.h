#pragma once

#include <QString>

#include <optional>

// Why the local analysis of a recording gave no result: a kind that outlives the language it was
// worded in (the quality table keeps the kind, not the sentence), the file it concerns and, for a
// header that is not valid, the header's own complaint.
struct EcgAnalysisError
{
    enum class Kind
    {
        None,
        Unopenable,
        HeaderUnreadable,
        HeaderInvalid,
        NoLeads,
        TooLarge,
        PartialFrame, // the file ends in the middle of a frame
        TooShort,
        Unreadable, // a read failed part way
        NoSignal,   // no stored lead carries a signal
    };

    Kind kind = Kind::None;
    QString path;
    QString detail; // HeaderInvalid: what is wrong with it (technical, not translated)

    bool operator==(const EcgAnalysisError& other) const = default;

    // No error: the analysis ran.
    bool isEmpty() const { return kind == Kind::None; }
    // The reason in the user's language (UiText), naming the file.
    QString text() const;

    // A stable word for the kind ("too-short"), and back; nothing for a word this version does not know.
    static QString word(Kind kind);
    static std::optional<Kind> kindOfWord(const QString& word);
};
