#pragma once

#include <QHostAddress>
#include <QString>

class QNetworkInterface;
class QUdpSocket;

namespace Orvo {
namespace Multicast {

// Membership of a bound UDP socket in a multicast group on every multicast-capable interface of
// the machine (NetworkInterfaceList, listed at most once a second), for the connectors and
// scanners that listen to a group. The socket stays the caller's; these calls only join or leave.
// Call them on the socket's thread. A null group does nothing.

bool CanMulticast(const QNetworkInterface &networkInterface);

// Joins on every capable interface. Each interface that refuses is logged (debug): failureText, the
// interface's name, the group, the socket error. The number of interfaces joined.
int JoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &failureText);

// Joins again on every capable interface, for interfaces that appeared since the last join: the ones
// that are members already refuse, silently. Each interface that joins is logged (debug): joinedText,
// the interface's name, the group. The number of interfaces joined.
int RejoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &joinedText);

// Leaves on every capable interface; only a bound socket can be a member, so an unbound one is left
// alone.
void LeaveOnEveryInterface(QUdpSocket &socket, const QHostAddress &group);

} // namespace Multicast
} // namespace Orvo
