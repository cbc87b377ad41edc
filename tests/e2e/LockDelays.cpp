// Preloaded (LD_PRELOAD) into a copy of tolvane by the start-up tests, to draw
// out two moments of QLockFile's with one lock file, so that another copy can
// be started inside them:
// - between letting go of the native lock and removing the file: QLockFile
//   closes the file first, then unlinks it;
// - between making the file and locking it natively: QLockFile makes it with
//   O_EXCL first, then flocks it.
// Driven by the environment:
//   TOLVANE_TEST_LOCK_NAME          the lock file's name, without its folder
//   TOLVANE_TEST_DELAY_UNLINK_MS    sleep before each unlink of that file
//   TOLVANE_TEST_DELAY_FLOCK_MS     sleep before each exclusive flock of it
// It uses the C library alone: it runs inside whatever process inherits the
// environment, sanitized or not.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char LockNameVariable[] = "TOLVANE_TEST_LOCK_NAME";
const char UnlinkDelayVariable[] = "TOLVANE_TEST_DELAY_UNLINK_MS";
const char FlockDelayVariable[] = "TOLVANE_TEST_DELAY_FLOCK_MS";

bool namesTheLock(const char* path, size_t length)
{
    const char* name = std::getenv(LockNameVariable);
    if (path == nullptr || name == nullptr || *name == '\0')
        return false;
    const size_t nameLength = std::strlen(name);
    if (length < nameLength)
        return false;
    const char* tail = path + length - nameLength;
    return std::memcmp(tail, name, nameLength) == 0 && (tail == path || tail[-1] == '/');
}

bool namesTheLock(const char* path)
{
    return path != nullptr && namesTheLock(path, std::strlen(path));
}

bool isTheLock(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return namesTheLock(path, size_t(length));
}

// Sleeps as long as the variable says; errno is kept for the call after.
void delay(const char* variable)
{
    const char* text = std::getenv(variable);
    const long milliseconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (milliseconds <= 0)
        return;
    const int saved = errno;
    timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    if (namesTheLock(path))
        delay(UnlinkDelayVariable);
    return real(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags)
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    if (namesTheLock(path))
        delay(UnlinkDelayVariable);
    return real(folder, path, flags);
}

extern "C" int flock(int fd, int operation)
{
    static const auto real = next<int (*)(int, int)>("flock");
    if ((operation & LOCK_EX) != 0 && isTheLock(fd))
        delay(FlockDelayVariable);
    return real(fd, operation);
}
