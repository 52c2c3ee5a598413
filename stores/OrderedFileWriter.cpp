/*
 * Hands file contents to a background task through one mutex-guarded state. Post stores the
 * content and starts Run only when none is active; Run writes until nothing is pending, then wakes
 * the threads in Wait.
 */
#include "stores/OrderedFileWriter.h"

#include "core/BackgroundPool.h"

#include <QDebug>
#include <QSaveFile>
#include <QThreadPool>

#include <utility>

namespace Orvo {

OrderedFileWriter::OrderedFileWriter(QString sPath) : m_sPath(std::move(sPath)), m_pState(std::make_shared<State>()) {}

OrderedFileWriter::~OrderedFileWriter()
{
    Wait();
}

void OrderedFileWriter::Post(QByteArray content)
{
    bool fStart = false;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->pending = std::move(content);
        m_pState->fPending = true;
        // A running task will pick up the new content itself. Posting A, B and C while A is being
        // written writes A, then C.
        if (!m_pState->fRunning) {
            m_pState->fRunning = true;
            fStart = true;
        }
    }
    if (fStart) {
        std::shared_ptr<State> pState = m_pState;
        const QString sPath = m_sPath;
        // Captures copies and not this, so the task never touches the writer object.
        Utils::BackgroundPool().start([pState, sPath] { Run(pState, sPath); });
    }
}

bool OrderedFileWriter::Wait()
{
    std::unique_lock<std::mutex> lock(m_pState->mutex);
    m_pState->idle.wait(lock, [this] { return !m_pState->fRunning; });
    return m_pState->fLastWritten;
}

void OrderedFileWriter::Run(const std::shared_ptr<State> &pState, const QString &sPath)
{
    std::unique_lock<std::mutex> lock(pState->mutex);
    while (pState->fPending) {
        const QByteArray content = std::exchange(pState->pending, QByteArray());
        pState->fPending = false;
        // Released during the disk write, so Post can replace the pending content meanwhile.
        lock.unlock();
        const bool fWritten = WriteFileAtomically(sPath, content);
        lock.lock();
        pState->fLastWritten = fWritten;
    }
    // Cleared under the same lock that found nothing pending; otherwise a Post in between would
    // start no task and its content would stay unwritten.
    pState->fRunning = false;
    pState->idle.notify_all();
}

bool OrderedFileWriter::WriteFileAtomically(const QString &sPath, const QByteArray &content)
{
    QSaveFile file(sPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << QStringLiteral("Failed to open file") << ": " << sPath;
        return false;
    }
    const bool fWritten = file.write(content) == content.size();
    if (!fWritten || !file.commit()) {
        qWarning() << QStringLiteral("Failed to write file") << ": " << sPath << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace Orvo
