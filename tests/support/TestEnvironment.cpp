/*
 * Sets up each test binary's surroundings and reads facts about the machine and its processes.
 * isolateHome swaps HOME for a temporary folder that is kept until exit, and home() reads that
 * folder back through the shared homeDir pointer. The other helpers stand alone: paths fixed at
 * build time, the bytes of a lock's owner record, a reaped process number, a process's /proc state
 * letter, and whole-file reads and writes.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// Null until isolateHome runs; home() then falls back to the real home folder.
QTemporaryDir* homeDir = nullptr;
}

void TestEnvironment::isolateHome()
{
    homeDir = new QTemporaryDir(QDir::tempPath() + "/tolvane-test-home-XXXXXX");
    qputenv("HOME", homeDir->path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    // Qt wants a private runtime folder; one inside the test home will do.
    const QString runtime = homeDir->path() + "/runtime";
    QDir().mkpath(runtime);
    // Owner-only access (0700), the mode a private runtime folder needs.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // The folder lasts until the process exits, and deleting the QTemporaryDir removes it.
    std::atexit([] { delete homeDir; });
}

QString TestEnvironment::home()
{
    return homeDir ? homeDir->path() : QDir::homePath();
}

bool TestEnvironment::inNetworkNamespace()
{
    return qgetenv("TOLVANE_TEST_NETNS") == "1";
}

QString TestEnvironment::binDir()
{
    return QStringLiteral(TOLVANE_BIN_DIR);
}

QByteArray TestEnvironment::lockOwnerDetails(qint64 pid, const QString& programName, const QString& host,
                                             const QByteArray& machineId)
{
    if (pid == 0)
        pid = QCoreApplication::applicationPid();
    const QString name =
        programName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : programName;
    const QString hostName = host.isEmpty() ? QSysInfo::machineHostName() : host;
    const QByteArray details = QByteArray::number(pid) + '\n' + name.toUtf8() + '\n' + hostName.toUtf8() + '\n';
    // For pid 42, name "t" and host "h" this gives "42\nt\nh\n".
    return machineId.isEmpty() ? details : details + machineId + '\n';
}

qint64 TestEnvironment::endedProcessId()
{
    QProcess process;
    process.start("/bin/true", {});
    if (!process.waitForStarted())
        return 0;
    // QProcess forgets the number once the process has ended.
    const qint64 pid = process.processId();
    return process.waitForFinished() ? pid : 0;
}

QString TestEnvironment::sourceDir()
{
    return QStringLiteral(TOLVANE_SOURCE_DIR);
}

std::optional<char> TestEnvironment::processState(qint64 pid)
{
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // For "7 (a) b) S 1" the last ')' is at index 7, so the letter is at 9 ('S'). An empty file or
    // one with no ')' gives an index below 2.
    const qsizetype at = stat.lastIndexOf(')') + 2;
    if (at < 2 || at >= stat.size())
        return std::nullopt;
    return stat[at];
}

QByteArray TestEnvironment::fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestEnvironment::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write or a failed flush also counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}
