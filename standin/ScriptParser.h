#pragma once

#include "HostScript.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Reads a script text into a HostScript, or throws UnknownScript when it is
// not one of the scripts this host understands, or its handler not one that
// it can run (HandlerReader). Lines may end with CR, LF or CR LF; the last
// line end may be missing.
class ScriptParser {
public:
    static HostScript parse(const QString& text);

private:
    static QStringList splitLines(const QString& text);
    static std::optional<RemoteAccount> parseHeader(QStringView line);
    static RemoteAccount parseMachine(const QString& url);
    static HostScript parseBody(const QStringList& body, bool unitList);
    static HostScript parseCommand(QStringView line);
    static qint64 parseLevel(QStringView text);

    [[noreturn]] static void fail();
};
