/*
 * Checks how connectors keep their identity and settings in an attribute tree, and how the dummy
 * connector answers when asked to transfer data. The attribute container is tried alone first,
 * then through DummyConnector, and through a minimal subclass where a connector has to be built
 * straight from a tree. Ownership runs through the later slots: a tree taken from a caller or from
 * another connector is copied, so a change on one side never shows on the other, while a
 * connector's own tree follows it to another thread. Each slot builds its own objects, so the
 * slots share no state.
 */
#include "devices/DummyConnector.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;

namespace {

// The base alone, built straight from a tree.
class TreeConnector : public Connector
{
public:
    // With this constructor the id is the one stored in the tree; the two-argument form below puts
    // its own id in the copy instead.
    explicit TreeConnector(const ConnectorAttributes::Ptr_t &pTree) : Connector(pTree) {}
    TreeConnector(const ConnectorAttributes::Ptr_t &pTree, const QString &sId) : Connector(pTree, sId) {}
    bool Init() override { return true; }
    bool Open() override { return true; }
    void Close() override {}
    bool IsConnected() const override { return false; }
    bool Write(const QByteArray &) const override { return false; }
    bool Read(QByteArray &) const override { return false; }
    // Adds nothing to the tree, so defaults from here cannot hide what the copy did or did not
    // carry over.
    void BuildDefaultAttributes() const override {}
};

} // namespace

class TestDummyConnector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attributesHoldProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::newRow("dummy") << QStringLiteral("dummy");
        QTest::newRow("udp") << QStringLiteral("udp");
        // An empty protocol is still a stored property, which is a different state from having
        // none.
        QTest::newRow("empty") << QString();
    }
    void attributesHoldProtocol()
    {
        QFETCH(QString, protocol);
        ConnectorAttributes attributes(protocol);
        QCOMPARE(attributes.GetProtocol(), protocol);
        // Needed for the empty row: GetProtocol also returns an empty string when the property is
        // missing, so only this check tells the two apart.
        QVERIFY(attributes.IsProperty(ConnectorAttributes::Item::sProtocol));
        QCOMPARE(attributes.GetValueType(ConnectorAttributes::Item::sProtocol), AttributeItem::String);

        ConnectorAttributes copy(attributes);
        QCOMPARE(copy.GetProtocol(), protocol);
        // The protocol has to survive a round trip through the plain map as well as a direct copy.
        ConnectorAttributes fromMap(attributes.GetMap());
        QCOMPARE(fromMap.GetProtocol(), protocol);
    }

    void attributesWithoutProtocolReadEmpty()
    {
        ConnectorAttributes attributes(QVariantMap{});
        QCOMPARE(attributes.GetProtocol(), QString());
        // Default items can be added after construction: the protocol goes from empty to tcp on
        // the same object.
        attributes.BuildDefaultItems(QStringLiteral("tcp"));
        QCOMPARE(attributes.GetProtocol(), QStringLiteral("tcp"));
    }

    void dummyReportsItsIdentity()
    {
        DummyConnector connector(QStringLiteral("dummy-1"));
        QCOMPARE(connector.GetId(), QStringLiteral("dummy-1"));
        QCOMPARE(connector.GetProtocol(), DummyConnector::Attributes::Item::Protocol::sDummy);
        QVERIFY(connector.IsConnected());
        QVERIFY(connector.Init());
        connector.Close();
        // The connected state is constant: it is already true before Init and stays true after
        // Close.
        QVERIFY(connector.IsConnected());
    }

    void dummyRefusesTransfers()
    {
        ConnectorTest::LogCapture log;
        DummyConnector connector(QStringLiteral("dummy-2"));
        // Open fails although IsConnected reports true, so the two answers must not be derived
        // from each other.
        QVERIFY(!connector.Open());
        QVERIFY(!connector.Write(QByteArrayLiteral("abc")));
        // Filled beforehand, because an empty buffer could not show whether a failed Read leaves
        // its argument alone or clears it.
        QByteArray buffer("keep");
        QVERIFY(!connector.Read(buffer));
        QCOMPARE(buffer, QByteArray("keep"));

        // Each refused call logs exactly one debug line that ends with the connector's id.
        QCOMPARE(log.Count({QStringLiteral("[DBG] Failed to open a dummy connector - dummy-2")}), 1);
        QCOMPARE(log.Count({QStringLiteral("[DBG] Failed to write to a dummy connector - dummy-2")}), 1);
        QCOMPARE(log.Count({QStringLiteral("[DBG] Failed to read from a dummy connector - dummy-2")}), 1);
    }

    void connectorCopiesTheCallersTree()
    {
        auto pTree = ConnectorAttributes::Ptr_t::create(QStringLiteral("dummy"));
        pTree->SetId(QStringLiteral("source"));
        pTree->AddProperty(QStringLiteral("ip"), AttributeItem::String, QStringLiteral("10.0.0.1"));

        // The tree is shared by pointer with the caller, so only a deep copy in the constructor
        // keeps the ip set below from reaching pTree.
        TreeConnector fromTree(pTree);
        QCOMPARE(fromTree.GetId(), QStringLiteral("source"));
        fromTree.SetValues({AttributeItem::ItemView_t(QStringLiteral("ip"), QStringLiteral("10.9.9.9"))});
        QCOMPARE(fromTree.GetValue(QStringLiteral("ip")).toString(), QStringLiteral("10.9.9.9"));
        QCOMPARE(pTree->GetValue(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.1"));
        // Built from the same tree, so the new id must land in the copy alone and leave pTree as
        // source.
        TreeConnector renamed(pTree, QStringLiteral("other"));
        QCOMPARE(renamed.GetId(), QStringLiteral("other"));
        QCOMPARE(pTree->GetId(), QStringLiteral("source"));

        Connector::Ptr_t pSource(new DummyConnector(QStringLiteral("source")));
        pSource->GetAttributes()->AddProperty(QStringLiteral("ip"), AttributeItem::String, QStringLiteral("10.0.0.1"));

        // Takes the other connector through its Ptr_t; id, protocol and added properties such as
        // ip all come along.
        DummyConnector copy(pSource);
        QCOMPARE(copy.GetId(), QStringLiteral("source"));
        QCOMPARE(copy.GetProtocol(), QStringLiteral("dummy"));
        QCOMPARE(copy.GetValue(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.1"));
        // Compares the pointers, not the contents: equal values in one shared tree would fail
        // here.
        QVERIFY(copy.GetAttributes() != pSource->GetAttributes());

        // SetValues returns the items it changed: one new ip goes in, so the list has one entry.
        const AttributeItem::ItemViewList_t changed =
            copy.SetValues({AttributeItem::ItemView_t(QStringLiteral("ip"), QStringLiteral("10.0.0.2"))});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(copy.GetValue(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.2"));
        QCOMPARE(pSource->GetValue(QStringLiteral("ip")).toString(), QStringLiteral("10.0.0.1"));
    }

    void setValuesRaisesTheTreeUpdate()
    {
        DummyConnector connector(QStringLiteral("d"));
        // Added before the spy exists, so that only the later SetValues can account for a recorded
        // signal.
        connector.GetAttributes()->AddProperty(QStringLiteral("port"), AttributeItem::UnsignedInteger);
        QSignalSpy spy(connector.GetAttributes().data(), &Attributes::AttributesUpdated);
        connector.SetValues({AttributeItem::ItemView_t(QStringLiteral("port"), 2021)});
        // Waits up to a second and accepts more than one signal, so the test depends neither on
        // immediate delivery nor on an exact number of updates.
        QVERIFY(ConnectorTest::WaitFor([&]() { return spy.count() >= 1; }, 1000));
        QCOMPARE(connector.GetValue(QStringLiteral("port")).toUInt(), 2021u);
    }

    void missingKeyReadsInvalid()
    {
        DummyConnector connector(QStringLiteral("d"));
        // An unknown key gives an invalid QVariant, which callers can tell from a stored empty
        // value.
        QVERIFY(!connector.GetValue(QStringLiteral("nothing")).isValid());
    }

    void moveToThreadTakesTheTree()
    {
        DummyConnector connector(QStringLiteral("d"));
        // The thread is never started: thread() reports affinity, which changes without a running
        // event loop.
        QThread thread;
        connector.MoveToThread(&thread);
        QCOMPARE(connector.thread(), &thread);
        // The tree is a separate QObject, and the connector has to take it along so that both have
        // the same affinity.
        QCOMPARE(connector.GetAttributes()->thread(), &thread);
    }
};

QTEST_GUILESS_MAIN(TestDummyConnector)
#include "tst_dummy_connector.moc"
