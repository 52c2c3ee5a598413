#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Orvo {
namespace SimHost {

// What a simulation host runs: simulated Zelt gateways, each with the simulated transmitters its
// radio hears, on one network interface of the private test network.
//
// JSON form (every key optional but "networkInterface"):
//   {
//     "networkInterface": "sv-veth1",
//     "heartbeatInterval": 1500,        // the transmitters' "sleepWakeInterval" in ms (0: their own)
//     "applyConfiguration": true,       // the transmitters obey the frames the application sends
//     "sharedRadio": false,             // true: every gateway hears every transmitter
//     "gateways": [ { "id": "7001", "port": 3022, "transmitters": ["1001", "1002"] } ]
//   }
// or, instead of "gateways", the generated form "gatewayCount", "transmittersPerGateway",
// "firstGatewayId", "firstTransmitterId" and "firstPort" (gateway i gets id, port and a block of
// transmitter ids counted on from the first ones).
//
// Ids are decimal: gateway ids 1 to 65535 (a gateway's serial number travels in 16 bits), transmitter
// ids 1 to 65279 (the ids above are group and broadcast addresses); all unique, and so are the ports.
struct GatewaySpec
{
    QString sId;
    quint16 port = 0;
    QStringList transmitterIds;
};

struct HostConfig
{
    static constexpr quint16 nDefaultFirstPort = 3022;
    static constexpr uint nDefaultFirstGatewayId = 7001;
    static constexpr uint nDefaultFirstTransmitterId = 1001;
    static constexpr int nMaxTransmitters = 10000;

    QString sNetworkInterface;
    QList<GatewaySpec> gateways;
    // 0 keeps the simulated transmitters' own default.
    uint heartbeatIntervalMs = 0;
    bool fApplyConfiguration = true;
    bool fSharedRadio = false;

    // gatewayCount gateways with transmittersPerGateway transmitters each, from the default ids and
    // ports, on that interface (its name or one of its IPv4 addresses).
    static HostConfig Grid(const QString &sNetworkInterface, int gatewayCount, int transmittersPerGateway);

    // Fills gateways in the generated form.
    void Generate(int gatewayCount, int transmittersPerGateway, uint firstGatewayId = nDefaultFirstGatewayId,
                  uint firstTransmitterId = nDefaultFirstTransmitterId, uint firstPort = nDefaultFirstPort);
    // Every transmitter id, gateway by gateway.
    QStringList GetTransmitterIds() const;
    // Whether the configuration can run; sError says why not.
    bool Validate(QString &sError) const;
};

// Reads the JSON form into config (keys it does not hold keep config's values).
bool ReadJsonConfig(const QByteArray &json, HostConfig &config, QString &sError);
// Reads the command line (the program name first): "--config FILE" and the options that override
// it; "--help" is reported through fHelp with the help text in sError.
bool ReadCommandLine(const QStringList &arguments, HostConfig &config, bool &fHelp, QString &sError);

// What the private-network check looks at: the network namespace of this process and of process 1
// (the machine's own, or the container's), and every network interface this namespace has.
struct NetworkFacts
{
    struct Interface
    {
        QString sName;
        int index = 0;
        bool fLoopback = false;
        // The link kind the kernel reports ("veth", "bridge", ...; empty for a physical device).
        QString sKind;
        // A veth's peer: its interface index and whether it lives in another namespace.
        int peerIndex = 0;
        bool fPeerElsewhere = false;
        bool fHasIpv4 = false;
    };

    // "net:[inode]" of /proc/self/ns/net; empty when it cannot be read.
    QString sOwnNamespace;
    // The same of /proc/1/ns/net; empty when it cannot be read (another user's process).
    QString sInitNamespace;
    // False when the interface list could not be read.
    bool fInterfacesRead = false;
    QList<Interface> interfaces;
};

// The facts of this process (netlink and /proc).
NetworkFacts ReadNetworkFacts();

// Whether a host may run on sNetworkInterface: the process must be in a network namespace of its
// own (when process 1's can be read it must differ), and nothing may lead out of that namespace:
// every interface in it is the loop-back or a veth whose peer is another veth of the same namespace
// (as scripts/netns-run makes them). The interface must be one of them with an IPv4 address. Names
// do not count: a namespace that holds a real device, a bridge, a tunnel or a veth into another
// namespace is refused whatever its interfaces are called.
bool CheckPrivateNetwork(const NetworkFacts &facts, const QString &sNetworkInterface, QString &sError);
bool CheckPrivateNetwork(const QString &sNetworkInterface, QString &sError);

// The name of the interface that holds this IPv4 address; sText itself when it is no address or no
// interface holds it (so that a host can be given an address instead of an interface name).
QString InterfaceNameOf(const QString &sText);

} // namespace SimHost
} // namespace Orvo
