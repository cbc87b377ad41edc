#include "HandlerReader.h"

#include "ScriptLines.h"
#include "UnknownScript.h"

#include <algorithm>

namespace {

// The script's handler makes 32 rounds and 34 steps; this leaves room for
// any handler of its kind and bounds what a script can make the host do.
constexpr int MaxRuns = 4096;
// Loops nest no deeper, so that a script cannot overflow the call stack.
constexpr int MaxLoopNesting = 8;

constexpr QStringView Set = u"set";
constexpr QStringView TheText = u"theText";
constexpr QStringView To = u"to";
constexpr QStringView ReplacedText = u"replacedText";
constexpr QStringView TheValue = u"theValue";
constexpr QStringView As = u"as";
constexpr QStringView Text = u"text";
constexpr QStringView Repeat = u"repeat";
constexpr QStringView With = u"with";
constexpr QStringView From = u"from";
constexpr QStringView End = u"end";

constexpr QChar Open = u'(';
constexpr QChar Comma = u',';
constexpr QChar Close = u')';

// Names a loop variable may not have, case ignored: the words and names of
// the handlers, and the scripting language's constants.
constexpr QStringView ReservedNames[] = {
    u"on", u"escapedForJSON", u"theValue", u"set", u"savedDelimiters", u"to", u"AppleScript",
    u"theText", u"replacedText", u"as", u"text", u"repeat", u"with", u"from", u"character",
    u"id", u"of", u"div", u"mod", u"end", u"return", u"my", u"oldText", u"newText", u"theItems",
    u"it", u"me", u"result", u"quote", u"space", u"tab", u"linefeed", u"pi", u"true", u"false",
};

bool isReserved(QStringView name)
{
    return std::any_of(std::begin(ReservedNames), std::end(ReservedNames),
                       [name](QStringView reserved) { return name.compare(reserved, Qt::CaseInsensitive) == 0; });
}

} // namespace

JSONTextHandler HandlerReader::read(const QStringList& lines, qsizetype& count)
{
    HandlerReader reader(lines);
    reader.expectLine(ScriptLines::EscapeHandlerStart);
    reader.expectLine(ScriptLines::SaveDelimiters);
    reader.runStatements(false);
    reader.expectLine(ScriptLines::RestoreDelimiters);
    // theText is set once a step has run.
    if (reader.m_replacements.isEmpty())
        throw UnknownScript();
    reader.expectLine(ScriptLines::ReturnText);
    reader.expectLine(ScriptLines::EscapeHandlerEnd);
    for (const QStringView line : ScriptLines::ReplacedTextHandler)
        reader.expectLine(line);
    count = reader.m_next;
    return JSONTextHandler(reader.m_replacements);
}

HandlerReader::HandlerReader(const QStringList& lines)
    : m_lines(lines)
{
}

void HandlerReader::expectLine(QStringView line)
{
    if (currentLine() != line)
        throw UnknownScript();
    ++m_next;
}

void HandlerReader::runStatements(bool inLoop)
{
    while (inLoop || currentLine() != ScriptLines::RestoreDelimiters) {
        ExpressionReader reader(currentLine(), m_variables);
        if (reader.acceptWord(Repeat)) {
            runLoop(reader);
            continue;
        }
        if (inLoop && reader.acceptWord(End)) {
            reader.expectWord(Repeat);
            reader.expectEnd();
            ++m_next;
            return;
        }
        runStep(reader);
        ++m_next;
    }
}

void HandlerReader::runLoop(ExpressionReader& reader)
{
    reader.expectWord(With);
    const QString variable = loopVariable(reader);
    reader.expectWord(From);
    const qint64 first = reader.integer();
    reader.expectWord(To);
    const qint64 last = reader.integer();
    reader.expectEnd();
    // Each loop in force holds one variable.
    if (last < first || m_variables.size() == MaxLoopNesting)
        throw UnknownScript();

    const qsizetype body = ++m_next;
    const QString key = variable.toCaseFolded();
    for (qint64 value = first; value <= last; ++value) {
        countRun();
        m_variables.insert(key, value);
        m_next = body;
        runStatements(true);
    }
    m_variables.remove(key);
}

void HandlerReader::runStep(ExpressionReader& reader)
{
    reader.expectWord(Set);
    reader.expectWord(TheText);
    reader.expectWord(To);
    reader.expectWord(ReplacedText);
    reader.expectSymbol(Open);
    JSONTextHandler::Replacement replacement;
    replacement.fromValue = readSource(reader);
    reader.expectSymbol(Comma);
    replacement.oldText = reader.text();
    reader.expectSymbol(Comma);
    replacement.newText = reader.text();
    reader.expectSymbol(Close);
    reader.expectEnd();
    if (replacement.oldText.isEmpty())
        throw UnknownScript();
    countRun();
    m_replacements.append(replacement);
}

// True for the value, false for the text the steps before have left.
bool HandlerReader::readSource(ExpressionReader& reader) const
{
    if (reader.acceptWord(TheValue)) {
        reader.expectWord(As);
        reader.expectWord(Text);
        return true;
    }
    reader.expectWord(TheText);
    if (m_replacements.isEmpty())
        throw UnknownScript();
    return false;
}

QString HandlerReader::loopVariable(ExpressionReader& reader) const
{
    const QString name = reader.name();
    if (isReserved(name) || m_variables.contains(name.toCaseFolded()))
        throw UnknownScript();
    return name;
}

void HandlerReader::countRun()
{
    if (++m_runs > MaxRuns)
        throw UnknownScript();
}

QStringView HandlerReader::currentLine() const
{
    if (m_next >= m_lines.size())
        throw UnknownScript();
    return m_lines[m_next];
}
