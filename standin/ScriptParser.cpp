#include "ScriptParser.h"

#include "HandlerReader.h"
#include "QuotedLiteral.h"
#include "ScriptLines.h"
#include "UnknownScript.h"

#include <algorithm>

namespace {

constexpr QChar UserEnd = u':';
constexpr QChar PasswordEnd = u'@';
constexpr QChar Minus = u'-';

// A header, one command line and "end tell".
constexpr qsizetype CommandScriptLines = 3;

bool startsAt(QStringView line, qsizetype pos, QStringView text)
{
    return line.sliced(pos).startsWith(text);
}

} // namespace

HostScript ScriptParser::parse(const QString& text)
{
    QStringList lines = splitLines(text);
    const bool unitList = !lines.isEmpty() && lines.first() == ScriptLines::EscapeHandlerStart;
    JSONTextHandler jsonText;
    if (unitList) {
        qsizetype handlerLines = 0;
        jsonText = HandlerReader::read(lines, handlerLines);
        lines.remove(0, handlerLines);
    }
    if (lines.size() < CommandScriptLines)
        fail();
    HostScript script = parseBody(lines.mid(1), unitList);
    script.machine = parseHeader(lines.first());
    script.jsonText = jsonText;
    return script;
}

QStringList ScriptParser::splitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<RemoteAccount> ScriptParser::parseHeader(QStringView line)
{
    if (line == ScriptLines::LocalHeader)
        return std::nullopt;
    if (!line.startsWith(ScriptLines::RemoteHeaderStart))
        fail();
    // The header start ends with the machine literal's opening quote.
    qsizetype pos = ScriptLines::RemoteHeaderStart.size() - 1;
    const QString url = QuotedLiteral::read(line, pos);
    if (pos != line.size())
        fail();
    return parseMachine(url);
}

// eppc://user:password@address. The user ends at the first colon and the
// password at the last at sign: a password may hold both, a user no colon and
// an address no at sign.
RemoteAccount ScriptParser::parseMachine(const QString& url)
{
    if (!url.startsWith(ScriptLines::RemoteScheme))
        fail();
    const QString credentials = url.sliced(ScriptLines::RemoteScheme.size());
    const qsizetype userEnd = credentials.indexOf(UserEnd);
    const qsizetype passwordEnd = credentials.lastIndexOf(PasswordEnd);
    if (userEnd < 0 || passwordEnd < userEnd)
        fail();
    return {credentials.first(userEnd), credentials.sliced(userEnd + 1, passwordEnd - userEnd - 1),
            credentials.sliced(passwordEnd + 1)};
}

// Only the unit list script defines handlers, and it has one body only.
HostScript ScriptParser::parseBody(const QStringList& body, bool unitList)
{
    if (unitList) {
        if (!std::equal(body.begin(), body.end(), ScriptLines::UnitListBody.begin(),
                        ScriptLines::UnitListBody.end()))
            fail();
        return {};
    }
    if (body.size() != CommandScriptLines - 1 || body.last() != ScriptLines::EndTell)
        fail();
    return parseCommand(body.first());
}

HostScript ScriptParser::parseCommand(QStringView line)
{
    struct Keyword {
        QStringView text;
        HostScript::Kind kind;
    };
    static constexpr Keyword keywords[] = {
        {ScriptLines::TurnOn, HostScript::Kind::TurnOn},
        {ScriptLines::TurnOff, HostScript::Kind::TurnOff},
        {ScriptLines::Brighten, HostScript::Kind::Brighten},
    };
    const auto keyword = std::find_if(std::begin(keywords), std::end(keywords),
                                      [&](const Keyword& k) { return line.startsWith(k.text); });
    if (keyword == std::end(keywords))
        fail();

    HostScript script;
    script.kind = keyword->kind;
    qsizetype pos = keyword->text.size();
    script.unitName = QuotedLiteral::read(line, pos);
    if (script.kind == HostScript::Kind::Brighten) {
        if (!startsAt(line, pos, ScriptLines::BrightenTo))
            fail();
        script.level = parseLevel(line.sliced(pos + ScriptLines::BrightenTo.size()));
    } else if (pos != line.size()) {
        fail();
    }
    return script;
}

qint64 ScriptParser::parseLevel(QStringView text)
{
    // Digits only, after an optional minus sign: no plus, blanks or base prefix.
    const QStringView digits = text.startsWith(Minus) ? text.sliced(1) : text;
    const bool decimal = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const qint64 level = text.toLongLong(&ok);
    if (!decimal || !ok)
        fail();
    return level;
}

void ScriptParser::fail()
{
    throw UnknownScript();
}
