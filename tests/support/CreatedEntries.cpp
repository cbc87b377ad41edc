/*
 * Records entries that appear in one folder, created or moved in, using inotify. The constructor
 * starts a thread that polls the inotify descriptor and a pipe's read end. stop closes the write
 * end to wake that thread and joins it before returning the entries, which only the thread writes
 * until then.
 */
#include "CreatedEntries.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

CreatedEntries::CreatedEntries(const QString& folder)
    : m_folder(folder), m_events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // If any step fails, no thread starts and watching() is false; the destructor closes whatever
    // did open.
    m_watching = m_events >= 0
                 && inotify_add_watch(m_events, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) >= 0
                 && ::pipe2(m_stop, O_CLOEXEC) == 0;
    if (m_watching)
        m_watcher = std::thread([this] { watch(); });
}

CreatedEntries::~CreatedEntries()
{
    stop();
    for (int fd : {m_events, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QList<CreatedEntries::Entry> CreatedEntries::stop()
{
    if (m_watcher.joinable()) {
        // The watcher sees the pipe's other end closed.
        ::close(std::exchange(m_stop[1], -1));
        m_watcher.join();
    }
    return m_entries;
}

void CreatedEntries::watch()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready[] = {{m_events, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR)
            return;
        // Every event queued before the stop is read before it ends the watch.
        const ssize_t got = ::read(m_events, buffer, sizeof buffer);
        // The read does not block, so it gets nothing once the queue is empty. The watch ends only
        // when that happens after the stop end is ready.
        if (got <= 0) {
            if (ready[1].revents != 0)
                return;
            continue;
        }
        for (const char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                record(QFile::decodeName(event->name));
            at += sizeof(inotify_event) + event->len;
        }
    }
}

void CreatedEntries::record(const QString& name)
{
    struct stat info = {};
    // lstat inspects a link itself rather than its target. Only the permission bits are kept, such
    // as 0600.
    if (::lstat(QFile::encodeName(QDir(m_folder).filePath(name)).constData(), &info) == 0)
        m_entries.append({name, info.st_mode & 0777});
}
