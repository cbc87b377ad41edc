#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A live process that runs under a program's name and is no copy of it,
// holding no lock: a copy of sleep under that name. It is ended with the
// object.
class Namesake {
public:
    explicit Namesake(const QString& programName) : m_programName(programName) {}
    ~Namesake();

    Namesake(const Namesake&) = delete;
    Namesake& operator=(const Namesake&) = delete;

    bool start();
    qint64 pid() const { return m_process.processId(); }

private:
    QString m_programName;
    QTemporaryDir m_dir;
    QProcess m_process;
};
