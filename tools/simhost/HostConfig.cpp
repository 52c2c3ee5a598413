/*
 * Builds, reads and checks the settings of a simulation host, and decides whether the process may
 * start one on a given network interface. The command line and the JSON text both write into a
 * HostConfig that the caller owns; the command line loads its JSON file first and then lays its
 * own options on top. Neither reader calls Validate, so a successful read only means the input
 * could be parsed, and ids, ports and totals still have to be checked. The network check is split
 * in two: one step collects facts from the kernel, the other decides from those facts alone and
 * refuses when they are incomplete.
 */
#include "tools/simhost/HostConfig.h"

#include "core/Utils.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSet>

#include <cstring>
#include <vector>

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvo {
namespace SimHost {

namespace {

constexpr uint nMaxGatewayId = 0xFFFF;
// 0xFF00 and above are the group and broadcast addresses of the transmitters.
constexpr uint nMaxTransmitterId = 0xFEFF;

// Accepts only the canonical spelling of a number: "7001" passes, while "07001", "+7001" and "0"
// fail, because the number is converted back and compared with the text. This lets Validate find
// duplicates by comparing id strings, as two spellings of one number cannot both pass. The output
// is left alone on failure.
bool ReadDecimal(const QString &sText, uint nMax, uint &value)
{
    bool fOk = false;
    const uint number = sText.toUInt(&fOk, 10);
    if (!fOk || number == 0 || number > nMax || QString::number(number) != sText)
        return false;
    value = number;
    return true;
}

// A JSON id as text: a string or a whole number.
QString IdText(const QJsonValue &value)
{
    // A fraction such as 1.5 has no exact integer and becomes "0", and a value that is neither
    // number nor string becomes an empty text. ReadDecimal refuses both, so a malformed id
    // surfaces in Validate instead of here.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// An absent key is a success that leaves count as it was, so callers put their default into count
// beforehand.
bool ReadCount(const QJsonObject &object, const QString &sKey, int &count, QString &sError)
{
    if (!object.contains(sKey))
        return true;
    const QJsonValue value = object.value(sKey);
    // toInteger gives 0 for a number that is not whole, so 1.5 is compared with 0 and refused.
    if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() != double(value.toInteger())) {
        sError = QStringLiteral("\"%1\" must be a whole number of at least 0").arg(sKey);
        return false;
    }
    // Capping comes before the narrowing cast: 5000000000 becomes 2147483647, where a plain cast
    // would wrap to 705032704 and look like an ordinary value.
    count = int(qMin<qint64>(value.toInteger(), std::numeric_limits<int>::max()));
    return true;
}

} // namespace

// Nothing is checked here, and the interface text is stored as given; an address is not turned
// into a name.
HostConfig HostConfig::Grid(const QString &sNetworkInterface, int gatewayCount, int transmittersPerGateway)
{
    HostConfig config;
    config.sNetworkInterface = sNetworkInterface;
    config.Generate(gatewayCount, transmittersPerGateway);
    return config;
}

// Replaces the whole gateway list. Ids and ports count up by one per gateway, and the transmitter
// counter runs on across gateways: 2 gateways with 3 transmitters each from 1001 get 1001 to 1003
// and 1004 to 1006. Id ranges are left to Validate.
void HostConfig::Generate(int gatewayCount, int transmittersPerGateway, uint firstGatewayId, uint firstTransmitterId,
                          uint firstPort)
{
    gateways.clear();
    uint transmitterId = firstTransmitterId;
    for (int i = 0; i < gatewayCount; ++i) {
        GatewaySpec gateway;
        gateway.sId = QString::number(firstGatewayId + uint(i));
        // Out-of-range values stay visible to Validate instead of wrapping into valid ones.
        gateway.port = static_cast<quint16>(qMin<uint>(firstPort + uint(i), 0xFFFFu));
        // Port 0 marks a port past the end of the range, which Validate refuses. Starting at
        // 65535, the second gateway computes 65536, is clamped to 65535 and then set to 0 here;
        // the clamp alone would report a duplicate port or hide the overflow.
        if (firstPort + uint(i) > 0xFFFFu)
            gateway.port = 0;
        for (int t = 0; t < transmittersPerGateway; ++t)
            gateway.transmitterIds.append(QString::number(transmitterId++));
        gateways.append(gateway);
    }
}

QStringList HostConfig::GetTransmitterIds() const
{
    QStringList ids;
    for (const GatewaySpec &gateway : gateways)
        ids.append(gateway.transmitterIds);
    return ids;
}

// Stops at the first problem and writes sError only then. It looks at the settings alone; whether
// the interface exists and may be used is decided by CheckPrivateNetwork.
bool HostConfig::Validate(QString &sError) const
{
    if (sNetworkInterface.isEmpty()) {
        sError = QStringLiteral("no network interface given (--interface)");
        return false;
    }
    if (gateways.isEmpty()) {
        sError = QStringLiteral("no gateway to simulate");
        return false;
    }
    // The interval has to fit in 16 bits. 0 passes, since it stands for the transmitters' own
    // default.
    if (heartbeatIntervalMs > 0xFFFF) {
        sError = QStringLiteral("heartbeat interval %1 ms is above 65535 ms").arg(heartbeatIntervalMs);
        return false;
    }
    // These sets live across the whole loop, so a transmitter id may not appear under two gateways
    // either, even with a shared radio. To let several gateways hear one transmitter, set
    // fSharedRadio instead of listing it twice.
    QSet<QString> gatewayIds;
    QSet<quint16> ports;
    QSet<QString> transmitterIds;
    for (const GatewaySpec &gateway : gateways) {
        uint number = 0;
        if (!ReadDecimal(gateway.sId, nMaxGatewayId, number)) {
            sError = QStringLiteral("gateway id \"%1\" is not a decimal number from 1 to 65535").arg(gateway.sId);
            return false;
        }
        if (gatewayIds.contains(gateway.sId)) {
            sError = QStringLiteral("gateway id %1 is given twice").arg(gateway.sId);
            return false;
        }
        gatewayIds.insert(gateway.sId);
        // Port 0 also covers a port that was missing or too large in the input, as the readers
        // turn both into 0.
        if (gateway.port == 0 || ports.contains(gateway.port)) {
            sError = QStringLiteral("gateway %1 needs a TCP port of its own from 1 to 65535").arg(gateway.sId);
            return false;
        }
        ports.insert(gateway.port);
        for (const QString &sTransmitterId : gateway.transmitterIds) {
            if (!ReadDecimal(sTransmitterId, nMaxTransmitterId, number)) {
                sError =
                    QStringLiteral("transmitter id \"%1\" is not a decimal number from 1 to 65279").arg(sTransmitterId);
                return false;
            }
            if (transmitterIds.contains(sTransmitterId)) {
                sError = QStringLiteral("transmitter id %1 is given twice").arg(sTransmitterId);
                return false;
            }
            transmitterIds.insert(sTransmitterId);
        }
    }
    // The limit applies to the sum over all gateways, which the set size gives because duplicates
    // have already been refused.
    if (transmitterIds.size() > nMaxTransmitters) {
        sError = QStringLiteral("more than %1 transmitters").arg(nMaxTransmitters);
        return false;
    }
    return true;
}

// Settings are written as they are read, so after a failure config may hold a mixture of old and
// new values and should be discarded.
bool ReadJsonConfig(const QByteArray &json, HostConfig &config, QString &sError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON with a list at the top level ends up here as well, without a parse error, which
    // is why the message below has two forms.
    if (document.isNull() || !document.isObject()) {
        sError =
            parseError.error != QJsonParseError::NoError
                ? QStringLiteral("invalid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)
                : QStringLiteral("the configuration is not a JSON object");
        return false;
    }
    const QJsonObject object = document.object();
    // A value that is not a string becomes an empty name, which Validate refuses.
    if (object.contains(QStringLiteral("networkInterface")))
        config.sNetworkInterface = object.value(QStringLiteral("networkInterface")).toString();
    // Starts from the present interval so that an absent key writes the same value back.
    int interval = int(config.heartbeatIntervalMs);
    if (!ReadCount(object, QStringLiteral("heartbeatInterval"), interval, sError))
        return false;
    config.heartbeatIntervalMs = uint(interval);
    if (object.contains(QStringLiteral("applyConfiguration")))
        config.fApplyConfiguration = object.value(QStringLiteral("applyConfiguration")).toBool();
    if (object.contains(QStringLiteral("sharedRadio")))
        config.fSharedRadio = object.value(QStringLiteral("sharedRadio")).toBool();

    // An explicit list wins: this branch returns before the generated form is looked at, so
    // "gatewayCount" and its companions have no effect beside "gateways".
    if (object.contains(QStringLiteral("gateways"))) {
        const QJsonValue value = object.value(QStringLiteral("gateways"));
        if (!value.isArray()) {
            sError = QStringLiteral("\"gateways\" must be a list");
            return false;
        }
        config.gateways.clear();
        for (const QJsonValue &entry : value.toArray()) {
            // An entry that is not an object reads as an empty one; its id is then empty and
            // Validate refuses it.
            const QJsonObject gatewayObject = entry.toObject();
            GatewaySpec gateway;
            gateway.sId = IdText(gatewayObject.value(QStringLiteral("id")));
            int port = 0;
            if (!ReadCount(gatewayObject, QStringLiteral("port"), port, sError))
                return false;
            // Without this test the cast would wrap, and 68558 would silently become port 3022. 0
            // makes Validate refuse it instead.
            gateway.port = port > 0xFFFF ? 0 : static_cast<quint16>(port);
            for (const QJsonValue &transmitter : gatewayObject.value(QStringLiteral("transmitters")).toArray())
                gateway.transmitterIds.append(IdText(transmitter));
            config.gateways.append(gateway);
        }
        return true;
    }
    // -1 means that "gatewayCount" is absent. The other generated keys are then still checked for
    // their form but change nothing, and the gateways already in config stay.
    int gatewayCount = -1;
    // The JSON default is no transmitters, unlike the command line's default of one:
    // "gatewayCount": 2 alone gives two gateways that hear nothing.
    int perGateway = 0;
    int firstGateway = int(HostConfig::nDefaultFirstGatewayId);
    int firstTransmitter = int(HostConfig::nDefaultFirstTransmitterId);
    int firstPort = int(HostConfig::nDefaultFirstPort);
    if (!ReadCount(object, QStringLiteral("gatewayCount"), gatewayCount, sError)
        || !ReadCount(object, QStringLiteral("transmittersPerGateway"), perGateway, sError)
        || !ReadCount(object, QStringLiteral("firstGatewayId"), firstGateway, sError)
        || !ReadCount(object, QStringLiteral("firstTransmitterId"), firstTransmitter, sError)
        || !ReadCount(object, QStringLiteral("firstPort"), firstPort, sError))
        return false;
    if (gatewayCount >= 0)
        config.Generate(gatewayCount, perGateway, uint(firstGateway), uint(firstTransmitter), uint(firstPort));
    return true;
}

// The order matters: help first, then the configuration file, then the single options that
// override it, and the device layout last. On true the caller should look at fHelp before using
// config, because a help request returns before any setting is read.
bool ReadCommandLine(const QStringList &arguments, HostConfig &config, bool &fHelp, QString &sError)
{
    fHelp = false;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs simulated Zelt gateways and transmitters inside the private test network. "
                       "Prints \"ready\" when every device is up; SIGINT or SIGTERM end it."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption configFile(QStringLiteral("config"), QStringLiteral("A JSON configuration file."),
                                        QStringLiteral("file"));
    const QCommandLineOption networkInterface(QStringLiteral("interface"),
                                              QStringLiteral("The network interface (sv-veth0 or sv-veth1)."),
                                              QStringLiteral("name"));
    const QCommandLineOption gatewayCount(QStringLiteral("gateways"), QStringLiteral("Number of gateways (1)."),
                                          QStringLiteral("n"));
    const QCommandLineOption perGateway(QStringLiteral("transmitters-per-gateway"),
                                        QStringLiteral("Transmitters heard by each gateway (1)."), QStringLiteral("n"));
    const QCommandLineOption firstGateway(QStringLiteral("first-gateway-id"),
                                          QStringLiteral("Id of the first gateway (7001)."), QStringLiteral("id"));
    const QCommandLineOption firstTransmitter(QStringLiteral("first-transmitter-id"),
                                              QStringLiteral("Id of the first transmitter (1001)."),
                                              QStringLiteral("id"));
    const QCommandLineOption firstPort(QStringLiteral("port"), QStringLiteral("TCP port of the first gateway (3022)."),
                                       QStringLiteral("port"));
    const QCommandLineOption interval(QStringLiteral("heartbeat-interval"),
                                      QStringLiteral("The transmitters' sleep/wake interval in ms (1500)."),
                                      QStringLiteral("ms"));
    const QCommandLineOption sharedRadio(QStringLiteral("shared-radio"),
                                         QStringLiteral("Every gateway hears every transmitter."));
    const QCommandLineOption ignoreConfiguration(QStringLiteral("ignore-configuration"),
                                                 QStringLiteral("The transmitters ignore what the application sends."));
    parser.addOptions({help, configFile, networkInterface, gatewayCount, perGateway, firstGateway, firstTransmitter,
                       firstPort, interval, sharedRadio, ignoreConfiguration});
    // parse reports errors through its result, while the parser's process call would print the
    // message and end the program itself.
    if (!parser.parse(arguments)) {
        sError = parser.errorText();
        return false;
    }
    // Checked ahead of the remaining arguments, so "--help" still works beside a stray argument or
    // an unreadable configuration file.
    if (parser.isSet(help)) {
        fHelp = true;
        sError = parser.helpText();
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        sError = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(configFile)) {
        QFile file(parser.value(configFile));
        if (!file.open(QIODevice::ReadOnly)) {
            sError = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        if (!ReadJsonConfig(file.readAll(), config, sError))
            return false;
    }
    // Negative, empty or non-numeric text fails the conversion, and value is written only on
    // success. Ranges are not tested here.
    const auto number = [&parser, &sError](const QCommandLineOption &option, uint &value) {
        bool fOk = false;
        const uint parsed = parser.value(option).toUInt(&fOk, 10);
        if (!fOk) {
            sError = QStringLiteral("--%1 needs a whole number").arg(option.names().first());
            return false;
        }
        value = parsed;
        return true;
    };
    if (parser.isSet(networkInterface))
        config.sNetworkInterface = parser.value(networkInterface);
    if (parser.isSet(interval) && !number(interval, config.heartbeatIntervalMs))
        return false;
    // The two switches work in one direction only: the command line can turn the shared radio on
    // and the configuration off, but cannot undo either when the file has set it.
    if (parser.isSet(sharedRadio))
        config.fSharedRadio = true;
    if (parser.isSet(ignoreConfiguration))
        config.fApplyConfiguration = false;
    const bool fLayout = parser.isSet(gatewayCount) || parser.isSet(perGateway) || parser.isSet(firstGateway)
                         || parser.isSet(firstTransmitter) || parser.isSet(firstPort);
    // A single layout option discards the file's whole gateway list, and the options not given
    // take the built-in defaults, not the file's values. With a file of five gateways, "--port
    // 4000" yields one gateway 7001 on port 4000 with transmitter 1001. The defaults also apply
    // when no gateway has been configured at all.
    if (fLayout || config.gateways.isEmpty()) {
        uint gateways = 1;
        uint transmitters = 1;
        uint gatewayId = HostConfig::nDefaultFirstGatewayId;
        uint transmitterId = HostConfig::nDefaultFirstTransmitterId;
        uint port = HostConfig::nDefaultFirstPort;
        if ((parser.isSet(gatewayCount) && !number(gatewayCount, gateways))
            || (parser.isSet(perGateway) && !number(perGateway, transmitters))
            || (parser.isSet(firstGateway) && !number(firstGateway, gatewayId))
            || (parser.isSet(firstTransmitter) && !number(firstTransmitter, transmitterId))
            || (parser.isSet(firstPort) && !number(firstPort, port)))
            return false;
        // Bounds the work before Generate builds its lists and keeps the casts to int in range. It
        // limits each number by itself: 1000 gateways with 100 transmitters pass here, and
        // Validate then refuses the total of 100000.
        if (gateways > 1000 || transmitters > uint(HostConfig::nMaxTransmitters)) {
            sError = QStringLiteral("too many devices");
            return false;
        }
        config.Generate(int(gateways), int(transmitters), gatewayId, transmitterId, port);
    }
    return true;
}

namespace {

// readlink does not end the text with a zero byte, so the returned length sets the end of the
// string. A failure gives an empty text, which CheckPrivateNetwork tests for.
QString NamespaceLink(const char *path)
{
    char buffer[128];
    const ssize_t length = ::readlink(path, buffer, sizeof(buffer) - 1);
    return length > 0 ? QString::fromLatin1(buffer, int(length)) : QString();
}

// Every link of this namespace from one RTM_GETLINK dump over a netlink socket (which, unlike
// /sys/class/net, always shows the caller's own namespace).
bool ReadLinks(QList<NetworkFacts::Interface> &interfaces)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return false;
    struct Request
    {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    // The length covers the header and the ifinfomsg, 16 bytes each, so 32 bytes are sent.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    // The dump flag asks for all links instead of one; the kernel answers with a series of
    // messages closed by NLMSG_DONE.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.info.ifi_family = AF_UNSPEC;
    // The port id stays 0, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool fOk =
        ::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof(kernel))
        == ssize_t(request.header.nlmsg_len);
    bool fDone = false;
    std::vector<char> buffer(64 * 1024);
    // One dump may take several datagrams, and each datagram may hold several messages, so reading
    // goes on until NLMSG_DONE has been seen. Stopping after the first datagram could miss
    // interfaces that the network check must judge.
    while (fOk && !fDone) {
        const ssize_t length = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (length <= 0) {
            fOk = false;
            break;
        }
        int remaining = int(length);
        for (auto *pHeader = reinterpret_cast<nlmsghdr *>(buffer.data()); NLMSG_OK(pHeader, remaining);
             pHeader = NLMSG_NEXT(pHeader, remaining)) {
            if (pHeader->nlmsg_type == NLMSG_DONE) {
                fDone = true;
                break;
            }
            // This break leaves only the inner loop; clearing fOk is what ends the outer one.
            if (pHeader->nlmsg_type == NLMSG_ERROR) {
                fOk = false;
                break;
            }
            if (pHeader->nlmsg_type != RTM_NEWLINK)
                continue;
            const auto *pInfo = static_cast<const ifinfomsg *>(NLMSG_DATA(pHeader));
            NetworkFacts::Interface link;
            link.index = pInfo->ifi_index;
            link.fLoopback = (pInfo->ifi_flags & IFF_LOOPBACK) != 0;
            int attributesLength = int(IFLA_PAYLOAD(pHeader));
            // RTA_NEXT lowers attributesLength as it advances, and RTA_OK uses the rest to keep
            // the walk inside this message.
            for (auto *pAttribute = IFLA_RTA(pInfo); RTA_OK(pAttribute, attributesLength);
                 pAttribute = RTA_NEXT(pAttribute, attributesLength)) {
                const auto *pData = static_cast<const char *>(RTA_DATA(pAttribute));
                const int dataLength = int(RTA_PAYLOAD(pAttribute));
                switch (pAttribute->rta_type) {
                // The attribute carries a closing zero byte; qstrnlen leaves it out of the name
                // and never reads past the payload.
                case IFLA_IFNAME: link.sName = QString::fromLocal8Bit(pData, int(qstrnlen(pData, dataLength))); break;
                // For a veth this attribute holds the interface index of the peer. It is copied
                // bytewise after a length test, so neither alignment nor a short payload matters.
                case IFLA_LINK:
                    if (dataLength >= int(sizeof(int)))
                        std::memcpy(&link.peerIndex, pData, sizeof(int));
                    break;
                // The kernel adds this attribute only when the linked device lives in another
                // namespace, so its presence is the answer and its value is not read.
                case IFLA_LINK_NETNSID: link.fPeerElsewhere = true; break;
                // The kind is nested one level deeper, as an attribute inside this one, and needs
                // a walk with a length of its own. A device that reports no kind keeps an empty
                // sKind and so cannot pass as a veth.
                case IFLA_LINKINFO: {
                    int infoLength = dataLength;
                    for (auto *pInfoAttribute = static_cast<rtattr *>(RTA_DATA(pAttribute));
                         RTA_OK(pInfoAttribute, infoLength); pInfoAttribute = RTA_NEXT(pInfoAttribute, infoLength)) {
                        if (pInfoAttribute->rta_type != IFLA_INFO_KIND)
                            continue;
                        const auto *pKind = static_cast<const char *>(RTA_DATA(pInfoAttribute));
                        link.sKind = QString::fromLatin1(pKind, int(qstrnlen(pKind, int(RTA_PAYLOAD(pInfoAttribute)))));
                    }
                    break;
                }
                default: break;
                }
            }
            interfaces.append(link);
        }
    }
    ::close(fd);
    // Both are needed: a dump that broke off leaves a partial list in interfaces, and the false
    // result keeps callers from relying on it.
    return fOk && fDone;
}

} // namespace

NetworkFacts ReadNetworkFacts()
{
    NetworkFacts facts;
    facts.sOwnNamespace = NamespaceLink("/proc/self/ns/net");
    facts.sInitNamespace = NamespaceLink("/proc/1/ns/net");
    facts.fInterfacesRead = ReadLinks(facts.interfaces);
    // The link dump is read without addresses, so they are looked up by name in a second pass once
    // all the links are known.
    for (NetworkFacts::Interface &link : facts.interfaces)
        link.fHasIpv4 = !Utils::GetLocalIpAddress(link.sName).isNull();
    return facts;
}

// Works from facts alone, without system calls, so it can be run on made-up facts. Anything that
// cannot be established leads to a refusal, except an unreadable namespace of process 1, where the
// interface check below has to decide.
bool CheckPrivateNetwork(const NetworkFacts &facts, const QString &sNetworkInterface, QString &sError)
{
    const QString sRefusal = QStringLiteral("refusing to start outside the private test network (run it through "
                                            "scripts/netns-run): ");
    if (facts.sOwnNamespace.isEmpty()) {
        sError = sRefusal + QStringLiteral("the network namespace of this process cannot be read");
        return false;
    }
    if (!facts.sInitNamespace.isEmpty() && facts.sInitNamespace == facts.sOwnNamespace) {
        sError = sRefusal + QStringLiteral("this process shares the network namespace of process 1");
        return false;
    }
    // Even a new namespace has a loop-back interface, so an empty list counts as a failed read and
    // not as a network without exits.
    if (!facts.fInterfacesRead || facts.interfaces.isEmpty()) {
        sError = sRefusal + QStringLiteral("the network interfaces cannot be read");
        return false;
    }
    // The map points into facts.interfaces, which stays unchanged for the length of this call.
    QHash<int, const NetworkFacts::Interface *> byIndex;
    for (const NetworkFacts::Interface &link : facts.interfaces)
        byIndex.insert(link.index, &link);
    // Every interface is examined, not just the requested one, since a single way out is enough to
    // refuse.
    for (const NetworkFacts::Interface &link : facts.interfaces) {
        if (link.fLoopback)
            continue;
        // An index that is not in the map gives a null pointer, which the next test refuses.
        const NetworkFacts::Interface *pPeer = byIndex.value(link.peerIndex);
        // The pair must point at each other: index 2 with peer 3 and index 3 with peer 2 pass.
        // Indexes are numbered per namespace, so a peer elsewhere may have the same index as a
        // local device; without the fPeerElsewhere tests such a veth could seem to be paired here.
        const bool fContainedVeth = link.sKind == QStringLiteral("veth") && !link.fPeerElsewhere && pPeer
                                    && pPeer != &link && pPeer->sKind == QStringLiteral("veth")
                                    && !pPeer->fPeerElsewhere && pPeer->peerIndex == link.index;
        if (!fContainedVeth) {
            sError = sRefusal + QStringLiteral("interface \"%1\" can lead out of this namespace").arg(link.sName);
            return false;
        }
    }
    // Runs only after the whole namespace has passed. The loop-back is not skipped this time, so
    // it can be chosen if it has an IPv4 address.
    for (const NetworkFacts::Interface &link : facts.interfaces) {
        if (link.sName != sNetworkInterface)
            continue;
        if (!link.fHasIpv4) {
            sError = QStringLiteral("\"%1\" has no IPv4 address that a simulated gateway could listen on")
                         .arg(sNetworkInterface);
            return false;
        }
        return true;
    }
    sError = QStringLiteral("refusing to start on \"%1\": no interface of this namespace").arg(sNetworkInterface);
    return false;
}

// Reads the facts afresh on each call; the answer describes the namespace at that moment and does
// not follow later changes.
bool CheckPrivateNetwork(const QString &sNetworkInterface, QString &sError)
{
    return CheckPrivateNetwork(ReadNetworkFacts(), sNetworkInterface, sError);
}

// CheckPrivateNetwork compares interface names, so an address has to be translated here before it
// is passed on. An IPv6 address comes back unchanged, just like a name.
QString InterfaceNameOf(const QString &sText)
{
    const QHostAddress address(sText);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return sText;
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
            if (entry.ip().isEqual(address))
                return networkInterface.name();
        }
    }
    return sText;
}

} // namespace SimHost
} // namespace Orvo
