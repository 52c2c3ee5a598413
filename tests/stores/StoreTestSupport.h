#pragma once

// Stand-ins for the session stores and open forms of the process-wide stores, for the tests of the
// application store and the logger store.

#include "core/FrequencyInventory.h"
#include "core/qml/Store.h"
#include "devices/DevicePayload.h"
#include "devices/SerialPortList.h"
#include "stores/AppStore.h"
#include "stores/LoggerStore.h"
#include "stores/SessionStoreCreators.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <QVariantMap>

namespace TestSupport {

// A session store with the real id of its kind: one setting ("label"), one frequency inventory, and
// the signals and slots by which the application store wires the session stores. Every action it
// sees and every wired call it gets is written into a shared log as "<store id>:<what>".
class TestSessionStore : public Orvo::Store
{
    Q_OBJECT

public:
    inline static const QString s_szLabel = QStringLiteral("label");
    inline static const QString s_szDefaultLabel = QStringLiteral("default");
    inline static const QString s_szInventoryId = QStringLiteral("frequencyInventory");

    TestSessionStore(const QString &szId, QStringList *pLog, QObject *parent)
        : Orvo::Store(szId, 1, parent), m_szId(szId), m_pLog(pLog)
    {
        connect(&m_inventory, &Orvo::Inventory::hydratableDataChanged, this, &Orvo::Store::hydratableDataChanged);
        Init();
    }

    QString GetId() const override { return m_szId; }
    int GetVersion() const override { return 1; }

    bool Rehydrate(const QVariant &data) override
    {
        ++rehydrateCount;
        lastRehydrated = data;
        const QVariantMap map = data.toMap();
        const bool fLoaded = Orvo::Store::Rehydrate(map.value(m_szId));
        m_inventory.Rehydrate(map.value(s_szInventoryId));
        return fLoaded;
    }
    QVariant Dehydrate() const override
    {
        return QVariantMap{{m_szId, Orvo::Store::Dehydrate()}, {s_szInventoryId, m_inventory.Dehydrate()}};
    }

    QString Label() const { return m_pStoreAttributes->GetValue(s_szLabel).toString(); }
    void SetLabel(const QString &szLabel) { RequestSetConfig(s_szLabel, szLabel); }
    Orvo::FrequencyInventory &Frequencies() { return m_inventory; }

    int rehydrateCount = 0;
    QVariant lastRehydrated;
    QJSValue lastMessage;

Q_SIGNALS:
    void ReceiverDeviceAdded(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceRemoved(const QString &szFamily, const QString &szUuid);
    void ReceiverDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                        const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void TransmitterDeviceAdded(const QString &szFamily, const QString &szUuid);
    void TransmitterDeviceRemoved(const QString &szFamily, const QString &szUuid);
    // Spelled without the namespace: the wiring compares types, not their spelling.
    void TransmitterDeviceAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                           const QList<Orvo::AttributeItem::ItemView_t> &subItemMapViewList);
    void PayloadFromStore(const Orvo::DevicePayload::Ptr_t &pPayload);
    void PayloadToStore(const Orvo::DevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    void OnReceiverDeviceAdded(const QString &szFamily, const QString &szUuid)
    {
        Note("OnReceiverDeviceAdded", szFamily, szUuid);
    }
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &szUuid)
    {
        Note("OnReceiverDeviceRemoved", szFamily, szUuid);
    }
    void OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                    const Orvo::AttributeItem::ItemViewList_t &views)
    {
        Note("OnReceiverAttributeUpdated", szFamily, szDeviceUuid + "/" + QString::number(views.size()));
    }
    void OnTransmitterDeviceAdded(const QString &szFamily, const QString &szUuid)
    {
        Note("OnTransmitterDeviceAdded", szFamily, szUuid);
    }
    void OnTransmitterDeviceRemoved(const QString &szFamily, const QString &szUuid)
    {
        Note("OnTransmitterDeviceRemoved", szFamily, szUuid);
    }
    void OnTransmitterAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                       const Orvo::AttributeItem::ItemViewList_t &views)
    {
        Note("OnTransmitterAttributeUpdated", szFamily, szDeviceUuid + "/" + QString::number(views.size()));
    }

protected:
    void OnDispatched(const QString &type, const QJSValue &message) override
    {
        m_pLog->append(m_szId + ":" + type);
        lastMessage = message;
    }
    void CreateStoreAttributes() override
    {
        m_pStoreAttributes->AddConfig(s_szLabel, Orvo::AttributeItem::String, s_szDefaultLabel);
    }

private:
    void Note(const char *szWhat, const QString &szFamily, const QString &szId)
    {
        m_pLog->append(m_szId + ":" + QString::fromLatin1(szWhat) + "(" + szFamily + "," + szId + ")");
    }

    const QString m_szId;
    QStringList *m_pLog;
    Orvo::FrequencyInventory m_inventory;
};

// A store with a session store's id and none of the wired signals and slots.
class BareSessionStore : public Orvo::Store
{
    Q_OBJECT

public:
    BareSessionStore(const QString &szId, QObject *parent) : Orvo::Store(szId, 1, parent), m_szId(szId) { Init(); }

    QString GetId() const override { return m_szId; }
    int GetVersion() const override { return 1; }

protected:
    void OnDispatched(const QString &, const QJSValue &) override {}
    void CreateStoreAttributes() override {}

private:
    const QString m_szId;
};

// Test stores for the given kinds (all six by default), with their real ids.
inline Orvo::SessionStoreCreators
TestStoreCreators(QStringList *pLog,
                  const QList<Orvo::SessionStoreCreators::Kind> &kinds = Orvo::SessionStoreCreators::CreationOrder())
{
    Orvo::SessionStoreCreators creators;
    for (const auto kind : kinds) {
        creators.Set(kind, [kind, pLog](QObject *pParent) -> Orvo::Store * {
            return new TestSessionStore(Orvo::SessionStoreCreators::GetStoreId(kind), pLog, pParent);
        });
    }
    return creators;
}

// An application store of its own (the process-wide one is never created by the tests).
class AppStoreUnderTest : public Orvo::AppStore
{
public:
    explicit AppStoreUnderTest(const Orvo::SessionStoreCreators &creators,
                               const Orvo::MaintenanceTool &tool = Orvo::MaintenanceTool())
        : Orvo::AppStore(creators, tool)
    {}

    TestSessionStore *TestStore(Orvo::SessionStoreCreators::Kind kind) const
    {
        return qobject_cast<TestSessionStore *>(GetSessionStore(kind));
    }

    using Orvo::AppStore::OnDispatched;
};

// A logger store of its own.
class LoggerStoreUnderTest : public Orvo::LoggerStore
{
public:
    LoggerStoreUnderTest() = default;
};

// Points the writable generic data location at a fresh temporary folder for the whole test program.
// Must exist before the first look-up of the data folders, which keep their paths from then on.
class TemporaryDataHome
{
public:
    TemporaryDataHome() { qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit()); }
    QString Path() const { return m_dir.path(); }
    // The maker's folder, which the stores create again when they need it.
    QString OrvoFolder() const { return m_dir.filePath(QStringLiteral("Orvo")); }
    void RemoveOrvoFolder() const { QDir(OrvoFolder()).removeRecursively(); }

private:
    QTemporaryDir m_dir;
};

inline QByteArray ReadFile(const QString &sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString &sPath, const QByteArray &content)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// No serial port for the USB scanners while it exists: the tests never open a port of the host.
class NoSerialPorts
{
public:
    NoSerialPorts()
    {
        Orvo::SerialPortList::SetProvider([]() { return Orvo::SerialPortList::PortList_t(); });
    }
    ~NoSerialPorts() { Orvo::SerialPortList::SetProvider({}); }
    NoSerialPorts(const NoSerialPorts &) = delete;
    NoSerialPorts &operator=(const NoSerialPorts &) = delete;
};

} // namespace TestSupport
