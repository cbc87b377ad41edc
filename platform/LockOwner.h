#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The owner that a QLockFile's file names, in the lines QLockFile writes
// into it:
//   <process number>\n<program name>\n<host name>\n<machine id>\n<boot id>\n
// Locks from before Qt 5.10 end after the host name, from before Qt 5.12
// after the machine id.
class LockOwner {
public:
    // Read through the open file, so that what is judged is the very file
    // at hand; none when it names no owner (yet): empty, garbled, or with no
    // process number on its first line.
    static std::optional<LockOwner> read(int fd);

    // Whether it is a live copy of this program on this machine other than
    // this process, judged as QLockFile judges a live owner: the same
    // machine (or host) and boot, a live process of that number that runs a
    // program of the name the lock gives, and that name this program's.
    bool isAnotherLiveCopy() const;

private:
    qint64 m_pid = 0;
    QString m_programName;
    QString m_hostName;
    QByteArray m_machineId;
    QByteArray m_bootId;
};
