#include "devices/Multicast.h"

#include "core/Utils.h"

#include <QNetworkInterface>
#include <QUdpSocket>

namespace Orvo {
namespace Multicast {

bool CanMulticast(const QNetworkInterface &networkInterface)
{
    return networkInterface.flags().testFlag(QNetworkInterface::CanMulticast);
}

int JoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &failureText)
{
    if (group.isNull())
        return 0;
    int joined = 0;
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (!CanMulticast(networkInterface))
            continue;
        if (socket.joinMulticastGroup(group, networkInterface)) {
            ++joined;
            continue;
        }
        Utils::LogDebug({failureText, networkInterface.humanReadableName(), group.toString(),
                         QString::number(static_cast<int>(socket.error()))});
    }
    return joined;
}

int RejoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &joinedText)
{
    if (group.isNull())
        return 0;
    int joined = 0;
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (CanMulticast(networkInterface) && socket.joinMulticastGroup(group, networkInterface)) {
            ++joined;
            Utils::LogDebug({joinedText, networkInterface.humanReadableName(), group.toString()});
        }
    }
    return joined;
}

void LeaveOnEveryInterface(QUdpSocket &socket, const QHostAddress &group)
{
    if (group.isNull() || socket.state() != QAbstractSocket::BoundState)
        return;
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (CanMulticast(networkInterface))
            socket.leaveMulticastGroup(group, networkInterface);
    }
}

} // namespace Multicast
} // namespace Orvo
