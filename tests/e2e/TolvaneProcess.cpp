/*
 * Runs the real tolvane executable for end-to-end tests in a temporary home with Qt's offscreen
 * platform, and waits for it to start, end or answer on its HTTP port, each wait bounded by
 * StartLimit. The constructor builds m_environment once. seeReadOnly, inPidNamespace and runAs
 * each record a choice and rebuild m_process's program and arguments through command(), so they
 * take effect only for starts made after them. drawOutLockMoments changes only m_process's own
 * environment. Copies made by setUpCopy or runAnother therefore share the wrapping but get
 * m_environment, with no delays.
 */
#include "TolvaneProcess.h"

#include "Bridge.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {
const QString LockNameVariable = QStringLiteral("TOLVANE_TEST_LOCK_NAME");
const QString UnlinkDelayVariable = QStringLiteral("TOLVANE_TEST_DELAY_UNLINK_MS");
const QString FlockDelayVariable = QStringLiteral("TOLVANE_TEST_DELAY_FLOCK_MS");
// A sanitized program refuses to run when a library is loaded before its
// runtime, unless told not to check.
const QString AsanOptionsVariable = QStringLiteral("ASAN_OPTIONS");
const QString AnyLinkOrder = QStringLiteral("verify_asan_link_order=0");
} // namespace

TolvaneProcess::TolvaneProcess() : m_environment(QProcessEnvironment::systemEnvironment())
{
    // Pointing HOME at the temporary folder and dropping the XDG variables makes the settings, log
    // and unit store paths below resolve under that folder.
    m_environment.insert("HOME", m_home.path());
    m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        m_environment.remove(name);
    m_process.setProcessEnvironment(m_environment);
    m_process.setProgram(TestEnvironment::binDir() + "/tolvane");
    // Merging the two channels lets output() and runAnother return stdout and stderr as one
    // interleaved stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

TolvaneProcess::~TolvaneProcess()
{
    // A program still running when the test ends is killed and reaped here, so no process outlives
    // its test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(int(StartLimit.count()));
    }
}

QString TolvaneProcess::settingsFile() const
{
    return home() + "/.config/Halvory/Tolvane.json";
}

QString TolvaneProcess::logFile() const
{
    return home() + "/.local/share/logs/Halvory Tolvane/Halvory Tolvane.log";
}

QString TolvaneProcess::unitStoreFile() const
{
    return home() + "/.local/share/Halvory/units.json";
}

void TolvaneProcess::writeUnits(const QJsonArray& units)
{
    // Writes the {"lists":{"Tolvane":[...]}} shape that units() reads back.
    TestEnvironment::writeFile(unitStoreFile(),
                               QJsonDocument(QJsonObject{{"lists", QJsonObject{{"Tolvane", units}}}}).toJson());
}

QJsonArray TolvaneProcess::units() const
{
    // A missing or unparsable file gives a null document, whose lookups give an empty array.
    return QJsonDocument::fromJson(TestEnvironment::fileBytes(unitStoreFile()))["lists"]["Tolvane"].toArray();
}

bool TolvaneProcess::launch()
{
    m_process.start();
    // True once the process has started, whether or not it listens yet; start() waits further.
    return m_process.waitForStarted(int(StartLimit.count()));
}

void TolvaneProcess::setUpCopy(QProcess& copy) const
{
    copy.setProcessEnvironment(m_environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // Taking the program and arguments from m_process gives the copy the same setpriv and unshare
    // wrapping.
    copy.setProgram(m_process.program());
    copy.setArguments(m_process.arguments());
}

// Each way wraps the command of the ways inside it: the user changes last,
// as root still mounts; unshare, sh and setpriv exec what follows, so that
// outside a pid namespace the process is tolvane itself.
QStringList TolvaneProcess::command() const
{
    // Example: runAs(1000) then seeReadOnly("/x") gives unshare --mount sh -c <script> sh /x
    // setpriv --reuid=1000 --regid=1000 --clear-groups <binDir>/tolvane, with the pid namespace
    // layer between them if asked for.
    QStringList command = {TestEnvironment::binDir() + "/tolvane"};
    if (m_userId) {
        const QString id = QString::number(*m_userId);
        command = QStringList{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"} + command;
    }
    // The shell is the namespace's first process and waits for tolvane, the
    // second; when unshare ends, the shell is killed and the namespace with it.
    if (m_inPidNamespace)
        command = QStringList{"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c",
                              R"("$@" & wait "$!")", "sh"}
                  + command;
    // The script takes the folder as $1, bind-mounts it onto itself, remounts that read-only,
    // shifts it off and execs the rest of the command.
    if (!m_readOnlyFolder.isEmpty())
        command = QStringList{"unshare", "--mount", "sh", "-c",
                              R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@")",
                              "sh", m_readOnlyFolder}
                  + command;
    return command;
}

void TolvaneProcess::useCommand()
{
    const QStringList command = this->command();
    // Replaces any earlier program and arguments, since command() always rebuilds every layer from
    // scratch.
    m_process.setProgram(command.first());
    m_process.setArguments(command.mid(1));
}

void TolvaneProcess::seeReadOnly(const QString& folder)
{
    m_readOnlyFolder = folder;
    useCommand();
}

void TolvaneProcess::inPidNamespace()
{
    m_inPidNamespace = true;
    useCommand();
}

void TolvaneProcess::runAs(uint id)
{
    ::lchown(QFile::encodeName(home()).constData(), id, id);
    QDirIterator entries(home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ::lchown(QFile::encodeName(entries.next()).constData(), id, id);
    m_userId = id;
    useCommand();
}

void TolvaneProcess::drawOutLockMoments(const QString& lockName, std::chrono::milliseconds beforeRemoving,
                                        std::chrono::milliseconds beforeLocking)
{
    QProcessEnvironment environment = m_environment;
    // The preloaded library gets the lock name and both delays as whole milliseconds;
    // m_environment stays untouched.
    environment.insert("LD_PRELOAD", QStringLiteral(TOLVANE_LOCK_DELAYS));
    environment.insert(LockNameVariable, lockName);
    environment.insert(UnlinkDelayVariable, QString::number(beforeRemoving.count()));
    environment.insert(FlockDelayVariable, QString::number(beforeLocking.count()));
    const QString asanOptions = environment.value(AsanOptionsVariable);
    // Keeps any existing options, e.g. "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    environment.insert(AsanOptionsVariable, asanOptions.isEmpty() ? AnyLinkOrder : asanOptions + ':' + AnyLinkOrder);
    m_process.setProcessEnvironment(environment);
}

int TolvaneProcess::runAnother(QByteArray* output)
{
    QProcess another;
    setUpCopy(another);
    another.start();
    // Output is read after the wait, whether or not the copy ended; a timeout or a crash both give
    // -1.
    const bool ended = another.waitForFinished(int(StartLimit.count()));
    *output = another.readAll();
    if (!ended) {
        another.kill();
        another.waitForFinished(int(StartLimit.count()));
        return -1;
    }
    return another.exitStatus() == QProcess::NormalExit ? another.exitCode() : -1;
}

bool TolvaneProcess::waitForExit()
{
    // False both when StartLimit passes and when the process crashed.
    return m_process.waitForFinished(int(StartLimit.count())) && m_process.exitStatus() == QProcess::NormalExit;
}

void TolvaneProcess::killHard()
{
    m_process.kill();
    m_process.waitForFinished(int(StartLimit.count()));
}

bool TolvaneProcess::start()
{
    if (!launch())
        return false;
    QElapsedTimer timer;
    timer.start();
    // Each round tries for up to 200 ms and then sleeps 50 ms; a program that exits early ends the
    // loop at once with false.
    while (timer.elapsed() < StartLimit.count() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, Bridge::HTTPPort);
        if (probe.waitForConnected(200)) {
            // abort drops the probe connection at once without an orderly close.
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool TolvaneProcess::stop()
{
    // One that has ended has no number, and kill(0) would end the test's
    // whole process group.
    if (m_process.processId() == 0)
        return false;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    // A program that lets SIGTERM's default action kill it counts as a crash exit, so this is
    // false.
    return m_process.waitForFinished(int(StartLimit.count())) && m_process.exitStatus() == QProcess::NormalExit;
}
