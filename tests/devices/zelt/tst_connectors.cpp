/*
 * Compares the Zelt connectors with the general connectors of the same kinds: which attribute keys
 * they add, what types these have, and whether a connector built from another one takes over its
 * id and values. The expected keys are the additions listed here plus the keys of a general
 * connector made on the spot, so a key that both gain does not break the tests. The tests work on
 * the attribute trees and ask no connector to connect.
 */
#include "devices/zelt/TcpServerConnector.h"
#include "devices/zelt/TcpSocketConnector.h"
#include "devices/zelt/UdpConnector.h"
#include "devices/zelt/UsbConnector.h"

#include <QtTest>

using namespace Orvo;

namespace {

using TcpItem = Zelt::TcpSocketConnector::Attributes::Item;
using UsbItem = UsbConnector::Attributes::Item;

// The top-level keys of a connector's tree, sorted.
QStringList Keys(const Connector &connector)
{
    QStringList keys = connector.GetAttributes()->GetMap().keys();
    keys.sort();
    return keys;
}

// Takes its own copy to sort. Lists compare position by position, so the joined base and added
// keys must be brought into the order that Keys returns.
QStringList Sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Used for the TCP socket and the TCP server alike, so the server has to name these attributes
// exactly as the socket does. The firmware keys below belong to the socket alone.
const QStringList kEthernetKeys{TcpItem::sMacAddress, TcpItem::sSubnetMask, TcpItem::sGatewayAddress};
const QStringList kFirmwareKeys{TcpItem::sFirmwareVersionMajor, TcpItem::sFirmwareVersionMinor,
                                TcpItem::sFirmwareVersionRevision};

} // namespace

class TestZeltConnectors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysOfEachKind_data()
    {
        QTest::addColumn<QSharedPointer<Connector>>("connector");
        QTest::addColumn<QStringList>("baseKeys");
        QTest::addColumn<QStringList>("addedKeys");
        const QString sId = QStringLiteral("c-1");
        // The two names differ by their namespace: Zelt::TcpSocketConnector is the class under
        // test, while the unqualified name is the general one from Orvo. Dropping the prefix would
        // compare the general class with itself. The UDP and USB rows add nothing, so their keys
        // must equal the general ones.
        QTest::newRow("tcp socket") << QSharedPointer<Connector>(new Zelt::TcpSocketConnector(sId))
                                    << Keys(TcpSocketConnector(sId)) << kEthernetKeys + kFirmwareKeys;
        QTest::newRow("tcp server") << QSharedPointer<Connector>(new Zelt::TcpServerConnector(sId))
                                    << Keys(TcpServerConnector(sId)) << kEthernetKeys;
        QTest::newRow("udp") << QSharedPointer<Connector>(new Zelt::UdpConnector(sId)) << Keys(UdpConnector(sId))
                             << QStringList();
        QTest::newRow("usb") << QSharedPointer<Connector>(new Zelt::UsbConnector(sId)) << Keys(UsbConnector(sId))
                             << QStringList();
    }
    void keysOfEachKind()
    {
        QFETCH(QSharedPointer<Connector>, connector);
        QFETCH(QStringList, baseKeys);
        QFETCH(QStringList, addedKeys);
        QCOMPARE(connector->GetId(), QStringLiteral("c-1"));
        QCOMPARE(Keys(*connector), Sorted(baseKeys + addedKeys));
        for (const QString &key : addedKeys) {
            QVERIFY2(connector->GetAttributes()->IsProperty(key), qPrintable(key));
            // An added key exists from the start but holds no value yet. This goes for the
            // firmware numbers too: a default of 0 would read as the text "0" and fail here.
            QVERIFY2(connector->GetValue(key).toString().isEmpty(), qPrintable(key));
        }
    }

    void addedValueTypes()
    {
        Zelt::TcpSocketConnector connector(QStringLiteral("1234"));
        QCOMPARE(connector.GetProtocol(), QStringLiteral("tcp"));
        QVERIFY(connector.GetAttributes()->Contains(TcpItem::sIp));
        QVERIFY(connector.GetAttributes()->Contains(TcpItem::sPort));
        for (const QString &key : kEthernetKeys)
            QCOMPARE(connector.GetAttributes()->GetValueType(key), AttributeItem::String);
        for (const QString &key : kFirmwareKeys)
            QCOMPARE(connector.GetAttributes()->GetValueType(key), AttributeItem::UnsignedInteger);
    }

    void usbConversionFromScannerConnector()
    {
        // What the USB scanner reports for a port.
        auto pFound = QSharedPointer<UsbConnector>::create(QStringLiteral("Gateway::A1B2"));
        pFound->SetValues({{UsbItem::sDescription, QStringLiteral("Gateway")},
                           {UsbItem::sSerialNumber, QStringLiteral("A1B2")},
                           {UsbItem::sBaudRate, 115200},
                           {UsbItem::sPort, -1}});
        // Built from a pointer to the common base class, so the values have to come over through
        // the attribute tree. The port of -1 must arrive unchanged, which an unsigned conversion
        // on the way would spoil.
        Zelt::UsbConnector converted(pFound.staticCast<Connector>());
        QCOMPARE(converted.GetId(), pFound->GetId());
        QCOMPARE(converted.GetProtocol(), QStringLiteral("usb"));
        QCOMPARE(Keys(converted), Keys(*pFound));
        for (const QString &key : {UsbItem::sDescription, UsbItem::sSerialNumber, UsbItem::sBaudRate, UsbItem::sPort})
            QCOMPARE(converted.GetValue(key), pFound->GetValue(key));
        QVERIFY(!converted.IsConnected());
    }

    void tcpConversionKeepsAddedValues()
    {
        auto pSource = QSharedPointer<Zelt::TcpSocketConnector>::create(QStringLiteral("1234"));
        pSource->SetValues({{TcpItem::sIp, QStringLiteral("10.213.0.2")},
                            {TcpItem::sPort, 2021},
                            {TcpItem::sMacAddress, QStringLiteral("00:11:22:33:44:55")},
                            {TcpItem::sSubnetMask, QStringLiteral("255.255.255.0")},
                            {TcpItem::sGatewayAddress, QStringLiteral("10.213.0.254")},
                            {TcpItem::sFirmwareVersionMajor, 1},
                            {TcpItem::sFirmwareVersionMinor, 10},
                            {TcpItem::sFirmwareVersionRevision, 4}});
        // Source and copy are of the same Zelt class here, so the added Ethernet and firmware
        // values must come over along with the address and port that the general connector has.
        Zelt::TcpSocketConnector copy(pSource.staticCast<Connector>());
        QCOMPARE(copy.GetId(), QStringLiteral("1234"));
        QCOMPARE(Keys(copy), Keys(*pSource));
        for (const QString &key : Keys(*pSource))
            QCOMPARE(copy.GetValue(key), pSource->GetValue(key));
        // The copy's tree is its own.
        copy.SetValues({{TcpItem::sMacAddress, QStringLiteral("66:77:88:99:aa:bb")}});
        // Had the copy shared the source's tree, the address set on the copy would show up here.
        QCOMPARE(pSource->GetValue(TcpItem::sMacAddress).toString(), QStringLiteral("00:11:22:33:44:55"));
        QVERIFY(!copy.IsConnected());
    }
};

QTEST_GUILESS_MAIN(TestZeltConnectors)
#include "tst_connectors.moc"
