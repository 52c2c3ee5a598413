#include "devices/zelt/simulation/SimulatedGatewayController.h"

#include "devices/zelt/simulation/SimulatedGatewayDevice.h"

#include <QThread>

namespace Orvo {
namespace Zelt {

SimulatedGatewayController::SimulatedGatewayController() = default;

SimulatedGatewayController::~SimulatedGatewayController()
{
    // Whatever the owner left: closed on its threads, which then end; none may outlive its QThread.
    PrepareToQuit();
    for (const QSharedPointer<QThread> &pThread : qAsConst(m_endingThreads))
        pThread->wait();
}

QString SimulatedGatewayController::GetFamily() const
{
    return SimulatedGatewayDevice::Attributes::Item::Family::sZeltSimulatedGateway;
}

SimulatedDevice::Ptr_t SimulatedGatewayController::CreateDevice(const QVariantMap &settings)
{
    const QString sId = settings.value(SimulatedGatewayDevice::Attributes::Settings::sDeviceId).toString();
    if (sId.isEmpty())
        return {};
    return SimulatedDevice::Ptr_t(new SimulatedGatewayDevice(sId, settings));
}

bool SimulatedGatewayController::InitializeDevice(const SimulatedDevice::Ptr_t &pDevice)
{
    if (!Orvo::SimulatedGatewayController::InitializeDevice(pDevice))
        return false;
    const auto pThread = QSharedPointer<QThread>::create();
    pThread->setObjectName(QStringLiteral("Simulated gateway %1").arg(pDevice->GetId()));
    pDevice->moveToThread(pThread.data());
    m_threads.insert(pDevice->GetId(), pThread);
    pThread->start(QThread::InheritPriority);
    return true;
}

QThread *SimulatedGatewayController::GetDeviceThread(const QString &sDeviceId) const
{
    return m_threads.value(sDeviceId).data();
}

void SimulatedGatewayController::ReleaseDevice(const QString &sDeviceId, SimulatedDevice::Ptr_t pDevice)
{
    const QSharedPointer<QThread> pThread = m_threads.take(sDeviceId);
    if (!pThread) {
        CloseOnItsThread(std::move(pDevice));
        return;
    }
    m_endingThreads.append(pThread);
    QThread *pRaw = pThread.data();
    connect(
        pRaw, &QThread::finished, this, [this, pRaw]() { RetireThread(pRaw); }, Qt::QueuedConnection);
    // The quit comes from the thread itself, after the device has been closed and released there.
    CloseOnItsThread(std::move(pDevice), [pRaw]() { pRaw->quit(); });
}

void SimulatedGatewayController::RetireThread(QThread *pThread)
{
    for (auto it = m_endingThreads.begin(); it != m_endingThreads.end(); ++it) {
        if (it->data() == pThread) {
            // Finished has been emitted; wait for the very end before the object goes.
            pThread->wait();
            m_endingThreads.erase(it);
            return;
        }
    }
}

} // namespace Zelt
} // namespace Orvo
