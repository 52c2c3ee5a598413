#pragma once

// A small device family for the controller tests: the test sets up, per connector id, what the
// family's device will be called and how its creation and initialisation go, and watches each
// device through a shared state object.

#include "devices/DeviceAttributes.h"
#include "devices/DummyConnector.h"
#include "devices/GenericDevice.h"
#include "devices/ReceiverController.h"
#include "tests/support/MessageCatcher.h"

#include <QMap>
#include <QSemaphore>
#include <QSharedPointer>
#include <QThread>
#include <QWeakPointer>

#include <atomic>
#include <mutex>

namespace TestFamily {

// Collects every log message while it exists, from whatever thread it comes.
using LogCapture = TestSupport::MessageCatcher;

// Counts the emissions of a signal that may be emitted on another thread, on the counter's thread.
class CrossThreadCounter
{
public:
    template <typename Sender, typename Signal> CrossThreadCounter(const Sender *pSender, Signal signal)
    {
        QObject::connect(
            pSender, signal, &m_context, [this]() { ++m_nCount; }, Qt::QueuedConnection);
    }
    int Count() const { return m_nCount; }

private:
    QObject m_context;
    int m_nCount = 0;
};

inline const QString sFamily = QStringLiteral("testFamily");
inline const QString sLevel = QStringLiteral("level");

// What the test sees of one device (shared between the test thread and the pool threads).
struct DeviceState
{
    std::atomic<int> nInits{0};
    std::atomic<int> nCloses{0};
    std::atomic<bool> fConnected{true};
    std::mutex mutex;
    QList<Orvo::AttributeItem::ItemViewList_t> configs;
    QList<Orvo::AttributeItem::ItemViewList_t> commands;
    QWeakPointer<Orvo::Device> pDevice;
    // Destructions of the device, and those of them on another thread than the device's own.
    std::atomic<int> nDestroyed{0};
    std::atomic<int> nDestroyedOnAnotherThread{0};

    Orvo::Device::Ptr_t Device()
    {
        const std::lock_guard locker(mutex);
        return pDevice.toStrongRef();
    }
};
using DeviceStatePtr = QSharedPointer<DeviceState>;

// How the device for one connector comes to be.
struct Behaviour
{
    QString sDeviceId;
    QString sFamily = TestFamily::sFamily;
    // Results of successive Init calls; the last one repeats.
    QList<bool> initResults{true};
    // Acquired (when set) before InitializeDevice is called, and inside Init.
    QSharedPointer<QSemaphore> pCreateGate;
    QSharedPointer<QSemaphore> pInitGate;
    // How long CreateDevice still holds its device after InitializeDevice, as a family that goes on
    // working with it would.
    int nHoldAfterInitMs = 0;
    DeviceStatePtr pState = DeviceStatePtr::create();
};

// Records every payload read, in order, as "device id:payload source".
struct PayloadLog
{
    std::mutex mutex;
    QStringList entries;

    void Append(const QString &sEntry)
    {
        const std::lock_guard locker(mutex);
        entries.append(sEntry);
    }
    QStringList Entries()
    {
        const std::lock_guard locker(mutex);
        return entries;
    }
};

// Counts the connectors of one kind that were destroyed on another thread than their own.
struct ConnectorDeaths
{
    std::atomic<int> nDestroyed{0};
    std::atomic<int> nOnAnotherThread{0};
};

// The connector a scanner would report, watched as it goes.
class ReportedConnector : public Orvo::DummyConnector
{
public:
    ReportedConnector(const QString &sId, const QSharedPointer<ConnectorDeaths> &pDeaths)
        : Orvo::DummyConnector(sId), m_pDeaths(pDeaths)
    {}
    ~ReportedConnector() override
    {
        ++m_pDeaths->nDestroyed;
        if (QThread::currentThread() != thread())
            ++m_pDeaths->nOnAnotherThread;
    }

private:
    const QSharedPointer<ConnectorDeaths> m_pDeaths;
};

class TestDevice : public Orvo::Device
{
public:
    TestDevice(const QSharedPointer<Orvo::DeviceAttributes> &pAttributes, const QString &sId,
               const Orvo::Connector::Ptr_t &pConnector, const Behaviour &behaviour,
               const QSharedPointer<PayloadLog> &pLog, int nAttempt)
        : Orvo::Device(pAttributes, sId),
          m_pConnector(pConnector),
          m_behaviour(behaviour),
          m_pLog(pLog),
          m_nAttempt(nAttempt)
    {}

    ~TestDevice() override
    {
        ++m_behaviour.pState->nDestroyed;
        if (QThread::currentThread() != thread())
            ++m_behaviour.pState->nDestroyedOnAnotherThread;
    }

    bool Init() override
    {
        ++m_behaviour.pState->nInits;
        if (m_behaviour.pInitGate)
            m_behaviour.pInitGate->tryAcquire(1, 10000);
        const QList<bool> &results = m_behaviour.initResults;
        return results.isEmpty() ? true : results.at(qMin(m_nAttempt, int(results.size()) - 1));
    }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(const FirmwareImages_t &) override { return false; }
    bool IsConnected() override { return m_behaviour.pState->fConnected; }
    void Close() override { ++m_behaviour.pState->nCloses; }
    Orvo::Connector::Ptr_t GetConnector() const override { return m_pConnector; }

protected:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override
    {
        const std::lock_guard locker(m_behaviour.pState->mutex);
        m_behaviour.pState->configs.append(itemViewList);
    }
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override
    {
        const std::lock_guard locker(m_behaviour.pState->mutex);
        m_behaviour.pState->commands.append(itemViewList);
    }
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override
    {
        m_pLog->Append(GetId() + QLatin1Char(':') + pPayload->sourceId);
    }

private:
    const Orvo::Connector::Ptr_t m_pConnector;
    const Behaviour m_behaviour;
    const QSharedPointer<PayloadLog> m_pLog;
    const int m_nAttempt;
};

// The family; instantiated as Orvo::Controller<TestController>, whose destructor waits for the pool
// before the behaviour table below goes.
class TestController : public Orvo::ReceiverController
{
public:
    QString GetFamily() const override { return sFamily; }

    QSharedPointer<Orvo::DeviceAttributes> GetDefaultAttributesMap() const override { return Schema(sFamily); }

    static QSharedPointer<Orvo::DeviceAttributes> Schema(const QString &sFamilyName)
    {
        auto pAttributes = QSharedPointer<Orvo::DeviceAttributes>::create(sFamilyName);
        pAttributes->AddStatus(sLevel, Orvo::AttributeItem::SignedInteger);
        return pAttributes;
    }

    void SetBehaviour(const QString &sConnectorId, const Behaviour &behaviour)
    {
        const std::lock_guard locker(m_mutex);
        m_behaviours.insert(sConnectorId, behaviour);
    }

    // Reports a new connector object with that id, as a scanner does at each find.
    void Report(const QString &sConnectorId)
    {
        OnConnectorFound(Orvo::Connector::Ptr_t(new ReportedConnector(sConnectorId, pReportedConnectorDeaths)),
                         Orvo::ExternalDevicePayload::Ptr_t::create());
    }

    bool IsKnown(const QString &sConnectorId) const
    {
        return IsConnectorKnown(Orvo::Connector::Ptr_t(new Orvo::DummyConnector(sConnectorId)));
    }

    void StopScanner() override { ++nStopScanner; }

    std::atomic<int> nCreateCalls{0};
    std::atomic<int> nStopScanner{0};
    std::atomic<int> nCreateFinished{0};
    const QSharedPointer<PayloadLog> pPayloadLog = QSharedPointer<PayloadLog>::create();
    const QSharedPointer<ConnectorDeaths> pReportedConnectorDeaths = QSharedPointer<ConnectorDeaths>::create();

protected:
    void CreateDevice(const Orvo::Connector::Ptr_t &pConnector) override
    {
        Behaviour behaviour;
        int nAttempt = 0;
        {
            const std::lock_guard locker(m_mutex);
            behaviour = m_behaviours.value(pConnector->GetId());
            nAttempt = m_attempts[pConnector->GetId()]++;
        }
        ++nCreateCalls;
        if (behaviour.pCreateGate)
            behaviour.pCreateGate->tryAcquire(1, 10000);
        // The family's own connector is made here, on the pool thread, as real families do.
        const Orvo::Connector::Ptr_t pOwnConnector(new Orvo::DummyConnector(pConnector));
        Orvo::Device::Ptr_t pDevice(new TestDevice(Schema(behaviour.sFamily), behaviour.sDeviceId, pOwnConnector,
                                                   behaviour, pPayloadLog, nAttempt));
        {
            const std::lock_guard locker(behaviour.pState->mutex);
            behaviour.pState->pDevice = pDevice;
        }
        InitializeDevice(pDevice);
        if (behaviour.nHoldAfterInitMs > 0)
            QThread::msleep(behaviour.nHoldAfterInitMs);
        ++nCreateFinished;
    }

private:
    std::mutex m_mutex;
    QMap<QString, Behaviour> m_behaviours;
    QMap<QString, int> m_attempts;
};

} // namespace TestFamily
