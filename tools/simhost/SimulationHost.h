#pragma once

#include "devices/simulation/SimulatedDevice.h"
#include "tools/simhost/HostConfig.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace Orvo {
namespace Zelt {
class SimulatedGatewayController;
class SimulatedTransmitterController;
} // namespace Zelt

namespace SimHost {

// Runs the simulated Zelt gateways and transmitters of a host configuration. Each gateway and the
// transmitters it hears form a radio cell: a simulated gateway controller and a simulated
// transmitter controller paired in both directions, so that a heartbeat reaches only the gateways of
// its cell and a load only the transmitter it names. With "sharedRadio" there is one cell, and every
// gateway hears every transmitter.
//
// Start checks the configuration and the private test network (CheckPrivateNetwork) before it opens
// anything; the devices are then added through the controllers' queued requests, and Ready follows
// once every one of them answers, or Failed with the first failure. Tests use the class in their own
// process; the sonavik_simhost program wraps it for the command line.
//
// Ownership and thread: the host owns its controllers (shared pointers) and lives on the thread that
// made it, which needs an event loop; the transmitters live there too, each gateway on a thread of its
// own. Stop, and the destructor, close every device on its thread; the destructor waits for the
// gateway threads to end.
class SimulationHost : public QObject
{
    Q_OBJECT

public:
    // The configuration's network interface may also be given as an IPv4 address of it.
    explicit SimulationHost(const HostConfig &config);
    ~SimulationHost() override;

    SimulationHost(const SimulationHost &) = delete;
    SimulationHost &operator=(const SimulationHost &) = delete;

    // False, with the reason, when the configuration cannot run, the process is outside the private
    // test network, or the host already runs; otherwise the devices are being added.
    bool Start(QString &sError);
    // Removes every device (heartbeats stop at once, gateways close on their threads).
    void Stop();
    bool IsRunning() const { return m_fRunning; }
    bool IsReady() const { return m_fReady; }

    // Takes every simulated transmitter away at once: no heartbeat is sent after it returns, while
    // the frames already sent still reach the gateways (a measured run counts them to the last).
    void StopTransmitters();

    // Takes one gateway off the network and puts it back (its transmitters keep beating). False for
    // an id the configuration does not hold.
    bool StopGateway(const QString &sGatewayId);
    bool StartGateway(const QString &sGatewayId);
    // Whether that gateway is on the network (added and not taken off).
    bool IsGatewayRunning(const QString &sGatewayId) const;

    const HostConfig &GetConfig() const { return m_config; }
    // A simulated transmitter (it lives on the host's thread, where a test may read its tree); null
    // for an id the host does not run.
    QSharedPointer<SimulatedDevice> GetTransmitter(const QString &sTransmitterId) const;
    // Heartbeat frames the simulated transmitters have sent since Start, by transmitter id, and the
    // heartbeat counter of each one's last frame.
    QHash<QString, quint64> GetSentHeartbeats() const { return m_sentHeartbeats; }
    QHash<QString, uint> GetLastHeartbeatCounters() const { return m_lastCounters; }
    quint64 GetSentHeartbeatTotal() const;

    // The settings maps the host gives its simulated devices.
    QVariantMap GatewaySettings(const GatewaySpec &gateway) const;
    QVariantMap TransmitterSettings(const QString &sTransmitterId) const;

Q_SIGNALS:
    void Ready();
    void Failed(const QString &sMessage);
    // A simulated transmitter has sent a heartbeat with that counter.
    void HeartbeatSent(const QString &sTransmitterId, uint counter);

private:
    struct Cell
    {
        QSharedPointer<Zelt::SimulatedGatewayController> pGateways;
        QSharedPointer<Zelt::SimulatedTransmitterController> pTransmitters;
        QList<GatewaySpec> gateways;
        QStringList transmitterIds;
    };

    void BuildCells();
    void ConnectCell(const Cell &cell);
    void OnResponse(bool fOk, const QString &sMessage);
    void OnTransmitterPayload(const QString &sTransmitterId, const QByteArray &frame);
    const Cell *FindGatewayCell(const QString &sGatewayId, GatewaySpec &gateway) const;

    // The interface given as an address is kept by its name.
    HostConfig m_config;
    QList<Cell> m_cells;
    bool m_fRunning = false;
    bool m_fReady = false;
    bool m_fFailed = false;
    int m_nPendingAdds = 0;
    QHash<QString, quint64> m_sentHeartbeats;
    QHash<QString, uint> m_lastCounters;
};

} // namespace SimHost
} // namespace Orvo
