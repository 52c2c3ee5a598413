/*
 * Joins a UDP socket to a multicast group, or takes it out, on each listed interface that can
 * multicast. The two joining calls share one loop and differ only in which outcome they log, while
 * leaving has a loop of its own. All of them walk the cached list of NetworkInterfaceList, so an
 * interface that has just appeared may be missed until the list is renewed.
 */
#include "devices/Multicast.h"

#include "core/Utils.h"
#include "devices/NetworkInterfaceList.h"

#include <QNetworkInterface>
#include <QUdpSocket>

namespace Orvo {
namespace Multicast {

bool CanMulticast(const QNetworkInterface &networkInterface)
{
    return networkInterface.flags().testFlag(QNetworkInterface::CanMulticast);
}

namespace {

// Selects the outcome worth a log line: refusals on a first join, successes on a repeated one,
// where refusals by present members are expected.
enum class Report
{
    Refusals,
    Joins,
};

// Tries each capable interface independently, so one refusal doesn't stop the rest. With three
// capable interfaces of which one refuses, the result is 2.
int JoinWhereCapable(QUdpSocket &socket, const QHostAddress &group, const QString &text, Report report)
{
    if (group.isNull())
        return 0;
    int joined = 0;
    const QList<QNetworkInterface> interfaces = NetworkInterfaceList::Get();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (!CanMulticast(networkInterface))
            continue;
        if (socket.joinMulticastGroup(group, networkInterface)) {
            ++joined;
            if (report == Report::Joins)
                Utils::LogDebug({text, networkInterface.humanReadableName(), group.toString()});
        } else if (report == Report::Refusals) {
            // The error is read right after the failed join, before another call on the socket can
            // replace it.
            Utils::LogDebug({text, networkInterface.humanReadableName(), group.toString(),
                             QString::number(static_cast<int>(socket.error()))});
        }
    }
    return joined;
}

} // namespace

int JoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &failureText)
{
    return JoinWhereCapable(socket, group, failureText, Report::Refusals);
}

// If two of three capable interfaces are members already and the third is new, this logs one line
// and returns 1.
int RejoinOnEveryInterface(QUdpSocket &socket, const QHostAddress &group, const QString &joinedText)
{
    return JoinWhereCapable(socket, group, joinedText, Report::Joins);
}

void LeaveOnEveryInterface(QUdpSocket &socket, const QHostAddress &group)
{
    // The state check comes before listing, so an unbound socket costs no interface query.
    if (group.isNull() || socket.state() != QAbstractSocket::BoundState)
        return;
    const QList<QNetworkInterface> interfaces = NetworkInterfaceList::Get();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (CanMulticast(networkInterface))
            socket.leaveMulticastGroup(group, networkInterface);
    }
}

} // namespace Multicast
} // namespace Orvo
