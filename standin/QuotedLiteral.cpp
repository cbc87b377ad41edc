#include "QuotedLiteral.h"

#include "UnknownScript.h"

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Backslash = u'\\';

} // namespace

QString QuotedLiteral::read(QStringView line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != Quote)
        throw UnknownScript();
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        QChar c = line[pos];
        if (c == Quote) {
            ++pos;
            return text;
        }
        if (c == Backslash) {
            if (++pos == line.size())
                throw UnknownScript();
            c = escapedCharacter(line[pos]);
        }
        text.append(c);
    }
    throw UnknownScript();
}

QChar QuotedLiteral::escapedCharacter(QChar letter)
{
    switch (letter.unicode()) {
    case u'"':
        return Quote;
    case u'\\':
        return Backslash;
    case u'r':
        return u'\r';
    case u'n':
        return u'\n';
    case u't':
        return u'\t';
    }
    throw UnknownScript();
}
