#include "Namesake.h"

#include <QFile>

namespace {
// How long it lives at most; it is ended sooner.
const QString LifetimeSeconds = QStringLiteral("120");
} // namespace

Namesake::~Namesake()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool Namesake::start()
{
    const QString program = m_dir.filePath(m_programName);
    if (!QFile::copy("/bin/sleep", program))
        return false;
    m_process.start(program, {LifetimeSeconds});
    return m_process.waitForStarted();
}
