/*
 * Drives the device base class and the receiver and transmitter classes through small subclasses
 * with no connector, and checks thread rules, ownership of the attribute tree and disconnect
 * signals. Requests go in through the public Request methods and come out in the protected
 * overrides of RecordingDevice, which store what arrived and on which thread. Config and command
 * requests wait for the event loop of the device's thread, while a payload sent on that thread is
 * handled at once. The tests run their own loop by hand with processEvents, so counts taken before
 * and after it show whether delivery was queued.
 */
#include "devices/Device.h"
#include "devices/GatewayDevice.h"
#include "devices/ReceiverDevice.h"
#include "devices/TransmitterDevice.h"

#include "core/ThreadHandOff.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace Orvo;

namespace {

// A device without connector that records what reaches its request slots and on which thread.
class RecordingDevice : public Device
{
    Q_OBJECT

public:
    using Device::Device;

    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(const FirmwareImages_t &) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return {}; }

    AttributeItem::ItemViewList_t configs;
    AttributeItem::ItemViewList_t commands;
    QList<DevicePayload::Ptr_t> payloads;
    QThread *pConfigThread = nullptr;
    QThread *pCommandThread = nullptr;
    QThread *pPayloadThread = nullptr;
    std::atomic<int> nConfigCalls{0};
    std::atomic<int> nCommandCalls{0};
    std::atomic<int> nPayloadCalls{0};

protected:
    void SetConfig(const AttributeItem::ItemViewList_t &itemViewList) override
    {
        configs = itemViewList;
        pConfigThread = QThread::currentThread();
        // The count has to stay the last step, here and in the two overrides below.
        // requestsReachDeviceOnWorkerThread polls it from another thread and reads the plain
        // fields once it is 1; counting first would let it read them half written.
        ++nConfigCalls;
    }
    void SendCommand(const AttributeItem::ItemViewList_t &itemViewList) override
    {
        commands = itemViewList;
        pCommandThread = QThread::currentThread();
        ++nCommandCalls;
    }
    void ReadDevicePayload(const DevicePayload::Ptr_t &pPayload) override
    {
        payloads.append(pPayload);
        pPayloadThread = QThread::currentThread();
        ++nPayloadCalls;
    }
};

// A schema device that accepts every request and does nothing with it.
template <typename Base> class InertDevice : public Base
{
public:
    using Base::Base;
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(const typename Base::FirmwareImages_t &) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return {}; }

protected:
    void SetConfig(const AttributeItem::ItemViewList_t &) override {}
    void SendCommand(const AttributeItem::ItemViewList_t &) override {}
    void ReadDevicePayload(const DevicePayload::Ptr_t &) override {}
};

// A receiver whose family names two channels.
class TwoChannelReceiver : public InertDevice<ReceiverDevice>
{
public:
    TwoChannelReceiver() : InertDevice(QStringLiteral("rezizeReceiver"), QStringLiteral("RX-1"))
    {
        // By now the base constructor has built the device tree, which the channel entries go
        // into. The virtual call reaches the override of this class, not one of a class derived
        // further, since this constructor is still running. The result is a tree with entries
        // channels/1 and channels/2.
        for (const QString &sChannel : GetAllChannels())
            CreateDefaultChannelAttributesMap(GetFamily(), GetId(), QStringLiteral("RX-1"), sChannel, GetAttributes());
    }

    QStringList GetAllChannels() override { return {QStringLiteral("1"), QStringLiteral("2")}; }
};

// The base receiver kind with the empty channel list of its own.
class PlainReceiver : public InertDevice<ReceiverDevice>
{
public:
    PlainReceiver() : InertDevice(QStringLiteral("kv70SlxdReceiver"), QStringLiteral("KV-1")) {}
};

class PlainTransmitter : public InertDevice<TransmitterDevice>
{
public:
    PlainTransmitter() : InertDevice(QStringLiteral("zeltTransmitter"), QStringLiteral("TX-1")) {}
};

// Gives a new tree on each call. The id "template" and the value "initial" are markers: a device
// made from it must show its own id, and a name changed in a device must not show up here.
QSharedPointer<DeviceAttributes> MakeTemplate()
{
    auto pTemplate = QSharedPointer<DeviceAttributes>::create(QStringLiteral("testFamily"));
    pTemplate->SetId(QStringLiteral("template"));
    pTemplate->AddConfig(QStringLiteral("name"), AttributeItem::String, QStringLiteral("initial"));
    return pTemplate;
}

// Holds both forms of a view: the first names an item at the top of the tree, the second an item
// inside entry 1 of the channels list.
const AttributeItem::ItemViewList_t sampleViews{{QStringLiteral("name"), QStringLiteral("new")},
                                                {{{"channels", "1"}}, QStringLiteral("gain"), 3}};

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullAttributesGiveGeneratedId();
    void templateIsNotShared();
    void accessorsWithoutConnector();
    void setConfigIsAlwaysQueued();
    void sendCommandIsAlwaysQueued();
    void payloadOnOwnThreadRunsAtOnce();
    void payloadFromOtherThreadIsQueued();
    void requestsReachDeviceOnWorkerThread();
    void attributesUpdatedCarriesFamilyAndId();
    void treeOutlivesDevice();
    void disconnectedCarriesId();
    void receiverDisconnectClearsChannels();
    void receiverDisconnectWithoutChannels();
    void receiverDisconnectWhenAlreadyDisconnected();
    void constructorsBuildTheirSchemas();
};

void TestDevice::nullAttributesGiveGeneratedId()
{
    // The expected message must be registered before the constructor runs. It is also a check: Qt
    // Test fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Device created with invalid connector or attributes - "
                                                           "[0-9a-fA-F{}-]+")));
    RecordingDevice device(nullptr, QStringLiteral("ignored"));
    QVERIFY(device.GetAttributes());
    QVERIFY(device.GetId() != QStringLiteral("ignored"));
    QVERIFY(!device.GetId().isEmpty());
    QVERIFY(!QUuid::fromString(device.GetId()).isNull());
    QCOMPARE(device.GetFamily(), QString());
    // Being a QObject child makes the tree follow the device in moveToThread, which
    // requestsReachDeviceOnWorkerThread relies on.
    QCOMPARE(device.GetAttributes()->parent(), &device);
}

void TestDevice::templateIsNotShared()
{
    const QSharedPointer<DeviceAttributes> pTemplate = MakeTemplate();
    RecordingDevice first(pTemplate, QStringLiteral("one"));
    RecordingDevice second(pTemplate, QStringLiteral("two"));
    // Each device works on a copy of the template. With a shared tree, the name set to "changed"
    // below would show up in the second device and in the template too.
    QVERIFY(first.GetAttributes() != pTemplate);
    QVERIFY(first.GetAttributes() != second.GetAttributes());
    QCOMPARE(first.GetId(), QStringLiteral("one"));
    QCOMPARE(second.GetId(), QStringLiteral("two"));
    QCOMPARE(pTemplate->GetId(), QStringLiteral("template"));
    QCOMPARE(first.GetFamily(), QStringLiteral("testFamily"));

    first.GetAttributes()->SetValue(QStringLiteral("name"), QStringLiteral("changed"));
    QCOMPARE(first.GetValue(QStringLiteral("name")).toString(), QStringLiteral("changed"));
    QCOMPARE(second.GetValue(QStringLiteral("name")).toString(), QStringLiteral("initial"));
    QCOMPARE(pTemplate->GetValue(QStringLiteral("name")).toString(), QStringLiteral("initial"));
    QVERIFY(!first.GetValue(QStringLiteral("absent")).isValid());
    // The device's own tree is handed out, not a copy.
    QCOMPARE(first.GetAttributes(), first.GetAttributes());
}

void TestDevice::accessorsWithoutConnector()
{
    // GetConnector returns a null pointer here, so the base class accessors have to cope with it:
    // texts and values come back empty, and a device without connector counts as connected.
    RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
    QCOMPARE(device.GetConnectorId(), QString());
    QCOMPARE(device.GetConnectorProtocol(), QString());
    QVERIFY(!device.GetConnectorValue(QStringLiteral("destinationIp")).isValid());
    QVERIFY(device.GetConnectorAttributes().isNull());
    QVERIFY(device.IsConnected());
}

void TestDevice::setConfigIsAlwaysQueued()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
    AttributeItem::ItemViewList_t views = sampleViews;
    device.RequestSetConfig(views);
    // Emptying the caller's list before delivery shows that the request keeps its own copy; both
    // views must still arrive below.
    views.clear();
    // The caller is on the device's own thread, yet nothing has run so far; a direct call would
    // already have counted 1. processEvents then delivers the posted call on this same thread.
    QCOMPARE(device.nConfigCalls.load(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(device.nConfigCalls.load(), 1);
    QCOMPARE(device.pConfigThread, QThread::currentThread());
    QCOMPARE(device.configs.size(), 2);
    QCOMPARE(device.configs.at(0).item, QStringLiteral("name"));
    QCOMPARE(device.configs.at(0).value.toString(), QStringLiteral("new"));
    QCOMPARE(device.configs.at(1).path, (AttributeItem::NestedItems_t{{"channels", "1"}}));
    QCOMPARE(device.configs.at(1).value.toInt(), 3);
    QCOMPARE(device.nCommandCalls.load(), 0);
}

void TestDevice::sendCommandIsAlwaysQueued()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
    device.RequestSendCommand(sampleViews);
    QCOMPARE(device.nCommandCalls.load(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(device.nCommandCalls.load(), 1);
    QCOMPARE(device.commands.size(), 2);
    QCOMPARE(device.commands.at(0).item, QStringLiteral("name"));
    QCOMPARE(device.nConfigCalls.load(), 0);
}

void TestDevice::payloadOnOwnThreadRunsAtOnce()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
    const auto pPayload = DevicePayload::Ptr_t::create();
    pPayload->type = 3;
    device.RequestSendDevicePayload(pPayload);
    // Unlike config and command requests, a payload sent from the device's own thread has been
    // handled when the call returns. The second count after processEvents shows that it was not
    // queued as well.
    QCOMPARE(device.nPayloadCalls.load(), 1);
    QCOMPARE(device.payloads.first(), pPayload);
    QCOMPARE(device.pPayloadThread, QThread::currentThread());
    QCoreApplication::processEvents();
    QCOMPARE(device.nPayloadCalls.load(), 1);
}

void TestDevice::payloadFromOtherThreadIsQueued()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
    const auto pPayload = DevicePayload::Ptr_t::create();
    // Starts at -1, a value the counter never has, so a 0 afterwards proves that the lambda read
    // the counter.
    int nCallsSeenByCaller = -1;
    std::thread caller([&]() {
        device.RequestSendDevicePayload(pPayload);
        nCallsSeenByCaller = device.nPayloadCalls.load();
    });
    // join makes the caller's writes visible here and keeps the captured locals alive for as long
    // as the thread uses them. The payload then still waits in this thread's event queue, hence
    // the count of 0 below.
    caller.join();
    QCOMPARE(nCallsSeenByCaller, 0);
    QCOMPARE(device.nPayloadCalls.load(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(device.nPayloadCalls.load(), 1);
    QCOMPARE(device.payloads.first(), pPayload);
    QCOMPARE(device.pPayloadThread, QThread::currentThread());
}

void TestDevice::requestsReachDeviceOnWorkerThread()
{
    QThread worker;
    worker.start();
    auto pDevice = QSharedPointer<RecordingDevice>::create(MakeTemplate(), QStringLiteral("d"));
    // moveToThread has to be called on the thread the object lives on, which is still this one. It
    // carries the children along, so the tree must now report the worker too. From here on the
    // requests are posted to the worker's event loop.
    pDevice->moveToThread(&worker);
    QCOMPARE(pDevice->GetAttributes()->thread(), &worker);

    pDevice->RequestSetConfig(sampleViews);
    pDevice->RequestSendCommand(sampleViews);
    pDevice->RequestSendDevicePayload(DevicePayload::Ptr_t::create());
    QTRY_COMPARE(pDevice->nConfigCalls.load(), 1);
    QTRY_COMPARE(pDevice->nCommandCalls.load(), 1);
    QTRY_COMPARE(pDevice->nPayloadCalls.load(), 1);
    QCOMPARE(pDevice->pConfigThread, &worker);
    QCOMPARE(pDevice->pCommandThread, &worker);
    QCOMPARE(pDevice->pPayloadThread, &worker);

    // Bring the device back before the worker ends, as a controller does.
    QMetaObject::invokeMethod(pDevice.data(),
                              Utils::HandOff([&]() { pDevice->moveToThread(QCoreApplication::instance()->thread()); }),
                              Qt::BlockingQueuedConnection);
    // The blocking call has returned, so the device is no longer tied to the worker. wait is
    // needed after quit, since destroying a running QThread aborts the program.
    worker.quit();
    worker.wait();
}

void TestDevice::attributesUpdatedCarriesFamilyAndId()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("dev-7"));
    QSignalSpy spy(&device, &Device::AttributesUpdated);
    device.GetAttributes()->SetValue(QStringLiteral("name"), QStringLiteral("a"));
    // Queued: nothing before the event loop runs.
    QCOMPARE(spy.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("testFamily"));
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("dev-7"));
    const auto views = spy.at(0).at(2).value<AttributeItem::ItemViewList_t>();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.first().item, QStringLiteral("name"));
    // In an update the value of a view is a map of sub-items, not the bare value as in a config
    // request, so the new text is found under the key "value".
    QCOMPARE(views.first().value.toMap().value(QStringLiteral("value")).toString(), QStringLiteral("a"));

    // One signal per tree signal: a batch is one, an unchanged value none.
    device.GetAttributes()->SetValues(
        {{QStringLiteral("name"), QStringLiteral("b")}, {DeviceAttributes::Item::sFamily, QStringLiteral("renamed")}});
    // The batch above has already set the name to "b", so this changes nothing and sends nothing.
    // The total is 1 from before plus 1 for the batch, and that one signal carries 2 views.
    device.GetAttributes()->SetValue(QStringLiteral("name"), QStringLiteral("b"));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(2).value<AttributeItem::ItemViewList_t>().size(), 2);
    // The family is read when the update is delivered.
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("renamed"));
}

void TestDevice::treeOutlivesDevice()
{
    QSharedPointer<DeviceAttributes> pTree;
    {
        RecordingDevice device(MakeTemplate(), QStringLiteral("d"));
        pTree = device.GetAttributes();
    }
    QVERIFY(pTree);
    QCOMPARE(pTree->GetId(), QStringLiteral("d"));
    // The device has to give up its parenthood before it dies. As a QObject parent it would delete
    // the tree, although the shared pointer here still owns it.
    QCOMPARE(pTree->parent(), nullptr);
    pTree->SetValue(QStringLiteral("name"), QStringLiteral("after"));
    QCoreApplication::processEvents();
}

void TestDevice::disconnectedCarriesId()
{
    RecordingDevice device(MakeTemplate(), QStringLiteral("dev-9"));
    QSignalSpy spy(&device, &Device::Disconnected);
    // The slot is looked up by name in the meta-object, and invokeMethod returns false if there is
    // none. Caller and device share a thread, so it runs directly and the signal is counted
    // without processEvents.
    QVERIFY(QMetaObject::invokeMethod(&device, "OnDisconnected"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("dev-9"));
}

void TestDevice::receiverDisconnectClearsChannels()
{
    TwoChannelReceiver receiver;
    const auto pTree = receiver.GetAttributes();
    pTree->SetValue(QStringLiteral("connected"), true);
    pTree->SetValue({{"channels", "1"}}, QStringLiteral("active"), true);
    pTree->SetValue({{"channels", "2"}}, QStringLiteral("active"), true);
    QSignalSpy disconnected(&receiver, &Device::Disconnected);

    QVERIFY(QMetaObject::invokeMethod(&receiver, "OnDisconnected"));
    QCOMPARE(pTree->GetValue(QStringLiteral("connected")), QVariant(false));
    QCOMPARE(pTree->GetValue({{"channels", "1"}}, QStringLiteral("active")), QVariant(false));
    QCOMPARE(pTree->GetValue({{"channels", "2"}}, QStringLiteral("active")), QVariant(false));
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0).at(0).toString(), QStringLiteral("RX-1"));
}

void TestDevice::receiverDisconnectWithoutChannels()
{
    PlainReceiver receiver;
    QVERIFY(receiver.GetAllChannels().isEmpty());
    QVERIFY(receiver.GetAllAntennas().isEmpty());
    QVERIFY(receiver.GetAllSlots().isEmpty());
    const auto pTree = receiver.GetAttributes();
    // The channel entry is put in by hand, while GetAllChannels still returns an empty list. The
    // disconnect goes by that list and not by the entries in the tree.
    ReceiverDevice::CreateDefaultChannelAttributesMap(receiver.GetFamily(), receiver.GetId(), "KV-1", "1", pTree);
    pTree->SetValue(QStringLiteral("connected"), true);
    pTree->SetValue({{"channels", "1"}}, QStringLiteral("active"), true);

    // Placed after the setup so that its changes are not counted. The single update below is then
    // the switch of "connected" to false.
    QSignalSpy updates(pTree.data(), &Attributes::AttributesUpdated);
    QSignalSpy disconnected(&receiver, &Device::Disconnected);
    QVERIFY(QMetaObject::invokeMethod(&receiver, "OnDisconnected"));
    QCOMPARE(pTree->GetValue(QStringLiteral("connected")), QVariant(false));
    // Channels that the family does not list are left alone.
    QCOMPARE(pTree->GetValue({{"channels", "1"}}, QStringLiteral("active")), QVariant(true));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(disconnected.count(), 1);
}

void TestDevice::receiverDisconnectWhenAlreadyDisconnected()
{
    PlainReceiver receiver;
    const auto pTree = receiver.GetAttributes();
    // In a new tree "connected" has no value at all, so it needs an explicit false. Writing false
    // again is then no change: the tree stays silent, but Disconnected is still sent.
    pTree->SetValue(QStringLiteral("connected"), false);
    QSignalSpy updates(pTree.data(), &Attributes::AttributesUpdated);
    QSignalSpy disconnected(&receiver, &Device::Disconnected);
    QVERIFY(QMetaObject::invokeMethod(&receiver, "OnDisconnected"));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(disconnected.count(), 1);
}

void TestDevice::constructorsBuildTheirSchemas()
{
    PlainTransmitter transmitter;
    QCOMPARE(transmitter.GetFamily(), QStringLiteral("zeltTransmitter"));
    QCOMPARE(transmitter.GetId(), QStringLiteral("TX-1"));
    QVERIFY(transmitter.GetAttributes()->Contains(TransmitterDevice::Attributes::Item::sAudioMicGain));

    PlainReceiver receiver;
    QCOMPARE(receiver.GetFamily(), QStringLiteral("kv70SlxdReceiver"));
    QCOMPARE(receiver.GetId(), QStringLiteral("KV-1"));
    QVERIFY(receiver.GetAttributes()->Contains(ReceiverDevice::Attributes::Item::DeviceItem::s_sConnected));
    QVERIFY(!receiver.GetValue(QStringLiteral("connected")).isValid());
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
