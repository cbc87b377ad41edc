#include "HostScripts.h"
#include "TestApp.h"

#include <gtest/gtest.h>

namespace {

const QString Local = QStringLiteral(R"(tell Application "Halvory")");

QString lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QChar(13);
    return text;
}

TEST(HostScripts, HeaderForLocalAndRemoteHosts)
{
    struct Row {
        const char* name;
        bool local;
        QString user, password, address, expected;
    };
    const Row rows[] = {
        {"local ignores the host settings", true, "u", "p", "10.0.0.2", Local},
        {"remote", false, "joe", "secret", "10.0.0.2",
         R"(tell Application "Halvory" of machine "eppc://joe:secret@10.0.0.2")"},
        {"remote with nothing set", false, "", "", "",
         R"(tell Application "Halvory" of machine "eppc://:@")"},
        {"quote and backslash are escaped", false, R"(a"b)", R"(p\w)", "h",
         R"(tell Application "Halvory" of machine "eppc://a\"b:p\\w@h")"},
        {"line breaks are escaped", false, "u", "p\nw", "h\r",
         R"(tell Application "Halvory" of machine "eppc://u:p\nw@h\r")"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HostScripts::header(row.local, row.user, row.password, row.address), row.expected)
            << row.name;
}

TEST(HostScripts, UnitListScriptIsItsHandlersAndTheFixedTwentyThreeLines)
{
    const QStringList record = {
        R"(set retString to retString & "\"name\":\"" & my escapedForJSON(hvName of singleUnit) & "\",")",
        R"(set retString to retString & "\"ID\":\"" & my escapedForJSON(hvID of singleUnit) & "\",")",
        R"(set retString to retString & "\"dimmable\":\"" & my escapedForJSON(hvDimmable of singleUnit) & "\",")",
        R"(set retString to retString & "\"value\":\"" & my escapedForJSON(hvValue of singleUnit) & "\"")",
    };
    const QString expected = lines(QStringList{
        Local,
        R"(set tempUnits to all of list "Tolvane" with extract)",
        R"(set retString to "[")",
        R"(set lastName to hvName of last item of tempUnits)",
        R"(repeat with singleUnit in tempUnits)",
        R"(if lastName is not equal to hvName of singleUnit then)",
        R"(set retString to retString & "{")",
    } + record + QStringList{
        R"(set retString to retString & "},")",
        "end if",
        "end repeat",
        R"(set retString to retString & "{")",
    } + record + QStringList{
        R"(set retString to retString & "}")",
        R"(set retString to retString & "]")",
        "return retString",
        "end tell",
    });
    const QString script = HostScripts::unitListScript(Local);
    // The records call handlers that the script defines at its top level,
    // before the tell block; the stand-in runs them as written, and its tests
    // check what they make of each value.
    const qsizetype tell = script.indexOf(Local);
    const QString handlers = script.first(tell);
    EXPECT_TRUE(handlers.startsWith("on escapedForJSON(theValue)\r")) << handlers.toStdString();
    EXPECT_TRUE(handlers.endsWith("end replacedText\r")) << handlers.toStdString();
    EXPECT_EQ(handlers.count(QChar(13)), 16);
    EXPECT_EQ(script.sliced(tell), expected);
    EXPECT_FALSE(script.contains(QChar(10)));
}

TEST(HostScripts, CommandScripts)
{
    struct Row {
        const char* name;
        QString script, commandLine;
    };
    const Row rows[] = {
        {"on", HostScripts::switchScript(Local, "Lamp", true), R"(turnon "Lamp")"},
        {"off", HostScripts::switchScript(Local, "Lamp", false), R"(turnoff "Lamp")"},
        {"level 0", HostScripts::brightnessScript(Local, "Lamp", 0), R"(brighten "Lamp" to 0)"},
        {"level not clamped", HostScripts::brightnessScript(Local, "Lamp", 117),
         R"(brighten "Lamp" to 117)"},
        {"negative level", HostScripts::brightnessScript(Local, "Lamp", -5), R"(brighten "Lamp" to -5)"},
        {"name with quote and backslash", HostScripts::switchScript(Local, R"(Big "A"\B)", true),
         R"(turnon "Big \"A\"\\B")"},
        {"line breaks and tab in the name stay on the line",
         HostScripts::brightnessScript(Local, "a\rb\nc\r\nd\te", 5), R"(brighten "a\rb\nc\r\nd\te" to 5)"},
        {"other control characters go in as they are", HostScripts::switchScript(Local, "a\x01" "b\x1f", false),
         "turnoff \"a\x01" "b\x1f\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.script, lines({Local, row.commandLine, "end tell"})) << row.name;
}

TEST(HostScripts, AppSendsScriptsWithTheCurrentHeader)
{
    TestApp t;
    t.app.RunningLocal = false;
    t.app.UserName = "joe";
    t.app.PW = "pw";
    t.app.IPAddress = "10.1.1.1";
    t.app.CommandUnit("Lamp", false);
    t.app.CommandUnitBRI("Lamp", 42);
    const QString remote = R"(tell Application "Halvory" of machine "eppc://joe:pw@10.1.1.1")";
    EXPECT_EQ(t.host->commands(),
              QStringList({lines({remote, R"(turnoff "Lamp")", "end tell"}),
                           lines({remote, R"(brighten "Lamp" to 42)", "end tell"})}));
}

TEST(HostScripts, UnitListWithoutResultIsAnEmptyObject)
{
    TestApp noResult;
    EXPECT_EQ(noResult.app.GetUnitsInList(), "{}");
    TestApp units(QStringLiteral(R"([{"name":"A","ID":"1","dimmable":"true","value":"5"}])"));
    EXPECT_EQ(units.app.GetUnitsInList(), R"([{"name":"A","ID":"1","dimmable":"true","value":"5"}])");
    EXPECT_EQ(units.host->scripts(), QStringList{HostScripts::unitListScript(Local)});
}

} // namespace
