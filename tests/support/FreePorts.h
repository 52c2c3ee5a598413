#pragma once

// Free TCP ports for test peers that need several consecutive ones (simulated gateways count their
// ports on from the first). Needs Qt Network.

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

namespace TestSupport {

// The first of count consecutive TCP ports that are free on the address right now; 0 when there
// are none. The search starts at a place of this process's own, so that programs running side by
// side do not pick the same ports.
inline quint16 FreeTcpPorts(const QHostAddress &address, int count)
{
    for (quint16 first = 20000 + quint16(QCoreApplication::applicationPid() % 20000); first < 60000; first += 97) {
        bool fFree = true;
        for (int i = 0; i < count && fFree; ++i) {
            QTcpServer server;
            fFree = server.listen(address, quint16(first + i));
        }
        if (fFree)
            return first;
    }
    return 0;
}

} // namespace TestSupport
