#pragma once

// The EM 3732 receivers that the measured runs (sonavik_show_run, bench_device_memory) run as their
// peers: a fake receiver whose antenna and audio readings move with every stream report it sends,
// and the addresses such peers need on the peer's side of the private network's veth pair (the
// application tells EM 3732 receivers apart by address).
//
// Ownership: a peer owns its fake and its report timer; the caller starts the timer when and as
// often as it wants reports. Thread: the peers' process's thread. Failure: a fake that cannot start
// is the caller's to report; AddPeerAddresses names the address it could not add.

#include "tests/support/em373x/FakeEm3732.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace BenchEmPeers {

using TestSupport::FakeEm3732;

struct EmPeer
{
    std::unique_ptr<FakeEm3732> pFake;
    std::unique_ptr<QTimer> pReportTimer;
    quint16 nReading = 0;
};

// A peer with the identity given, whose report timer, once started, sends a report of both
// channels with readings that move.
inline std::unique_ptr<EmPeer> MakeEmPeer(const FakeEm3732::Identity_t &identity)
{
    auto pPeer = std::make_unique<EmPeer>();
    pPeer->pFake = std::make_unique<FakeEm3732>(identity);
    pPeer->pReportTimer = std::make_unique<QTimer>();
    EmPeer *pRaw = pPeer.get();
    QObject::connect(pRaw->pReportTimer.get(), &QTimer::timeout, [pRaw]() {
        ++pRaw->nReading;
        for (const int nChannel : {1, 2}) {
            FakeEm3732::Channel_t &channel = pRaw->pFake->Channel(nChannel);
            channel.rssiA = quint16(40 + (pRaw->nReading * 3 + nChannel) % 40);
            channel.rssiB = quint16(35 + (pRaw->nReading * 5 + nChannel) % 40);
            channel.audioLevelRms = quint16(100 + (pRaw->nReading * 11) % 200);
            pRaw->pFake->SendStreamReport(nChannel);
        }
    });
    return pPeer;
}

// Adds each address that the machine does not have yet to the interface (/24).
inline bool AddPeerAddresses(const QList<QHostAddress> &addresses, const QString &szInterface, QString &sError)
{
    const QList<QHostAddress> present = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        if (present.contains(address))
            continue;
        const int nResult = QProcess::execute(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"),
                                                                     address.toString() + QStringLiteral("/24"),
                                                                     QStringLiteral("dev"), szInterface});
        if (nResult != 0) {
            sError = QStringLiteral("cannot add %1 to %2").arg(address.toString(), szInterface);
            return false;
        }
    }
    return true;
}

} // namespace BenchEmPeers
