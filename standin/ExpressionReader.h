#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringView>
#include <variant>

// Reads one line of the escapedForJSON handler from left to right, words,
// symbols and the values of the expressions in it. Blanks may stand before
// any word, symbol or expression. The expressions, whose operators the
// scripting language gives these meanings:
//
//   expression := sum { "&" sum }                   text & text or integer: text
//   sum        := term { ("+" | "-") term }         integers
//   term       := factor { ("div" | "mod") factor } integers; div rounds toward zero,
//                                                   mod takes the sign of the left one
//   factor     := literal | digits | name | "(" expression ")"
//               | "character" "id" factor           the character of that code point
//               | "character" factor "of" factor    1-based, counted in code points
//
// A literal is a QuotedLiteral; a name is a loop variable, an integer.
// Anything else throws UnknownScript, and so does each form whose result the
// host would give otherwise or not at all: an integer left of "&" (a list),
// arithmetic on text, an integer beyond the host's integer range (a real),
// division by zero, a character that is not there.
class ExpressionReader {
public:
    // The loop variables in force, by case-folded name: the scripting
    // language ignores case in names.
    using Variables = QHash<QString, qint64>;

    ExpressionReader(QStringView line, const Variables& variables);

    // Moves past the word when the line goes on with it and no more letters.
    bool acceptWord(QStringView word);
    void expectWord(QStringView word);
    void expectSymbol(QChar symbol);
    void expectEnd();
    // A name as the line spells it.
    QString name();
    QString text();
    qint64 integer();

private:
    using Value = std::variant<QString, qint64>;

    Value expression();
    Value sum();
    Value term();
    Value factor();
    Value primary();
    Value character();
    qint64 digits();
    qint64 variable();
    bool acceptSymbol(QChar symbol);
    void skipBlanks();
    QStringView rest() const;

    static QString textOf(const Value& value);
    static qint64 integerOf(const Value& value);
    static qint64 checked(qint64 integer);
    static bool isDigit(QChar c);
    static bool isNameCharacter(QChar c);

    QStringView m_line;
    qsizetype m_pos = 0;
    const Variables& m_variables;
    int m_depth = 0;
};
