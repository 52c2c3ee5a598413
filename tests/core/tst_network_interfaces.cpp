// Runs inside the private test network, whose veth pair gives two non-loopback interfaces.
#include "core/Utils.h"

#include <QtTest>

using namespace Orvo;

class TestNetworkInterfaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip raised here makes Qt Test pass over every test of the class, so the fixed names and
    // addresses below are compared only where the variable is exactly "1".
    void initTestCase()
    {
        if (qEnvironmentVariable("SONAVIK_IN_NETNS") != QLatin1String("1"))
            QSKIP("needs the private test network (scripts/netns-run)");
    }

    void loopbackIsLeftOut()
    {
        QStringList names;
        for (const QNetworkInterface &networkInterface : Utils::GetNetworkInterfaces()) {
            QVERIFY(!networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack));
            names.append(networkInterface.humanReadableName());
        }
        // The comparison goes by position, and the system promises no order of interfaces. An
        // extra interface would fail it too.
        names.sort();
        QCOMPARE(names, (QStringList{"sv-veth0", "sv-veth1"}));
    }

    void localIpv4Address()
    {
        QCOMPARE(Utils::GetLocalIpAddress(QStringLiteral("sv-veth0")), QHostAddress("10.213.0.1"));
        QCOMPARE(Utils::GetLocalIpAddress(QStringLiteral("sv-veth1")), QHostAddress("10.213.0.2"));
        // A null address answers for the loopback interface, a name in the wrong case and an
        // unknown name alike, so callers cannot tell these apart.
        QVERIFY(Utils::GetLocalIpAddress(QStringLiteral("lo")).isNull());
        QVERIFY(Utils::GetLocalIpAddress(QStringLiteral("SV-VETH0")).isNull()); // names are case-sensitive
        QVERIFY(Utils::GetLocalIpAddress(QStringLiteral("missing0")).isNull());
        QCOMPARE(Utils::GetLocalIpAddress(QNetworkInterface::interfaceFromName("sv-veth0")),
                 QHostAddress("10.213.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkInterfaces)
#include "tst_network_interfaces.moc"
