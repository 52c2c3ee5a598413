#include "core/ModelUtils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <deque>

namespace Orvo {
namespace Utils {

namespace Detail {

int FindModelRow(const QSListModel *model, const QString &szUuid)
{
    if (!model)
        return -1;
    return model->indexOf(model->getModelUuidKey(), szUuid);
}

void WarnNestedAttribute(const QString &szListName)
{
    qWarning() << QStringLiteral("Ignoring nested attribute") << ": " << szListName;
}

} // namespace Detail

bool SetModelValue(QSListModel *model, const QString &szUuid, const QVariantMap &values)
{
    const int row = Detail::FindModelRow(model, szUuid);
    if (row < 0)
        return false;
    model->setProperties(row, values);
    return true;
}

void RemoveFromModel(QSListModel *model, const QString &szUuid)
{
    const int row = Detail::FindModelRow(model, szUuid);
    if (row >= 0)
        model->remove(row, 1);
}

namespace {

// A slice of the letting go stays well under half a frame, merging included.
constexpr qint64 nSliceNs = 2'000'000;

struct ReleaseQueue_t
{
    std::deque<std::shared_ptr<void>> held;
    bool fScheduled = false;
    bool fPostRoutine = false;
};

// Used on the application thread only.
ReleaseQueue_t &Queue()
{
    static ReleaseQueue_t s_queue;
    return s_queue;
}

void ReleaseSlice();

// After each slice: an allocation of a few kilobytes, which makes the allocator merge the small
// blocks that the slice freed (glibc merges them at the next such request only, all at once), so
// that the merging is done a slice at a time, not by the next load in one go.
void MergeFreedMemory()
{
    static void *volatile s_pBlock = nullptr;
    s_pBlock = std::malloc(4096);
    std::free(s_pBlock);
    s_pBlock = nullptr;
}

void ReleaseAll()
{
    ReleaseQueue_t &queue = Queue();
    if (queue.held.empty())
        return;
    while (!queue.held.empty()) {
        std::shared_ptr<void> pHeld = std::move(queue.held.front());
        queue.held.pop_front();
        pHeld.reset();
        MergeFreedMemory();
    }
}

// Run by the application object's destructor: its timers go with it.
void ReleaseWithTheApplication()
{
    ReleaseAll();
    ReleaseQueue_t &queue = Queue();
    queue.fScheduled = false;
    queue.fPostRoutine = false;
}

void Schedule()
{
    ReleaseQueue_t &queue = Queue();
    if (queue.fScheduled || queue.held.empty())
        return;
    queue.fScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &ReleaseSlice);
}

void ReleaseSlice()
{
    ReleaseQueue_t &queue = Queue();
    queue.fScheduled = false;
    QElapsedTimer clock;
    clock.start();
    while (!queue.held.empty()) {
        // Taken off the queue first: a destructor may hand over more.
        std::shared_ptr<void> pHeld = std::move(queue.held.front());
        queue.held.pop_front();
        pHeld.reset();
        if (clock.nsecsElapsed() >= nSliceNs)
            break;
    }
    MergeFreedMemory();
    Schedule();
}

} // namespace

namespace Detail {

void QueueRelease(std::shared_ptr<void> pHeld)
{
    const QCoreApplication *pApplication = QCoreApplication::instance();
    if (!pHeld || !pApplication || pApplication->thread() != QThread::currentThread())
        return;
    ReleaseQueue_t &queue = Queue();
    if (!queue.fPostRoutine) {
        // What is still queued goes with the application object, before the statics.
        queue.fPostRoutine = true;
        qAddPostRoutine(&ReleaseWithTheApplication);
    }
    queue.held.push_back(std::move(pHeld));
    Schedule();
}

} // namespace Detail

qsizetype PendingReleases()
{
    return static_cast<qsizetype>(Queue().held.size());
}

void ReleasePendingNow()
{
    ReleaseAll();
}

} // namespace Utils
} // namespace Orvo
