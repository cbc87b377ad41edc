#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <chrono>

// A QLockFile's file that no live copy holds any more: its holder ended
// without letting go (a crash, a kill), or a crash came between making the
// file and locking it.
//
// Every holder keeps a native lock (flock) on its file for as long as it
// holds it, so a file that nobody holds natively is abandoned, whatever
// owner it names. QLockFile judges by the named owner instead: a live
// process of that number and name counts as holding it, and in a pid
// namespace of its own a restarted copy has the number of the one before.
//
// Two moments of QLockFile's own leave a file that nobody holds natively and
// that is not abandoned:
// - it makes its file first, then locks it and writes its owner, so a file
//   that names nobody and is younger than Grace may be a lock in the making.
//   It is waited for, and a remover never locks it natively: the maker's own
//   native lock would then fail, and the maker would hold the file without.
// - it closes its file, which lets go of the native lock, a moment before it
//   removes it, so a file that names another live copy of this program may
//   be one that copy is letting go of: a lock made in that moment would be
//   the one it removes. It is left to that copy for up to Grace.
//
// What QLockFile cannot take or remove (a FIFO, which would hold it in
// opening it, a folder, a link, a file another user owns) is moved aside.
class AbandonedLock {
public:
    static constexpr std::chrono::seconds Grace{1};

    // What the native lock of an open file tells of its holders.
    enum class NativeHolder {
        Nobody, // the caller holds it now, until it closes the file
        Somebody,
        Unknown, // the file system offers no native locking
    };

    // Clears the way for a new lock: removes a lock file that nobody holds,
    // once it can no longer be in the making or being let go of, or moves
    // aside what is no lock file of this user's. True when the path is free
    // now. A held lock and a missing one are left as they are; where nothing
    // can be locked natively, only one that has named no owner for Grace is
    // removed, and one that names an owner is left to QLockFile. Each of its
    // waits ends by `deadline` too, and a file still being let go of then is
    // left as it is.
    static bool remove(const QString& lockFileName, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    static NativeHolder lockNatively(int fd);

    // True when something other than a regular file stands at the path: a
    // link, dangling or not, counts.
    static bool isNoFileAt(const QString& fileName);
};
