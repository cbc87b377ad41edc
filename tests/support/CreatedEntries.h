#pragma once

#include <QList>
#include <QString>
#include <string>
#include <sys/types.h>
#include <thread>

// The entries made in a folder while it is watched, whether created there or
// renamed or linked into it, each with the mode it had as it appeared: a
// thread of its own looks at each as soon as the kernel reports it, before
// the maker can change it much.
class CreatedEntries {
public:
    struct Entry {
        QString name;
        mode_t mode;

        // As chmod takes it, such as "600".
        std::string octalMode() const { return QString::number(mode, 8).toStdString(); }
    };

    explicit CreatedEntries(const QString& folder);
    ~CreatedEntries();

    CreatedEntries(const CreatedEntries&) = delete;
    CreatedEntries& operator=(const CreatedEntries&) = delete;

    bool watching() const { return m_watching; }
    // Ends the watch; what was made until now, in order. An entry that was
    // gone again when looked at is left out.
    QList<Entry> stop();

private:
    void watch();
    void record(const QString& name);

    QString m_folder;
    int m_events;
    int m_stop[2] = {-1, -1};
    bool m_watching = false;
    std::thread m_watcher;
    QList<Entry> m_entries;
};
