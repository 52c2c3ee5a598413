// The simulation host's configuration (JSON file and command line) and its private-network guard:
// the decision on given facts, the facts of the test network, and the program's refusal.

#include "tools/simhost/HostConfig.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

// Checks how a host configuration is read from JSON and from command-line options, when Validate()
// turns one down, and how the network guard decides. Reading and validating are separate steps:
// the rows of the refused tests fail in the reader, while those of validation() must read without
// error and fail only afterwards. The guard is tried on hand-built NetworkFacts, then on the facts
// read from the test network, and the last two tests run the program itself for its exit code and
// error output. Qt Test fills each table from the slot of the same name with _data, and the
// metatype declared here lets NetworkFacts be a column of one.
Q_DECLARE_METATYPE(Orvo::SimHost::NetworkFacts)

using namespace Orvo::SimHost;

namespace {

// Puts a program name ahead of the options, as in the argument list of a real process, where the
// options begin at index 1.
QStringList Arguments(const QStringList &options)
{
    return QStringList{QStringLiteral("sonavik_simhost")} + options;
}

// A namespace as scripts/netns-run makes it: lo and a veth pair whose ends are both inside.
NetworkFacts PrivateFacts()
{
    NetworkFacts facts;
    // The two namespace texts must differ, as equal ones mean the namespace of process 1 and are
    // refused.
    facts.sOwnNamespace = QStringLiteral("net:[4026532500]");
    facts.sInitNamespace = QStringLiteral("net:[4026531840]");
    facts.fInterfacesRead = true;
    // The order of the fields is name, index, loop-back, kind, index of the peer, peer in another
    // namespace, has an IPv4 address. The two veth ends name each other: index 2 has peer 3 and
    // index 3 has peer 2. Several rows below change an entry by its position, so the order of this
    // list counts too.
    facts.interfaces = {
        {QStringLiteral("lo"), 1, true, QString(), 0, false, true},
        {QStringLiteral("sv-veth1"), 2, false, QStringLiteral("veth"), 3, false, true},
        {QStringLiteral("sv-veth0"), 3, false, QStringLiteral("veth"), 2, false, true},
    };
    return facts;
}

} // namespace

// The slots share no members: each builds its own configuration or facts, so they can run alone
// and in any order.
class TestHostConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonListsGateways()
    {
        HostConfig config;
        QString sError;
        // Ids are given both as text and as numbers here, and both forms must end up as the same
        // kind of text.
        QVERIFY2(ReadJsonConfig(R"({"networkInterface": "sv-veth1", "heartbeatInterval": 700,
                                    "applyConfiguration": false, "sharedRadio": true,
                                    "gateways": [{"id": "7001", "port": 3100, "transmitters": ["1001", 1002]},
                                                 {"id": 7002, "port": 3101}]})",
                                config, sError),
                 qPrintable(sError));
        QCOMPARE(config.sNetworkInterface, QStringLiteral("sv-veth1"));
        QCOMPARE(config.heartbeatIntervalMs, 700u);
        QVERIFY(!config.fApplyConfiguration);
        QVERIFY(config.fSharedRadio);
        QCOMPARE(config.gateways.size(), 2);
        QCOMPARE(config.gateways.at(0).sId, QStringLiteral("7001"));
        QCOMPARE(config.gateways.at(0).port, quint16(3100));
        QCOMPARE(config.gateways.at(0).transmitterIds, QStringList({"1001", "1002"}));
        QCOMPARE(config.gateways.at(1).sId, QStringLiteral("7002"));
        // A gateway without a transmitter list is allowed: it reads as an empty list and passes
        // Validate() below.
        QVERIFY(config.gateways.at(1).transmitterIds.isEmpty());
        QVERIFY2(config.Validate(sError), qPrintable(sError));
    }

    void jsonGeneratesGateways()
    {
        HostConfig config;
        QString sError;
        // No "gateways" list here: the counts and first values make the reader number the gateways
        // and transmitters itself.
        QVERIFY2(ReadJsonConfig(R"({"networkInterface": "sv-veth0", "gatewayCount": 2,
                                    "transmittersPerGateway": 3, "firstGatewayId": 100,
                                    "firstTransmitterId": 500, "firstPort": 4000})",
                                config, sError),
                 qPrintable(sError));
        QCOMPARE(config.gateways.size(), 2);
        // The second gateway has index 1, so its id is 100 + 1 and its port 4000 + 1.
        QCOMPARE(config.gateways.at(1).sId, QStringLiteral("101"));
        QCOMPARE(config.gateways.at(1).port, quint16(4001));
        // Transmitter ids run on across the gateways: the first takes 500 to 502, so the second
        // starts at 500 + 1 * 3 = 503.
        QCOMPARE(config.gateways.at(1).transmitterIds, QStringList({"503", "504", "505"}));
        QCOMPARE(config.GetTransmitterIds().size(), 6);
        // Members left out keep their defaults: an interval of 0, which Validate() accepts, and
        // configuration applied.
        QCOMPARE(config.heartbeatIntervalMs, 0u);
        QVERIFY(config.fApplyConfiguration);
        QVERIFY2(config.Validate(sError), qPrintable(sError));
    }

    // Faults of form and type, which the reader itself must refuse before any Validate().
    void jsonRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{\"gateways\": [");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("gateways no list") << QByteArray(R"({"gateways": {"id": 1}})");
        QTest::newRow("negative interval") << QByteArray(R"({"heartbeatInterval": -5})");
        QTest::newRow("fractional count") << QByteArray(R"({"gatewayCount": 1.5})");
        // Unlike an id, a port is not taken as text, even when the text is a number.
        QTest::newRow("port as text") << QByteArray(R"({"gateways": [{"id": 1, "port": "3022"}]})");
    }
    void jsonRefused()
    {
        QFETCH(QByteArray, json);
        // A fresh configuration for each row, so nothing read in an earlier row can influence this
        // one.
        HostConfig config;
        QString sError;
        QVERIFY(!ReadJsonConfig(json, config, sError));
        QVERIFY(!sError.isEmpty());
    }

    void validation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // Left open after the comma: each row adds its own members and the closing brace. The
        // interface is in it so that its absence cannot be the error found first.
        const QByteArray head = R"({"networkInterface": "sv-veth1", )";
        // Built without the head, because the missing interface is the point of this row.
        QTest::newRow("no interface") << QByteArray(R"({"gatewayCount": 1})") << "no network interface";
        QTest::newRow("no gateway") << head + R"("gateways": []})"
                                    << "no gateway";
        QTest::newRow("gateway id 0") << head + R"("gateways": [{"id": 0, "port": 1}]})"
                                      << "gateway id \"0\"";
        // 65536 is one more than 16 bits can hold.
        QTest::newRow("gateway id above 16 bits") << head + R"("gateways": [{"id": 65536, "port": 1}]})"
                                                  << "gateway id \"65536\"";
        // Written as text, because JSON allows no number with a leading zero. Accepting it would
        // let "07" and "7" stand for one number as two different ids.
        QTest::newRow("gateway id with a zero ahead") << head + R"("gateways": [{"id": "07", "port": 1}]})"
                                                      << "gateway id \"07\"";
        QTest::newRow("gateway id twice") << head + R"("gateways": [{"id": 5, "port": 1}, {"id": 5, "port": 2}]})"
                                          << "given twice";
        QTest::newRow("port twice") << head + R"("gateways": [{"id": 5, "port": 1}, {"id": 6, "port": 1}]})"
                                    << "TCP port of its own";
        QTest::newRow("no port") << head + R"("gateways": [{"id": 5}]})"
                                 << "TCP port of its own";
        // The port must outlast the reading with its full value: cut to 16 bits, 70000 would
        // become 4464 and pass as a good port.
        QTest::newRow("port above 16 bits") << head + R"("gateways": [{"id": 5, "port": 70000}]})"
                                            << "TCP port of its own";
        // 65280 is one above 65279, the number the message must name.
        QTest::newRow("group transmitter id")
            << head + R"("gateways": [{"id": 5, "port": 1, "transmitters": ["65280"]}]})"
            << "65279";
        // The two uses are under different gateways, so transmitter ids must be unique over the
        // whole host and not just within one gateway.
        QTest::newRow("transmitter id twice")
            << head
                   + R"("gateways": [{"id": 5, "port": 1, "transmitters": [9]}, {"id": 6, "port": 2, "transmitters": [9]}]})"
            << "transmitter id 9 is given twice";
        QTest::newRow("interval above 16 bits") << head + R"("heartbeatInterval": 70000, "gatewayCount": 1})"
                                                << "65535 ms";
        // Generated ports would be 65534, 65535 and 65536. The third does not fit, and it must be
        // refused instead of wrapping round to 0.
        QTest::newRow("ports run out") << head + R"("gatewayCount": 3, "firstPort": 65534})"
                                       << "TCP port of its own";
    }
    void validation()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        HostConfig config;
        QString sError;
        // A row that failed here would be a reading error and say nothing about Validate(), so the
        // reading has to succeed first.
        QVERIFY2(ReadJsonConfig(json, config, sError), qPrintable(sError));
        QVERIFY(!config.Validate(sError));
        // Only a part of the message is compared. It ties the refusal to the fault of the row,
        // where a bare false could come from any other rule.
        QVERIFY2(sError.contains(error), qPrintable(sError));
    }

    void commandLine()
    {
        HostConfig config;
        // Starts as true, so the check below shows that the reader clears it when no help is asked
        // for.
        bool fHelp = true;
        QString sError;
        QVERIFY2(
            ReadCommandLine(Arguments({"--interface", "sv-veth0", "--gateways", "2", "--transmitters-per-gateway", "4",
                                       "--first-gateway-id", "20", "--first-transmitter-id", "300", "--port", "5000",
                                       "--heartbeat-interval", "900", "--shared-radio", "--ignore-configuration"}),
                            config, fHelp, sError),
            qPrintable(sError));
        QVERIFY(!fHelp);
        QCOMPARE(config.sNetworkInterface, QStringLiteral("sv-veth0"));
        QCOMPARE(config.gateways.size(), 2);
        QCOMPARE(config.gateways.at(0).sId, QStringLiteral("20"));
        QCOMPARE(config.gateways.at(1).port, quint16(5001));
        // With 4 transmitters to a gateway the first takes 300 to 303, so the second begins at
        // 304.
        QCOMPARE(config.gateways.at(1).transmitterIds.first(), QStringLiteral("304"));
        QCOMPARE(config.heartbeatIntervalMs, 900u);
        QVERIFY(config.fSharedRadio);
        QVERIFY(!config.fApplyConfiguration);

        // Without layout options: one gateway with one transmitter, from the defaults.
        HostConfig defaults;
        QVERIFY(ReadCommandLine(Arguments({"--interface", "sv-veth1"}), defaults, fHelp, sError));
        QCOMPARE(defaults.gateways.size(), 1);
        QCOMPARE(defaults.gateways.first().sId, QString::number(HostConfig::nDefaultFirstGatewayId));
        QCOMPARE(defaults.gateways.first().port, HostConfig::nDefaultFirstPort);
        QCOMPARE(defaults.gateways.first().transmitterIds,
                 QStringList{QString::number(HostConfig::nDefaultFirstTransmitterId)});

        // Asking for help counts as success, not as an error: the flag is set and the help text
        // comes back in the error string. A caller must therefore look at the flag before it uses
        // the configuration.
        QVERIFY(ReadCommandLine(Arguments({"--help"}), defaults, fHelp, sError));
        QVERIFY(fHelp);
        QVERIFY(sError.contains(QStringLiteral("--transmitters-per-gateway")));
    }

    void commandLineOverridesFile()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(R"({"networkInterface": "sv-veth0", "heartbeatInterval": 800,
                       "gateways": [{"id": 9, "port": 3300, "transmitters": [1, 2]}]})");
        // Closing writes the buffered text out, so that the reader, which opens the file by name,
        // finds all of it. The file itself stays until the object goes out of scope.
        file.close();
        HostConfig config;
        bool fHelp = false;
        QString sError;
        QVERIFY2(
            ReadCommandLine(Arguments({"--config", file.fileName(), "--interface", "sv-veth1"}), config, fHelp, sError),
            qPrintable(sError));
        // The option wins over the file for the interface, while the interval, for which no option
        // is given, comes from the file.
        QCOMPARE(config.sNetworkInterface, QStringLiteral("sv-veth1"));
        QCOMPARE(config.heartbeatIntervalMs, 800u);
        // The file's gateways stand while no layout option is given.
        QCOMPARE(config.gateways.size(), 1);
        QCOMPARE(config.gateways.first().transmitterIds, QStringList({"1", "2"}));

        HostConfig regenerated;
        // One layout option is enough to drop the file's gateway list and generate a new one: 3
        // gateways in place of the 1 listed.
        QVERIFY(
            ReadCommandLine(Arguments({"--config", file.fileName(), "--gateways", "3"}), regenerated, fHelp, sError));
        QCOMPARE(regenerated.gateways.size(), 3);
    }

    void commandLineRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("no number") << QStringList{"--gateways", "two"};
        QTest::newRow("negative number") << QStringList{"--transmitters-per-gateway", "-1"};
        QTest::newRow("positional") << QStringList{"sv-veth1"};
        QTest::newRow("missing file") << QStringList{"--config", "/nonexistent/simhost.json"};
        // Already refused while reading, although the text is a good number. There are fewer than
        // 100000 valid gateway ids, the highest being 65535.
        QTest::newRow("too many gateways") << QStringList{"--gateways", "100000"};
    }
    void commandLineRefused()
    {
        QFETCH(QStringList, options);
        HostConfig config;
        bool fHelp = false;
        QString sError;
        QVERIFY(!ReadCommandLine(Arguments(options), config, fHelp, sError));
        QVERIFY(!sError.isEmpty());
    }

    void privateNetworkDecision_data()
    {
        QTest::addColumn<NetworkFacts>("facts");
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("error"); // empty: accepted

        // Each refused row copies these accepted facts and changes what it is about, so the
        // refusal can come from nothing else.
        const NetworkFacts good = PrivateFacts();
        QTest::newRow("veth of the namespace") << good << "sv-veth1" << QString();
        QTest::newRow("loop-back") << good << "lo" << QString();
        // Not knowing the namespace of process 1 is no ground for refusal when everything else
        // fits. Not knowing the own namespace is, as a row below shows.
        NetworkFacts unreadableInit = good;
        unreadableInit.sInitNamespace.clear();
        QTest::newRow("process 1 unreadable") << unreadableInit << "sv-veth0" << QString();

        NetworkFacts initNamespace = good;
        initNamespace.sOwnNamespace = initNamespace.sInitNamespace;
        QTest::newRow("namespace of process 1") << initNamespace << "sv-veth1"
                                                << "namespace of process 1";
        NetworkFacts unreadableOwn = good;
        unreadableOwn.sOwnNamespace.clear();
        QTest::newRow("own namespace unreadable") << unreadableOwn << "sv-veth1"
                                                  << "cannot be read";
        // The list stays filled. The flag alone must lead to the refusal, since a list from a
        // failed reading proves nothing.
        NetworkFacts noLinks = good;
        noLinks.fInterfacesRead = false;
        QTest::newRow("interfaces unreadable") << noLinks << "sv-veth1"
                                               << "cannot be read";
        // The interface asked for is still good: one other link that can lead out spoils the whole
        // namespace.
        NetworkFacts physical = good;
        physical.interfaces.append({QStringLiteral("eth0"), 4, false, QString(), 0, false, true});
        QTest::newRow("a real device beside") << physical << "sv-veth1"
                                              << "\"eth0\" can lead out";
        // Position 1 is sv-veth1. Without its kind and peer it looks like a real device, and the
        // familiar name must not help it.
        NetworkFacts renamed = good;
        renamed.interfaces[1].sKind.clear();
        renamed.interfaces[1].peerIndex = 0;
        QTest::newRow("a real device named sv-veth1") << renamed << "sv-veth1"
                                                      << "\"sv-veth1\" can lead out";
        // Position 2 is sv-veth0, the other end of the pair, so the guard has to look beyond the
        // interface asked for.
        NetworkFacts escaping = good;
        escaping.interfaces[2].fPeerElsewhere = true;
        QTest::newRow("veth into another namespace") << escaping << "sv-veth1"
                                                     << "can lead out";
        // The links have the indexes 1 to 3, so no link here answers to peer 7. The message names
        // sv-veth1 although sv-veth0 was asked for.
        NetworkFacts halfPair = good;
        halfPair.interfaces[1].peerIndex = 7;
        QTest::newRow("veth peer not here") << halfPair << "sv-veth0"
                                            << "\"sv-veth1\" can lead out";
        // Being virtual is not enough: a bridge is refused next to the accepted loop-back and veth
        // links.
        NetworkFacts bridge = good;
        bridge.interfaces.append({QStringLiteral("br0"), 5, false, QStringLiteral("bridge"), 0, false, false});
        QTest::newRow("bridge") << bridge << "sv-veth1"
                                << "\"br0\" can lead out";
        QTest::newRow("unknown interface") << good << "eth0"
                                           << "no interface of this namespace";
        NetworkFacts noAddress = good;
        noAddress.interfaces[1].fHasIpv4 = false;
        QTest::newRow("no IPv4 address") << noAddress << "sv-veth1"
                                         << "no IPv4 address";
    }
    void privateNetworkDecision()
    {
        QFETCH(NetworkFacts, facts);
        QFETCH(QString, interfaceName);
        QFETCH(QString, error);
        QString sError;
        const bool fAccepted = CheckPrivateNetwork(facts, interfaceName, sError);
        QCOMPARE(fAccepted, error.isEmpty());
        // An accepted row has an empty text, which any string contains, so this line tests only
        // the refused rows.
        QVERIFY2(sError.contains(error), qPrintable(sError));
    }

    void factsOfTheTestNetwork()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const NetworkFacts facts = ReadNetworkFacts();
        QVERIFY(facts.fInterfacesRead);
        QVERIFY(!facts.sOwnNamespace.isEmpty());
        // Equal names would mean that the test runs in the namespace of process 1, where the guard
        // must refuse.
        QVERIFY(facts.sOwnNamespace != facts.sInitNamespace);
        QStringList names;
        for (const NetworkFacts::Interface &link : facts.interfaces) {
            names.append(link.sName);
            if (!link.fLoopback) {
                QCOMPARE(link.sKind, QStringLiteral("veth"));
                QVERIFY(!link.fPeerElsewhere);
            }
        }
        // Sorted because the order in which the system lists its links is not part of what is
        // tested.
        names.sort();
        QCOMPARE(names, QStringList({"lo", "sv-veth0", "sv-veth1"}));
        QString sError;
        // This overload takes no facts, so it covers the reading and the decision together.
        QVERIFY2(CheckPrivateNetwork(QStringLiteral("sv-veth1"), sError), qPrintable(sError));
        QVERIFY(!CheckPrivateNetwork(QStringLiteral("eth0"), sError));
        // An address becomes the name of the interface that has it. A name, or an address found on
        // no interface, comes back unchanged.
        QCOMPARE(InterfaceNameOf(QStringLiteral("10.213.0.2")), QStringLiteral("sv-veth1"));
        QCOMPARE(InterfaceNameOf(QStringLiteral("sv-veth0")), QStringLiteral("sv-veth0"));
        QCOMPARE(InterfaceNameOf(QStringLiteral("192.0.2.1")), QStringLiteral("192.0.2.1"));
    }

    // Needs no private network: outside one the namespace is refused, and inside the test network
    // there is no eth0.
    void programRefusesForeignInterface()
    {
        QProcess process;
        process.start(QStringLiteral(SONAVIK_SIMHOST_PATH), {QStringLiteral("--interface"), QStringLiteral("eth0")});
        QVERIFY(process.waitForFinished(30000));
        // Checked before the exit code, which means something only if the process ended by itself
        // and did not crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(process.readAllStandardError().contains("refusing"), "the refusal is explained");
        QVERIFY(!process.readAllStandardOutput().contains("ready"));
    }

    void programRefusesBadConfiguration()
    {
        QProcess process;
        // No interface is given, so the message expected is the one Validate() gives for that. The
        // exit code is 2, as for a refused network.
        process.start(QStringLiteral(SONAVIK_SIMHOST_PATH), {QStringLiteral("--gateways"), QStringLiteral("1")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("no network interface"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHostConfig)
#include "tst_host_config.moc"
