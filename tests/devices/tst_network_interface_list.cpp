// The interface list that the connectors and scanners send on: listed once for many writes, anew
// once the last listing has aged.

#include "devices/NetworkInterfaceList.h"

#include <QtTest>

using namespace Orvo;

class TestNetworkInterfaceList : public QObject
{
    Q_OBJECT

    qint64 m_nNowMs = 0;
    int m_nListings = 0;

    // Each listing is told apart by its length: the n-th has n entries.
    void Install()
    {
        m_nListings = 0;
        NetworkInterfaceList::SetClock([this]() { return m_nNowMs; });
        NetworkInterfaceList::SetProvider([this]() {
            ++m_nListings;
            return NetworkInterfaceList::List_t(m_nListings);
        });
    }

private Q_SLOTS:
    void cleanup()
    {
        NetworkInterfaceList::SetProvider({});
        NetworkInterfaceList::SetClock({});
    }

    void aListingServesUntilItHasAged_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("listings");
        QTest::newRow("at once") << qint64(0) << 1;
        QTest::newRow("just before its age") << NetworkInterfaceList::s_nMaxAgeMs - 1 << 1;
        QTest::newRow("at its age") << NetworkInterfaceList::s_nMaxAgeMs << 2;
        QTest::newRow("long after") << qint64(3600000) << 2;
        // A clock that went back (another clock installed) never keeps a listing for good.
        QTest::newRow("clock went back") << qint64(-1) << 2;
    }
    void aListingServesUntilItHasAged()
    {
        QFETCH(qint64, laterMs);
        QFETCH(int, listings);
        m_nNowMs = 5000;
        Install();
        QCOMPARE(NetworkInterfaceList::Get().size(), 1);
        m_nNowMs += laterMs;
        // Every write of a keep-alive pass in that time gets the same list.
        for (int n = 0; n < 32; ++n)
            QCOMPARE(NetworkInterfaceList::Get().size(), listings);
        QCOMPARE(m_nListings, listings);
    }

    void aNewProviderOrClockListsAnew()
    {
        Install();
        QCOMPARE(NetworkInterfaceList::Get().size(), 1);
        NetworkInterfaceList::SetProvider([]() { return NetworkInterfaceList::List_t(7); });
        QCOMPARE(NetworkInterfaceList::Get().size(), 7);
        Install();
        QCOMPARE(NetworkInterfaceList::Get().size(), 1);
    }

    void theDefaultListsTheMachinesInterfacesButLoopBack()
    {
        for (const QNetworkInterface &networkInterface : NetworkInterfaceList::Get())
            QVERIFY(!networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack));
    }
};

QTEST_GUILESS_MAIN(TestNetworkInterfaceList)
#include "tst_network_interface_list.moc"
