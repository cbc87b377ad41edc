#include "AbandonedLock.h"

#include "AsidePath.h"
#include "LockOwner.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
using std::chrono::milliseconds;

// QLockFile's own removers serialise on this file beside the lock, so a
// lock is never judged by one and removed by another.
const QString RemovalLockSuffix = QStringLiteral(".rmlock");
// Another remover holds the removal lock for a check and an unlink, and at
// most Grace longer while a copy lets go of its lock: a waiter outlasts one
// such hold. One left empty by a crash counts as stale after Grace; one held
// longer stays locked natively, which keeps QLockFile from removing it.
constexpr milliseconds RemovalLockWait = 2 * AbandonedLock::Grace;
constexpr milliseconds PollInterval{10};

// What is left of `wait` by the deadline.
milliseconds within(milliseconds wait, const QDeadlineTimer& deadline)
{
    return std::min(wait, std::chrono::ceil<milliseconds>(deadline.remainingTimeAsDuration()));
}

// Opens the file at the path to judge it: read-only, as the user need not
// own it; without blocking, as a FIFO put there must not hold the open; and
// not through a link. False, with errno set, when it cannot.
bool openToJudge(const QString& fileName, QFile& file)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

// A time in the future (a clock set back) counts as age, as QLockFile
// counts it.
milliseconds ageOf(const struct stat& info)
{
    using std::chrono::system_clock;
    const system_clock::time_point modified(std::chrono::duration_cast<system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    const milliseconds age = std::chrono::duration_cast<milliseconds>(system_clock::now() - modified);
    return age < milliseconds::zero() ? -age : age;
}

// How long the file at the path has named no owner; none when it is
// missing, no regular file, or names one.
std::optional<milliseconds> ownerlessAge(const QString& lockFileName)
{
    QFile file;
    struct stat info = {};
    if (!openToJudge(lockFileName, file) || ::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode)
        || LockOwner::read(file.handle()))
        return std::nullopt;
    return ageOf(info);
}

// A maker writes its owner within moments of making the file.
void waitWhileInTheMaking(const QString& lockFileName, const QDeadlineTimer& deadline)
{
    for (std::optional<milliseconds> age = ownerlessAge(lockFileName);
         age && *age < AbandonedLock::Grace && !deadline.hasExpired(); age = ownerlessAge(lockFileName))
        std::this_thread::sleep_for(std::min(PollInterval, AbandonedLock::Grace - *age));
}

bool isStillAt(const QString& fileName, const struct stat& opened)
{
    struct stat now = {};
    return ::lstat(QFile::encodeName(fileName).constData(), &now) == 0 && now.st_dev == opened.st_dev
        && now.st_ino == opened.st_ino;
}

bool isGone(const QString& fileName)
{
    struct stat now = {};
    return ::lstat(QFile::encodeName(fileName).constData(), &now) != 0 && errno == ENOENT;
}

bool unlink(const QString& fileName)
{
    return ::unlink(QFile::encodeName(fileName).constData()) == 0;
}

// The file `opened` names another live copy of this program and nobody
// holds it natively: that copy may be letting go of it, and removes it in a
// moment. It is left to that copy for up to Grace, while that copy lives,
// and removed only then; a wait that the deadline cuts short leaves it.
bool removeOnceLetGo(const QString& lockFileName, const struct stat& opened, const LockOwner& owner,
                     const QDeadlineTimer& deadline)
{
    const QDeadlineTimer lettingGo(AbandonedLock::Grace);
    while (isStillAt(lockFileName, opened) && owner.isAnotherLiveCopy() && !lettingGo.hasExpired()
           && !deadline.hasExpired())
        std::this_thread::sleep_for(PollInterval);
    if (!isStillAt(lockFileName, opened))
        return isGone(lockFileName);
    return (lettingGo.hasExpired() || !owner.isAnotherLiveCopy()) && unlink(lockFileName);
}

// Under the removal lock, where no other remover removes the file. Judges
// the very file it opened: what it names and how old it is first, its
// native lock only then.
bool removeUnheld(const QString& lockFileName, const QDeadlineTimer& deadline)
{
    QFile file;
    if (!openToJudge(lockFileName, file))
        return errno != ENOENT && AsidePath::moveAside(lockFileName);
    struct stat opened = {};
    if (::fstat(file.handle(), &opened) != 0)
        return false;
    // What became no regular file since the first look, such as a FIFO.
    if (!S_ISREG(opened.st_mode))
        return AsidePath::moveAside(lockFileName);
    const std::optional<LockOwner> owner = LockOwner::read(file.handle());
    // Made since the first look, by a copy that has yet to lock it.
    if (!owner && ageOf(opened) < AbandonedLock::Grace)
        return false;
    switch (AbandonedLock::lockNatively(file.handle())) {
    case AbandonedLock::NativeHolder::Nobody:
        if (owner && owner->isAnotherLiveCopy())
            return removeOnceLetGo(lockFileName, opened, *owner, deadline);
        return unlink(lockFileName);
    case AbandonedLock::NativeHolder::Somebody:
        return false;
    case AbandonedLock::NativeHolder::Unknown:
        // One that names an owner is QLockFile's to judge.
        return !owner && unlink(lockFileName);
    }
    return false;
}
} // namespace

bool AbandonedLock::remove(const QString& lockFileName, QDeadlineTimer deadline)
{
    if (isNoFileAt(lockFileName))
        return AsidePath::moveAside(lockFileName);
    if (!QFileInfo::exists(lockFileName))
        return false;
    waitWhileInTheMaking(lockFileName, deadline);
    QLockFile removal(lockFileName + RemovalLockSuffix);
    removal.setStaleLockTime(Grace);
    return removal.tryLock(within(RemovalLockWait, deadline)) && removeUnheld(lockFileName, deadline);
}

AbandonedLock::NativeHolder AbandonedLock::lockNatively(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return NativeHolder::Nobody;
    return errno == EWOULDBLOCK ? NativeHolder::Somebody : NativeHolder::Unknown;
}

bool AbandonedLock::isNoFileAt(const QString& fileName)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}
