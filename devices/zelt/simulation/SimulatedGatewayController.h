#pragma once

#include "devices/simulation/SimulatedGatewayController.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>

class QThread;

namespace Orvo {
namespace Zelt {

// The controller of simulated Zelt gateways (family "zeltSimulatedGateway"). A simulation host makes
// it with its default constructor, pairs it with a simulated transmitter controller in both
// directions and adds gateways from settings maps. Nothing in the application makes one.
//
// Threads: every gateway that initialises gets a QThread of its own, to which it moves with its
// connectors; the thread map (device id to thread) is used only on the controller's thread. A device
// that leaves the map is closed and released on its own thread, which then quits; the QThread object
// is deleted on the controller's thread once its thread has finished, never while it runs. The
// destructor closes what is left and waits for every such thread.
class SimulatedGatewayController : public Orvo::SimulatedGatewayController
{
    Q_OBJECT

public:
    SimulatedGatewayController();
    ~SimulatedGatewayController() override;

    QString GetFamily() const override;
    // A simulated gateway for "deviceId" and the settings; null when "deviceId" is missing, null or
    // empty.
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override;
    // The framework's initialisation; on success the device moves to a new thread of its own, which
    // starts with QThread::InheritPriority.
    bool InitializeDevice(const SimulatedDevice::Ptr_t &pDevice) override;

    // The thread that runs the gateway with that id; null when there is none.
    QThread *GetDeviceThread(const QString &sDeviceId) const;

protected:
    // Closes and releases the device on its thread, then ends that thread.
    void ReleaseDevice(const QString &sDeviceId, SimulatedDevice::Ptr_t pDevice) override;

private:
    void RetireThread(QThread *pThread);

    QMap<QString, QSharedPointer<QThread>> m_threads;
    // Threads whose device has gone and that have been asked to end, until they have.
    QList<QSharedPointer<QThread>> m_endingThreads;
};

} // namespace Zelt
} // namespace Orvo
