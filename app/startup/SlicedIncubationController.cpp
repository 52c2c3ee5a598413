#include "app/startup/SlicedIncubationController.h"

namespace Orvo {

SlicedIncubationController::SlicedIncubationController()
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_pause, &QTimer::timeout, &m_pause, [this]() { Slice(); });
}

void SlicedIncubationController::incubatingObjectCountChanged(int nIncubatingObjectCount)
{
    if (nIncubatingObjectCount > 0 && !m_pause.isActive())
        m_pause.start(0);
}

void SlicedIncubationController::Slice()
{
    incubateFor(SliceMs);
    if (incubatingObjectCount() > 0)
        m_pause.start(PauseMs);
}

} // namespace Orvo
