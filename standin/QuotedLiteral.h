#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// A quoted text literal of the scripting language: a double quote, the text
// with the escapes \", \\, \r, \n and \t, and a double quote. Any other
// backslash, or a literal that does not close on its line, throws
// UnknownScript.
class QuotedLiteral {
public:
    // The text of the literal that starts at line[pos]; pos moves past its
    // closing quote.
    static QString read(QStringView line, qsizetype& pos);

private:
    // The character that a backslash and letter stand for.
    static QChar escapedCharacter(QChar letter);
};
