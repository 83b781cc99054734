#pragma once

#include <QString>

// What core asks the user through, without knowing any widget. The desktop program plugs in an
// implementation that shows the program's own message boxes on the GUI thread; tests and the
// command-line tool plug in their own. Every operation may be called from any thread and blocks the
// caller until the user has answered.
class Prompter
{
public:
    // A text given either by its string-table id (resolved in the language of the interface) or
    // literally (a message handed out by an operation). A string whose placeholder the caller fills in
    // carries both: it is shown as the filled-in literal and still known by its id, which is what an
    // answering machine (the command line's --yes) recognises a question by. A zero id with an empty
    // literal is "no text".
    struct Text
    {
        int id = 0;
        QString literal;

        static Text ofId(int stringId) { return Text{stringId, {}}; }
        static Text of(const QString& text) { return Text{0, text}; }
        static Text filled(int stringId, const QString& text) { return Text{stringId, text}; }
        bool isEmpty() const { return id == 0 && literal.isEmpty(); }
        bool operator==(const Text&) const = default;
    };

    // String ids the callers use most: title "提示", button "确定".
    static constexpr int kTitleNotice = 3000;
    static constexpr int kButtonOk = 2001;

    virtual ~Prompter() = default;

    // The warning box: one button, closing by itself after autoCloseMs when that is above 0. An empty
    // button text keeps the box's own button text. Always answers 2.
    virtual int warn(const Text& message, const Text& title, const Text& button, int autoCloseMs) = 0;

    // The confirmation box: true for "是", false for "否" or closing the box.
    virtual bool confirm(const Text& message, const Text& title) = 0;
};
