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

// Whether this process runs inside the project's private test network namespace and sNetworkInterface
// is one of its interfaces with an IPv4 address: SONAVIK_IN_NETNS=1 and exactly the interfaces lo,
// sv-veth0 and sv-veth1 (as scripts/netns-run checks them). The host refuses to start otherwise, so
// that nothing it sends can reach a real network.
bool CheckPrivateNetwork(const QString &sNetworkInterface, QString &sError);

} // namespace SimHost
} // namespace Orvo
