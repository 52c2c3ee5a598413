// The discovery heartbeat of the Rezize (and Kv70) receivers: the linear matcher gives the same cid
// as the heartbeat pattern through Utils::QMatch, for both families' function prefixes, and long
// heartbeats cost linear time.
//
// Input: byte 0 is not used (it keeps the layout of the other Rezize targets), the rest is the datagram.

#include "RezizeFuzzSupport.h"

#include "core/Utils.h"
#include "devices/ascii/AsciiProtocol.h"

using namespace Orvo;
namespace Protocol = Orvo::Rezize::AsciiProtocol;

SONAVIK_FUZZ_TARGET(input, size)
{
    if (size < 1)
        return;
    const QByteArray datagram = input.mid(1);
    const QString text = QString::fromLatin1(datagram);
    for (const QString &sPrefix : {QStringLiteral("AD4"), QStringLiteral("Orvo")}) {
        QString sCid = QStringLiteral("\x01untouched");
        const bool fMatch = Protocol::ParseHeartbeat(text, sPrefix, sCid);
        // The pattern through the regular expression engine, on inputs short enough for its
        // backtracking (its match limit would end longer searches early).
        if (datagram.size() <= 512) {
            const QStringList captures = Utils::QMatch(text, Protocol::s_sHeartbeatPattern.arg(sPrefix));
            FUZZ_CHECK(fMatch == (captures.size() == 1));
            if (fMatch)
                FUZZ_CHECK(sCid == captures.first());
        }
        if (!fMatch)
            FUZZ_CHECK(sCid == QStringLiteral("\x01untouched"));
    }
    if (RezizeFuzz::ScaleRequested(input)) {
        RezizeFuzz::CheckBoundedWork(datagram, datagram.size() / 2, [](const QByteArray &bytes) {
            QString sCid;
            Protocol::ParseHeartbeat(QString::fromLatin1(bytes), QStringLiteral("AD4"), sCid);
        });
    }
}
