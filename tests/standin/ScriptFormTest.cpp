#include "StandinTest.h"

#include <QJsonObject>
#include <vector>

namespace {

// OneLampText is how the unit list script reports OneLamp: every field comes back as a JSON
// string, so true becomes "true" and 40 becomes "40".
const QList<Unit> OneLamp{{"Lamp", "1", true, 40}};
const QString OneLampText = QStringLiteral(R"([{"name":"Lamp","ID":"1","dimmable":"true","value":"40"}])");
// Error text that every row of unknownCases must produce, passed through errorLine.
const QString NotUnderstood = QStringLiteral("Halvory does not understand this script.");

// One account as writeStore stores it; the remote rows below show a header is accepted only when
// its user, password and address all match such an account.
QJsonObject account(const QString& user, const QString& password, const QString& address)
{
    return {{QStringLiteral("user"), user}, {QStringLiteral("password"), password},
            {QStringLiteral("address"), address}};
}

QString remoteHeader(const QString& user, const QString& password, const QString& address)
{
    return HostScripts::header(false, user, password, address);
}

// Remote headers against one accepted account.

struct RemoteCase {
    const char* name;
    QJsonObject account;
    // Built apart from account, so a row can pair an account with a header for other credentials.
    QString header;
    // Decides both whether a result is expected and whether the text must be OneLampText or empty.
    bool accepted;
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes.
void PrintTo(const RemoteCase& row, std::ostream* out)
{
    *out << row.name;
}

// The accepted rows include empty credentials and credentials with quotes, backslashes, a colon
// and an at sign, which must survive the header's escaping. Each refused row differs from the
// account in one field only, down to a single letter's case as in Secret.
std::vector<RemoteCase> remoteCases()
{
    return {
        {"Matching", account("anna", "secret", "10.0.0.2"), remoteHeader("anna", "secret", "10.0.0.2"), true},
        {"EmptyCredentials", account("", "", ""), remoteHeader("", "", ""), true},
        {"EscapedQuotesAndBackslashes", account(R"(a"b)", R"(p\w"d)", R"(h"st)"),
         remoteHeader(R"(a"b)", R"(p\w"d)", R"(h"st)"), true},
        {"PasswordWithColonAndAt", account("anna", "x:y@z", "host"), remoteHeader("anna", "x:y@z", "host"), true},
        {"WrongPassword", account("anna", "secret", "10.0.0.2"), remoteHeader("anna", "Secret", "10.0.0.2"), false},
        {"WrongUser", account("anna", "secret", "10.0.0.2"), remoteHeader("ann", "secret", "10.0.0.2"), false},
        {"WrongAddress", account("anna", "secret", "10.0.0.2"), remoteHeader("anna", "secret", "10.0.0.3"), false},
    };
}

class RemoteHeaderTest : public StandinTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteHeaderTest, AcceptsOnlyListedAccounts)
{
    writeStore(OneLamp, {GetParam().account});
    const ScriptResult result = execute(HostScripts::unitListScript(GetParam().header));
    // A refused header gives no result and an empty text, so no unit data comes back.
    EXPECT_EQ(result.hasResult(), GetParam().accepted);
    EXPECT_EQ(result.text, GetParam().accepted ? OneLampText : QString());
}

// Each instance is named after its row, so row names must stay unique and consist only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Headers, RemoteHeaderTest, ::testing::ValuesIn(remoteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ScriptFormTest : public StandinTest {};

TEST_F(ScriptFormTest, RefusedRemoteNamesMachineAndUser)
{
    // No account is stored, so any remote header is refused.
    writeStore(OneLamp);
    const StandinRun result = run(HostScripts::switchScript(remoteHeader("anna", "secret", "10.0.0.2"), "Lamp", true));
    EXPECT_EQ(result.exitCode, 1);
    // The error line quotes the address and the user taken from the header.
    EXPECT_EQ(QString::fromUtf8(result.err),
              errorLine(R"(Remote access to Halvory at "10.0.0.2" was refused for user "anna".)"));
    // The refused switch must leave the lamp's value at 40.
    EXPECT_EQ(storedUnits(), OneLamp);
}

TEST_F(ScriptFormTest, AcceptedRemoteCommandIsCarriedOut)
{
    writeStore(OneLamp, {account("anna", "secret", "10.0.0.2")});
    // ASSERT, so the stored units are checked only after the command has run.
    ASSERT_TRUE(execute(HostScripts::switchScript(remoteHeader("anna", "secret", "10.0.0.2"), "Lamp", false)).hasResult());
    // Switching off sets the value to 0 and keeps the name, ID and dimmable flag.
    EXPECT_EQ(storedUnits(), (QList<Unit>{{"Lamp", "1", true, 0}}));
}

// Line ends the program never sends: LF, CR LF, none after the last line.

struct LineEndCase {
    const char* name;
    // Put in place of every HostScripts::LineEnd in the script.
    QString lineEnd;
    // False drops the final line end, so the script stops right after its last line.
    bool endsWithLineEnd;
};

void PrintTo(const LineEndCase& row, std::ostream* out)
{
    *out << row.name;
}

// Only CR is also tried without a last line end.
const LineEndCase lineEndCases[] = {
    {"CR", "\r", true},
    {"LF", "\n", true},
    {"CRLF", "\r\n", true},
    {"CRWithoutLast", "\r", false},
};

class LineEndTest : public StandinTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEndTest, UnitListScriptIsUnderstood)
{
    writeStore(OneLamp);
    QString script = HostScripts::unitListScript(localHeader()).replace(HostScripts::LineEnd, GetParam().lineEnd);
    // chop removes as many characters as the line end has, so it takes off a line end only when
    // the script ended with one.
    if (!GetParam().endsWithLineEnd)
        script.chop(GetParam().lineEnd.size());
    const ScriptResult result = execute(script);
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(result.text, OneLampText);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LineEndTest, ::testing::ValuesIn(lineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's script with one text in it replaced.
QString replaced(QString script, const QString& text, const QString& replacement)
{
    // QString::replace changes every occurrence, so text must be unique in the script when one
    // place is meant. If text is absent, the script comes back unchanged.
    return script.replace(text, replacement);
}

// The program's script with count lines from index on replaced by lines.
QString spliced(const QString& script, qsizetype index, qsizetype count, const QStringList& lines)
{
    // Element i of the split is line i. With lines a, b, c, d, spliced(script, 1, 2, {x}) keeps a,
    // inserts x and resumes at d, giving a, x, d. index plus count must not exceed the number of
    // lines, as first and sliced require.
    const QStringList all = script.split(HostScripts::LineEnd);
    return (all.first(index) + lines + all.sliced(index + count)).join(HostScripts::LineEnd);
}

// count loops of one round each, one inside the other.
QStringList nestedLoops(int count)
{
    // For count 2 this gives repeat with loop0, repeat with loop1, end repeat, end repeat. Each
    // loop has its own variable and runs once, so calls differ only in nesting depth.
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("repeat with loop%1 from 1 to 1").arg(i));
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("end repeat"));
    return lines;
}

// The unit list script with its escapedForJSON handler changed: the stand-in
// runs the handler as the script gives it, so each change shows in the text.

struct HandlerCase {
    const char* name;
    QString script;
    Unit unit;
    QString text;
};

void PrintTo(const HandlerCase& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<HandlerCase> handlerCases()
{
    const QString unitList = HostScripts::unitListScript(localHeader());
    // loopTo rewrites the escape loop's bounds; stepBefore inserts one step before the line at
    // index and removes nothing.
    const auto loopTo = [&](const QString& bounds) { return replaced(unitList, "from 0 to 31", bounds); };
    const auto stepBefore = [&](qsizetype index, const QString& step) { return spliced(unitList, index, 0, {step}); };
    // In QuoteStepFirst the quote step runs before the backslash step, so 65" TV first gains \"
    // and then that backslash is doubled, giving 65\\" in the text. EightLoopsNested adds eight
    // empty loops and changes nothing, while the nine in HandlerLoopsNestedTooDeep are refused.
    // The last two rows show that an added step also rewrites the ID, value and dimmable texts.
    return {
        {"QuoteStepFirst",
         spliced(unitList, 2, 2,
                 {R"(set theText to replacedText(theValue as text, "\"", "\\\""))",
                  R"(set theText to replacedText(theText, "\\", "\\\\"))"}),
         {R"(65" TV)", R"(a\b)", true, 1},
         R"([{"name":"65\\" TV","ID":"a\\b","dimmable":"true","value":"1"}])"},
        {"QuoteStepReadsTheValueAgain",
         replaced(unitList, R"(replacedText(theText, "\"")", R"(replacedText(theValue as text, "\"")"),
         {R"(a\b")", "1", true, 1},
         R"([{"name":"a\b\"","ID":"1","dimmable":"true","value":"1"}])"},
        {"LoopToThirty", loopTo("from 0 to 30"), {QStringLiteral("\x1e\x1f"), "1", true, 1},
         QStringLiteral("[{\"name\":\"\\u001e\x1f\",\"ID\":\"1\",\"dimmable\":\"true\",\"value\":\"1\"}]")},
        {"LoopToThirtyTwo", loopTo("from 0 to 32"), {"A B", "1", true, 1},
         R"([{"name":"A\u0020B","ID":"1","dimmable":"true","value":"1"}])"},
        {"LoopFromSixteen", loopTo("from 16 to 31"), {QStringLiteral("\x0f\x10"), "1", true, 1},
         QStringLiteral("[{\"name\":\"\x0f\\u0010\",\"ID\":\"1\",\"dimmable\":\"true\",\"value\":\"1\"}]")},
        {"LoopBoundsAsExpressions", loopTo("from (2 - 2) to (64 div 2 - 1)"),
         {QStringLiteral("\x1f\x20"), "1", true, 1},
         R"([{"name":"\u001f ","ID":"1","dimmable":"true","value":"1"}])"},
        {"LoopVariableRenamedInAnyCase",
         spliced(unitList, 4, 3,
                 {"repeat with cp from 0 to 31",
                  R"(set theText to replacedText(theText, character id CP, "\\u00" & (Cp div 16) & character (cP mod 16 + 1) of "0123456789abcdef"))",
                  "end repeat"}),
         {QStringLiteral("\x1f\x10"), "1", true, 1},
         R"([{"name":"\u001f\u0010","ID":"1","dimmable":"true","value":"1"}])"},
        {"EightLoopsNested", spliced(unitList, 7, 0, nestedLoops(8)), {"Lamp", "1", true, 1},
         R"([{"name":"Lamp","ID":"1","dimmable":"true","value":"1"}])"},
        {"UpperCaseDigits", replaced(unitList, "0123456789abcdef", "0123456789ABCDEF"),
         {QStringLiteral("\x1f\x1a"), "1", true, 1},
         R"([{"name":"\u001F\u001A","ID":"1","dimmable":"true","value":"1"}])"},
        {"StepWithCharacterIdAndJoinedLiterals",
         stepBefore(4, R"(set theText to replacedText(theText, character id 9, "<" & "tab" & ">"))"),
         {"a\tb", "1", true, 1},
         R"([{"name":"a<tab>b","ID":"1","dimmable":"true","value":"1"}])"},
        {"StepAddedAppliesToIDAndValue",
         stepBefore(7, R"(set theText to replacedText(theText, "1", "one"))"),
         {"Desk 1", "1", true, 1},
         R"([{"name":"Desk one","ID":"one","dimmable":"true","value":"one"}])"},
        {"StepAddedAppliesToBooleanText",
         stepBefore(7, R"(set theText to replacedText(theText, "false", "no"))"),
         {"Fan", "2", false, 0},
         R"([{"name":"Fan","ID":"2","dimmable":"no","value":"0"}])"},
    };
}

class HandlerAsWrittenTest : public StandinTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerAsWrittenTest, GivesWhatTheHandlerMakesOfEachValue)
{
    // The store holds only this row's unit, so the text has a single record.
    writeStore({GetParam().unit});
    const ScriptResult result = execute(GetParam().script);
    ASSERT_TRUE(result.hasResult());
    EXPECT_EQ(result.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerAsWrittenTest, ::testing::ValuesIn(handlerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Scripts that are not the host scripts.

struct UnknownCase {
    const char* name;
    QString script;
};

void PrintTo(const UnknownCase& row, std::ostream* out)
{
    *out << row.name;
}

// Each case changes a script the program sends, so that it is no longer one,
// or its handler no longer one that the stand-in can run as written.
std::vector<UnknownCase> unknownCases()
{
    const QString unitList = HostScripts::unitListScript(localHeader());
    // Text before the first header is the handlers and the rest is the tell block. The rows built
    // from these two drop the handlers or move them after the block.
    const QString handlers = unitList.first(unitList.indexOf(localHeader()));
    const QString tellBlock = unitList.sliced(handlers.size());
    const QString on = HostScripts::switchScript(localHeader(), "Lamp", true);
    const QString off = HostScripts::switchScript(localHeader(), "Lamp", false);
    const QString remoteOn = HostScripts::switchScript(remoteHeader("anna", "pw", "host"), "Lamp", true);
    // level rewrites the " to 5" part of a brightness script, so each row tries one malformed
    // level.
    const auto level = [](const QString& text) {
        return replaced(HostScripts::brightnessScript(localHeader(), "Lamp", 5), " to 5", text);
    };
    // named builds a switch command whose name the script escapes. Rows then undo or alter one
    // escape by hand, as in UnescapedQuoteInName, where \" becomes a bare quote.
    const auto named = [](const QString& name) { return HostScripts::switchScript(localHeader(), name, true); };
    return {
        {"Empty", ""},
        {"HeaderOnly", spliced(on, 1, 1, {})},
        {"HeaderInLowerCase", replaced(on, "tell Application", "tell application")},
        {"OtherApplication", replaced(on, "Halvory", "Finder")},
        {"RemoteWithoutScheme", replaced(remoteOn, "eppc://", "")},
        {"RemoteWithoutAt", replaced(remoteOn, "@host", "")},
        {"RemoteWithoutColon", replaced(remoteOn, ":pw", "")},
        {"RemoteUnescapedQuote",
         replaced(HostScripts::switchScript(remoteHeader(R"(a"b)", "pw", "host"), "Lamp", true), R"(\")", R"(")")},
        {"UnitListLineChanged", replaced(unitList, "last item", "first item")},
        {"UnitListWithoutEndTell", spliced(unitList, unitList.count(HostScripts::LineEnd) - 1, 1, {})},
        {"UnitListWithoutHandlers", tellBlock},
        {"UnitListHandlersAfterTheTellBlock", tellBlock + handlers},
        {"UnitListHandlerChanged", replaced(unitList, "text items of theText", "words of theText")},
        {"HandlerUnknownStatement", spliced(unitList, 7, 0, {"display dialog theText"})},
        {"HandlerStepSetsAnotherName",
         spliced(unitList, 3, 1, {R"(set otherText to replacedText(theText, "\"", "\\\""))"})},
        {"HandlerReadsTheTextBeforeAStep", replaced(unitList, "theValue as text", "theText")},
        {"HandlerRepeatWithoutEnd", spliced(unitList, 6, 1, {})},
        {"HandlerEndRepeatWithoutRepeat", spliced(unitList, 7, 0, {"end repeat"})},
        {"HandlerLoopBeyondLimit", replaced(unitList, "from 0 to 31", "from 1000 to 9000")},
        {"HandlerEmptyLoopBeyondLimit", spliced(unitList, 7, 0, {"repeat with i from 1 to 500000000", "end repeat"})},
        {"HandlerLoopRunsNoTime", replaced(unitList, "from 0 to 31", "from 31 to 0")},
        {"HandlerLoopsNestedTooDeep", spliced(unitList, 7, 0, nestedLoops(9))},
        {"HandlerLoopVariableNamedTheText", replaced(unitList, "codePoint", "theText")},
        {"HandlerUnknownOperator", replaced(unitList, "codePoint div 16", "codePoint / 16")},
        {"HandlerDivisionByZero", replaced(unitList, "codePoint div 16", "codePoint div 0")},
        {"HandlerIntegerBeyondHostRange", replaced(unitList, "codePoint div 16", "(codePoint + 536870911) div 16")},
        {"HandlerIntegerLeftOfJoin",
         replaced(unitList, R"("\\u00" & (codePoint div 16))", R"((codePoint div 16) & "\\u00")")},
        {"HandlerCodePointBeyondUnicode", replaced(unitList, "character id codePoint", "character id (codePoint + 1114112)")},
        {"HandlerCharacterBeyondText", replaced(unitList, "codePoint mod 16 + 1", "codePoint mod 16 + 2")},
        {"HandlerEmptyOldText", replaced(unitList, R"(replacedText(theText, "\"",)", R"(replacedText(theText, "",)")},
        {"HandlerUnknownEscapeInLiteral", replaced(unitList, R"("\\u00")", R"("\u00")")},
        {"HandlerNestedTooDeep",
         replaced(unitList, "(codePoint div 16)", QString(100, '(') + "codePoint div 16" + QString(100, ')'))},
        {"UnitListRecordWithoutEscape",
         replaced(unitList, "my escapedForJSON(hvName of singleUnit)", "hvName of singleUnit")},
        {"HandlersBeforeACommand", handlers + on},
        {"UnitListTrailingBlank", replaced(unitList, "return retString", "return retString ")},
        {"ExtraLineAfterEndTell", spliced(on, 3, 0, {"end tell"})},
        {"BlankLineInside", spliced(on, 1, 0, {""})},
        {"TwoCommands", spliced(on, 2, 0, {off.split(HostScripts::LineEnd).at(1)})},
        {"UnknownCommand", replaced(on, "turnon", "toggle")},
        {"UnquotedName", replaced(on, R"("Lamp")", "Lamp")},
        {"TextAfterName", replaced(on, R"("Lamp")", R"("Lamp" now)")},
        {"UnescapedQuoteInName", replaced(named(R"(La"mp)"), R"(\")", R"(")")},
        {"UnknownEscape", replaced(named(R"(La\mp)"), R"(\\)", R"(\)")},
        {"EscapeOfAnotherControlCharacter", replaced(named("La\tmp"), R"(\t)", R"(\b)")},
        {"RawLineFeedInName", replaced(named("La\nmp"), R"(\n)", "\n")},
        {"UnclosedName", replaced(off, R"("Lamp")", R"("Lamp)")},
        {"BrightenWithoutLevel", level("")},
        {"BrightenEmptyLevel", level(" to ")},
        {"BrightenFraction", level(" to 5.5")},
        {"BrightenPlusSign", level(" to +5")},
        {"BrightenLoneMinus", level(" to -")},
        {"BrightenBeyond64Bits", level(" to 9223372036854775808")},
        {"BrightenDoubleBlank", level("  to 5")},
    };
}

class UnknownScriptTest : public StandinTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownScriptTest, FailsAndLeavesStore)
{
    writeStore(OneLamp);
    const StandinRun result = run(GetParam().script);
    EXPECT_EQ(result.exitCode, 1);
    // Nothing at all on standard output, not even a line feed.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(QString::fromUtf8(result.err), errorLine(NotUnderstood));
    // The lamp keeps its stored value, so nothing in a refused script reached the store.
    EXPECT_EQ(storedUnits(), OneLamp);
}

INSTANTIATE_TEST_SUITE_P(Scripts, UnknownScriptTest, ::testing::ValuesIn(unknownCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
