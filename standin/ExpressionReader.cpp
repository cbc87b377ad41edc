/*
 * Reads one line of a script as an expression by recursive descent: expression joins sums with the
 * ampersand, sum adds and subtracts terms, term applies div and mod to factors, and factor guards
 * nesting before primary reads a quoted literal, digits, a parenthesised expression, a character
 * form or a variable. Each value is an integer or a text, and any mismatch, malformed input or
 * integer outside the host's range throws UnknownScript. m_pos is the one cursor all readers
 * share: each skips blanks, consumes only what it accepts and leaves m_pos just past it.
 */
#include "ExpressionReader.h"

#include "QuotedLiteral.h"
#include "UnknownScript.h"

namespace {

// The host's integers; arithmetic beyond them gives reals.
constexpr qint64 MinInteger = -536870912;
constexpr qint64 MaxInteger = 536870911;
// Nine digits stay well inside qint64, so toLongLong cannot overflow; checked then rejects values
// such as 600000000 that exceed MaxInteger.
constexpr qsizetype MaxDigits = 9;
constexpr char32_t MaxCodePoint = 0x10FFFF;
// Parentheses and characters nest no deeper, so a long line cannot
// overflow the call stack.
constexpr int MaxNesting = 32;

constexpr QChar Blank = u' ';
constexpr QChar Tab = u'\t';
constexpr QChar Quote = u'"';
constexpr QChar Underscore = u'_';
constexpr QChar Join = u'&';
constexpr QChar Plus = u'+';
constexpr QChar Minus = u'-';
constexpr QChar Open = u'(';
constexpr QChar Close = u')';

constexpr QStringView Div = u"div";
constexpr QStringView Mod = u"mod";
constexpr QStringView Character = u"character";
constexpr QStringView Id = u"id";
constexpr QStringView Of = u"of";

} // namespace

ExpressionReader::ExpressionReader(QStringView line, const Variables& variables)
    : m_line(line)
    , m_variables(variables)
{
}

// The word must not run on into a name, so "divisor" is not taken as div followed by "isor".
bool ExpressionReader::acceptWord(QStringView word)
{
    skipBlanks();
    if (!rest().startsWith(word))
        return false;
    const QStringView after = rest().sliced(word.size());
    if (!after.isEmpty() && isNameCharacter(after.front()))
        return false;
    m_pos += word.size();
    return true;
}

void ExpressionReader::expectWord(QStringView word)
{
    if (!acceptWord(word))
        throw UnknownScript();
}

bool ExpressionReader::acceptSymbol(QChar symbol)
{
    skipBlanks();
    if (rest().isEmpty() || rest().front() != symbol)
        return false;
    ++m_pos;
    return true;
}

void ExpressionReader::expectSymbol(QChar symbol)
{
    if (!acceptSymbol(symbol))
        throw UnknownScript();
}

void ExpressionReader::expectEnd()
{
    skipBlanks();
    if (!rest().isEmpty())
        throw UnknownScript();
}

// Letters, digits and underscores, not starting with a digit.
QString ExpressionReader::name()
{
    skipBlanks();
    qsizetype end = m_pos;
    while (end < m_line.size() && isNameCharacter(m_line[end]))
        ++end;
    // The digit test reads m_line[m_pos] only once end has moved past it, so the index is in
    // range.
    if (end == m_pos || isDigit(m_line[m_pos]))
        throw UnknownScript();
    const QString result = m_line.sliced(m_pos, end - m_pos).toString();
    m_pos = end;
    return result;
}

QString ExpressionReader::text()
{
    return textOf(expression());
}

qint64 ExpressionReader::integer()
{
    return integerOf(expression());
}

ExpressionReader::Value ExpressionReader::expression()
{
    Value value = sum();
    // Only a text may stand left of the ampersand; an integer on the right becomes its decimal
    // text, so "a" & 12 gives "a12" while 1 & "a" throws.
    while (acceptSymbol(Join)) {
        const Value right = sum();
        const QString* left = std::get_if<QString>(&value);
        if (!left)
            throw UnknownScript();
        const qint64* number = std::get_if<qint64>(&right);
        value = *left + (number ? QString::number(*number) : std::get<QString>(right));
    }
    return value;
}

ExpressionReader::Value ExpressionReader::sum()
{
    Value value = term();
    for (;;) {
        if (acceptSymbol(Plus))
            value = checked(integerOf(value) + integerOf(term()));
        else if (acceptSymbol(Minus))
            value = checked(integerOf(value) - integerOf(term()));
        else
            return value;
    }
}

ExpressionReader::Value ExpressionReader::term()
{
    Value value = factor();
    for (;;) {
        const bool div = acceptWord(Div);
        if (!div && !acceptWord(Mod))
            return value;
        const qint64 left = integerOf(value);
        const qint64 right = integerOf(factor());
        // A zero divisor throws. Otherwise C++ truncates toward zero: -7 div 2 is -3 and -7 mod 2
        // is -1, and MinInteger div -1 is 536870912, which checked rejects.
        if (right == 0)
            throw UnknownScript();
        value = checked(div ? left / right : left % right);
    }
}

ExpressionReader::Value ExpressionReader::factor()
{
    // Every parenthesis and character form passes through here, so a 33rd level of nesting throws
    // before the call stack grows further.
    if (++m_depth > MaxNesting)
        throw UnknownScript();
    Value value = primary();
    --m_depth;
    return value;
}

ExpressionReader::Value ExpressionReader::primary()
{
    skipBlanks();
    if (rest().startsWith(Quote))
        return QuotedLiteral::read(m_line, m_pos);
    if (rest().isEmpty())
        throw UnknownScript();
    // Digits are tried before names, which is why a name may not begin with one.
    if (isDigit(rest().front()))
        return digits();
    if (acceptSymbol(Open)) {
        Value value = expression();
        expectSymbol(Close);
        return value;
    }
    // This comes before the variable lookup, so a variable spelled "character" is always read as
    // the start of a character form.
    if (acceptWord(Character))
        return character();
    return variable();
}

ExpressionReader::Value ExpressionReader::character()
{
    if (acceptWord(Id)) {
        const qint64 codePoint = integerOf(factor());
        // The code point must be a Unicode scalar value: a negative value, one above 0x10FFFF or a
        // surrogate throws.
        if (codePoint < 0 || codePoint > MaxCodePoint || QChar::isSurrogate(char32_t(codePoint)))
            throw UnknownScript();
        const char32_t c = char32_t(codePoint);
        return QString::fromUcs4(&c, 1);
    }
    const qint64 index = integerOf(factor());
    expectWord(Of);
    const QList<uint> characters = textOf(factor()).toUcs4();
    // The index is 1-based and counts code points, so a surrogate pair counts as one character:
    // character 2 of "abc" gives "b", and 0 or 4 throws.
    if (index < 1 || index > characters.size())
        throw UnknownScript();
    const char32_t c = characters[index - 1];
    return QString::fromUcs4(&c, 1);
}

qint64 ExpressionReader::digits()
{
    qsizetype end = m_pos;
    while (end < m_line.size() && isDigit(m_line[end]))
        ++end;
    // Digits followed directly by a name character, as in "12ab", throw rather than stop at 12.
    if (end - m_pos > MaxDigits || (end < m_line.size() && isNameCharacter(m_line[end])))
        throw UnknownScript();
    bool ok = false;
    const qint64 number = m_line.sliced(m_pos, end - m_pos).toLongLong(&ok);
    if (!ok)
        throw UnknownScript();
    m_pos = end;
    return checked(number);
}

qint64 ExpressionReader::variable()
{
    // The name is case-folded before lookup, so a variable is found only if its key in the map is
    // stored case-folded.
    const auto found = m_variables.constFind(name().toCaseFolded());
    if (found == m_variables.constEnd())
        throw UnknownScript();
    return *found;
}

void ExpressionReader::skipBlanks()
{
    // Only space and tab count as blanks.
    while (m_pos < m_line.size() && (m_line[m_pos] == Blank || m_line[m_pos] == Tab))
        ++m_pos;
}

QStringView ExpressionReader::rest() const
{
    return m_line.sliced(m_pos);
}

QString ExpressionReader::textOf(const Value& value)
{
    const QString* text = std::get_if<QString>(&value);
    if (!text)
        throw UnknownScript();
    return *text;
}

qint64 ExpressionReader::integerOf(const Value& value)
{
    const qint64* integer = std::get_if<qint64>(&value);
    if (!integer)
        throw UnknownScript();
    return *integer;
}

qint64 ExpressionReader::checked(qint64 integer)
{
    if (integer < MinInteger || integer > MaxInteger)
        throw UnknownScript();
    return integer;
}

bool ExpressionReader::isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Names are plain ASCII.
bool ExpressionReader::isNameCharacter(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == Underscore;
}
