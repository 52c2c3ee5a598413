#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Orvo {

// Writes one file's newest content on the background pool, so that the thread that asks for a
// write never waits for the disk (a committed save waits for the data to reach it, which can take
// tens of milliseconds). Writes are kept in order and coalesced: while one write runs, a newer
// content replaces any that still waits, so the file always ends with the content posted last.
// Each write goes through a temporary file beside the target that replaces it only once all of it
// is written (WriteFileAtomically): a failed write leaves the previous file whole.
//
// Ownership: the owner holds the writer (one writer for one file); the task on the pool shares the writer's state
// through a shared pointer, so a write that runs on after its owner went ends safely. The
// destructor waits for the writes posted so far: what was posted is on disk when the owner goes.
// Thread: Post and Wait from any thread; the writes run on the background pool, one at a time.
// Failure: a failed write is logged on the pool's thread ("Failed to open file", "Failed to write
// file" with the path); Wait returns whether the last write succeeded.
class OrderedFileWriter
{
public:
    explicit OrderedFileWriter(QString sPath);
    ~OrderedFileWriter();
    OrderedFileWriter(const OrderedFileWriter &) = delete;
    OrderedFileWriter &operator=(const OrderedFileWriter &) = delete;

    const QString &Path() const { return m_sPath; }

    // Queues the content as the file's next content and returns at once.
    void Post(QByteArray content);
    // Waits until every content posted so far is written; true when the last write succeeded.
    bool Wait();

    // Writes the content to the path through a temporary file; logs and returns false on failure.
    static bool WriteFileAtomically(const QString &sPath, const QByteArray &content);

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable idle;
        QByteArray pending;
        bool fPending = false;
        bool fRunning = false;
        bool fLastWritten = true;
    };

    static void Run(const std::shared_ptr<State> &pState, const QString &sPath);

    const QString m_sPath;
    std::shared_ptr<State> m_pState;
};

} // namespace Orvo
