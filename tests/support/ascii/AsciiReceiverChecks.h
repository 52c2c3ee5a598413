#pragma once

#include "devices/ascii/AsciiReceiverController.h"
#include "devices/DummyConnector.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// What the controller tests of every receiver family of the ASCII command protocol share: a fake
// receiver announced on the private test network, and the checks that hold for each family's
// controller alike. The checks use QCOMPARE and friends, so they end at the first failure; call one
// as the last step of a test, or check QTest::currentTestFailed() after it.

namespace TestSupport {
namespace AsciiReceiverChecks {

// The fakes listen on the network's second address and announce themselves from there to the
// multicast group, which the controllers' scanners have joined on every interface of the namespace.
inline const QHostAddress &Peer()
{
    static const QHostAddress s_peer(QStringLiteral("10.213.0.2"));
    return s_peer;
}

// Loading a receiver over the test network can take a while on a loaded machine.
constexpr int s_nLoadTimeoutMs = 20000;

// A fake receiver on the test network, the heartbeat sender that announces it, and how many times a
// controller connected to it.
struct Announced_t
{
    std::unique_ptr<FakeAsciiReceiver> pFake;
    std::unique_ptr<FakeHeartbeatSender> pSender;
    int nConnections = 0;
};

// With a settings block the receiver is reached at the heartbeat's source port, so the heartbeat then
// goes out from the fake's own TCP port. Null when the fake or its sender cannot bind.
inline std::unique_ptr<Announced_t> Announce(const FakeReceiverProfile &profile, quint16 nTcpPort = 0,
                                             bool fSettingsBlock = true)
{
    auto pAnnounced = std::make_unique<Announced_t>();
    pAnnounced->pFake = std::make_unique<FakeAsciiReceiver>(profile);
    if (!pAnnounced->pFake->Listen(Peer(), nTcpPort))
        return nullptr;
    Announced_t *pRaw = pAnnounced.get();
    QObject::connect(pAnnounced->pFake.get(), &FakeAsciiReceiver::ClientConnected, [pRaw]() { ++pRaw->nConnections; });
    pAnnounced->pSender = std::make_unique<FakeHeartbeatSender>();
    if (!pAnnounced->pSender->Bind(Peer(), fSettingsBlock ? pAnnounced->pFake->Port() : 0))
        return nullptr;
    return pAnnounced;
}

inline QVariantMap SomeSettings()
{
    return {{QStringLiteral("name"), QStringLiteral("rack-3")}};
}

// The family, the default tree, the scanner's period and its start and stop, and the refusal of a
// payload without destination (pNoDestination) and of a null one.
inline void CheckControllerBasics(Orvo::Rezize::AsciiReceiverController &controller, const QString &sFamily,
                                  const Orvo::DevicePayload::Ptr_t &pNoDestination)
{
    QCOMPARE(controller.GetFamily(), sFamily);
    const QSharedPointer<Orvo::DeviceAttributes> pDefault = controller.GetDefaultAttributesMap();
    QVERIFY(pDefault->Contains(QStringLiteral("deviceModel")));
    QCOMPARE(pDefault->GetValue(QStringLiteral("family")).toString(), QString());
    controller.SetScannerPeriod(3000);
    QCOMPARE(controller.GetScanner().GetPeriod(), 3000u);
    controller.StopScanner();
    QVERIFY(!controller.GetScanner().IsActive());
    controller.StartScanner();
    QVERIFY(controller.GetScanner().IsActive());

    MessageCatcher catcher;
    controller.RequestSendDevicePayload(pNoDestination);
    controller.RequestSendDevicePayload(nullptr);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring a device payload without destination")}), 1);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring an empty device payload")}), 1);
}

// A loaded receiver is kept alive by asking for its model every scanner period; a dropped link
// removes it, and its next heartbeat (of model sModel) brings it back.
inline void CheckLinkLossRemovesTheReceiver(Orvo::Rezize::AsciiReceiverController &controller,
                                            const FakeReceiverProfile &profile, const QString &sModel)
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(profile);
    QVERIFY(pAnnounced);
    QSignalSpy added(&controller, &Orvo::DeviceController::DeviceAdded);
    QSignalSpy removed(&controller, &Orvo::DeviceController::DeviceRemoved);
    controller.SetScannerPeriod(300);
    controller.StartScanner();
    const QByteArray heartbeat = FakeHeartbeatSender::Heartbeat(QStringLiteral("gone"), sModel, SomeSettings());
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);

    pAnnounced->pFake->ClearCommands();
    QTRY_VERIFY(pAnnounced->pFake->CommandCount(QStringLiteral("< GET MODEL >")) >= 2);

    pAnnounced->pFake->DropLink();
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), controller.GetFamily());
    QCOMPARE(removed.first().at(1).toString(), QStringLiteral("gone"));
    QCOMPARE(controller.GetDeviceIds(), QStringList());

    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, s_nLoadTimeoutMs);
    QCOMPARE(added.at(1).at(1).toString(), QStringLiteral("gone"));
}

// Only the scanner's UDP connectors are converted; any other kind goes on to the device, whose Init
// fails (logged with sRefusal), so the base forgets it: a find of the same id within the back-off is
// not followed, a later one tries again.
inline void CheckConnectorOfAnotherKindIsForgotten(Orvo::Rezize::AsciiReceiverController &controller,
                                                   const QString &sRefusal)
{
    MessageCatcher catcher(MessageCatcher::PassOn::AllButWarnings);
    const Orvo::Connector::Ptr_t pDummy = QSharedPointer<Orvo::DummyConnector>::create(QStringLiteral("odd"));
    const auto find = [&]() {
        return QMetaObject::invokeMethod(
            &controller, "OnConnectorFound", Q_ARG(Orvo::Connector::Ptr_t, pDummy),
            Q_ARG(Orvo::ExternalDevicePayload::Ptr_t, Orvo::ExternalDevicePayload::Ptr_t::create()));
    };
    const QString sFailed = QStringLiteral("Failed to initialize device - ") + controller.GetFamily();
    QElapsedTimer sinceFailure;
    for (int nAttempt = 1; nAttempt <= 2; ++nAttempt) {
        QVERIFY(find());
        QTRY_COMPARE(catcher.Count({sFailed}), nAttempt);
        QTRY_COMPARE(catcher.Count({sRefusal, QStringLiteral("odd")}), nAttempt);
        // The failure reaches the controller's thread before the next find.
        ConnectorTest::Spin(50);
        sinceFailure.start();
        if (nAttempt == 1) {
            QVERIFY(find());
            ConnectorTest::Spin(50);
            if (sinceFailure.elapsed() < Orvo::Rezize::AsciiReceiverController::s_nFirstRetryMs)
                QCOMPARE(catcher.Count({sFailed}), 1);
            while (sinceFailure.elapsed() <= Orvo::Rezize::AsciiReceiverController::s_nFirstRetryMs)
                ConnectorTest::Spin(20);
        }
    }
    QCOMPARE(controller.GetDeviceIds(), QStringList());
}

} // namespace AsciiReceiverChecks
} // namespace TestSupport
