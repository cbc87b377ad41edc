#include "LockOwner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace {
// An owner's lines take a few hundred bytes at most; no more than this is
// read of any file.
constexpr qsizetype MaxLockFileSize = 4096;
// /proc/<pid>/exe of a program whose file was replaced (an upgrade) or
// removed while it ran.
const QByteArray DeletedSuffix = " (deleted)";

enum Line { PidLine, ProgramNameLine, HostNameLine, MachineIdLine, BootIdLine };

// The name of the program a process runs, as QLockFile names it; empty when
// the process has ended or is not this user's to look at.
QString programNameOf(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink(link.constData(), path.data(), path.size());
    if (size <= 0)
        return QString();
    path.truncate(size);
    if (path.endsWith(DeletedSuffix))
        path.chop(DeletedSuffix.size());
    return QFileInfo(QFile::decodeName(path)).fileName();
}

bool isAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

std::optional<LockOwner> LockOwner::read(int fd)
{
    QByteArray contents(MaxLockFileSize, Qt::Uninitialized);
    const ssize_t size = ::pread(fd, contents.data(), contents.size(), 0);
    if (size <= 0)
        return std::nullopt;
    contents.truncate(size);
    const QList<QByteArray> lines = contents.split('\n');
    auto line = [&lines](Line which) { return which < lines.size() ? lines.at(which) : QByteArray(); };
    LockOwner owner;
    bool isNumber = false;
    owner.m_pid = line(PidLine).toLongLong(&isNumber);
    if (!isNumber || owner.m_pid <= 0)
        return std::nullopt;
    owner.m_programName = QString::fromUtf8(line(ProgramNameLine));
    owner.m_hostName = QString::fromUtf8(line(HostNameLine));
    owner.m_machineId = line(MachineIdLine);
    owner.m_bootId = line(BootIdLine);
    return owner;
}

bool LockOwner::isAnotherLiveCopy() const
{
    const QByteArray machineId = QSysInfo::machineUniqueId();
    const bool sameMachine = !m_machineId.isEmpty() && !machineId.isEmpty()
        ? m_machineId == machineId
        : m_hostName.isEmpty() || m_hostName == QSysInfo::machineHostName();
    const bool sameBoot = m_bootId.isEmpty() || m_bootId == QSysInfo::bootUniqueId();
    const qint64 self = QCoreApplication::applicationPid();
    const QString programName = programNameOf(self);
    return sameMachine && sameBoot && m_pid != self && isAlive(m_pid) && !programName.isEmpty()
        && m_programName == programName && programNameOf(m_pid) == programName;
}
