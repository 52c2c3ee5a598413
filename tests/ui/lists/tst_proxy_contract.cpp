// The model contract (QAbstractItemModelTester, fatal on any breach) of the proxies that the list
// components make: a plain OrvoSortFilterProxyModel and the own proxy of a StoreListView, both over
// the transmitter store's model, while rows are written and removed through the harness, sort
// headers' sorters come and go through the proxy's operations, sorters turn in place and the search
// pattern changes. The application store runs as in the Quick Tests (UiTestSetup).

#include "tests/support/ui/UiTestSetup.h"

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "stores/AppStore.h"
#include "stores/TransmitterStore.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace Orvo;

namespace {

// Both proxies filter on the one root.pattern and sort with the same two userSorters objects, so a
// single property write from the test reaches both. The view also matches modelUuid, so one
// pattern can keep more rows there than in plain.
const char *const s_document = R"(
import QtQuick
import SortFilterProxyModel
import Components

Item {
    id: root
    width: 400
    height: 300
    property string pattern: ""
    property alias plainProxy: plain
    property alias view: listView
    property var userSorters: [nameSorter, barsSorter]

    RoleSorter { id: frequencyDefault; roleName: "frequency"; subKey: "value" }
    StringSorter { id: nameSorter; roleName: "name"; subKey: "value"; numericMode: true }
    RoleSorter { id: barsSorter; roleName: "batteryBars"; subKey: "value" }

    OrvoSortFilterProxyModel {
        id: plain
        sourceModel: TransmitterStore.connectedTransmitters
        filters: RegExpFilter {
            roleName: "name"; subKey: "value"; pattern: root.pattern; caseSensitivity: Qt.CaseInsensitive
        }
        Component.onCompleted: setDefaultSorters([frequencyDefault])
    }

    StoreListView {
        id: listView
        anchors.fill: parent
        model: TransmitterStore.connectedTransmitters
        filters: AnyOf {
            RegExpFilter { roleName: "name"; subKey: "value"; pattern: root.pattern; caseSensitivity: Qt.CaseInsensitive }
            RegExpFilter { roleName: "modelUuid"; pattern: root.pattern; caseSensitivity: Qt.CaseInsensitive }
        }
        RoleSorter { id: viewDefault; roleName: "frequency"; subKey: "value" }
        Component.onCompleted: setDefaultSorters([viewDefault])
        delegate: Item { width: 10; height: 10 }
    }
}
)";

// Values come from small ranges, so rows often tie under a sorter: 40 names, 20 frequencies from
// 470000 to 470475 and battery bars from 0 to 5. The braces evaluate the draws left to right,
// which keeps the sequence repeatable for a given seed.
QVariantMap Transmitter(QRandomGenerator &random)
{
    return {{"name", QStringLiteral("ch%1").arg(random.bounded(40))},
            {"frequency", 470000 + 25 * random.bounded(20)},
            {"batteryBars", random.bounded(6)}};
}

} // namespace

class TestProxyContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_setup.applicationAvailable();
        m_engine = std::make_unique<QQmlEngine>();
        m_setup.qmlEngineAvailable(m_engine.get());
    }

    // Runs even when a check has ended the test function early, so rows left in the store are
    // taken out while the engine still exists.
    void cleanupTestCase()
    {
        ClearTransmitters();
        m_engine.reset();
    }

    // Random changes run first under the model testers, then the settled row counts, the
    // filterable switch, the name order and the emptying of the store are checked in turn.
    void proxiesKeepTheModelContract()
    {
        QQmlComponent component(m_engine.get());
        component.setData(s_document, QUrl(QStringLiteral("qrc:/tests/ProxyContract.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        auto *plain = qobject_cast<qqsfpm::SortFilterProxyModel *>(root->property("plainProxy").value<QObject *>());
        QVERIFY(plain);
        auto *view = root->property("view").value<QObject *>();
        QVERIFY(view);
        auto *listProxy = qobject_cast<qqsfpm::SortFilterProxyModel *>(view->property("proxyModel").value<QObject *>());
        QVERIFY(listProxy);
        // With a shared proxy both testers would watch one object and the view's own would go
        // untested.
        QVERIFY(listProxy != plain);

        // The testers check the proxies on each model signal from here on. Declared after root,
        // they are destroyed before the proxies they watch.
        QAbstractItemModelTester plainTester(plain, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester listTester(listProxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

        // The fixed seed gives the same draws on each run, so a failing step can be reached again.
        QRandomGenerator random(20261216);
        TestSupport::StoreRows rows;
        QAbstractItemModel *source = Transmitters()->property("connectedTransmitters").value<QAbstractItemModel *>();
        QVERIFY(source);
        for (int i = 0; i < 15; ++i)
            QVERIFY(rows.setTransmitter(QString::number(1000 + i), Transmitter(random)));
        // Sorting becomes available only after events have run, hence the wait. The pattern is
        // still empty and matches every name, so both proxies must then hold all 15 rows.
        QTRY_COMPARE(plain->property("canSort").toBool(), true);
        QCOMPARE(plain->rowCount(), 15);
        QCOMPARE(listProxy->rowCount(), 15);

        const QVariantList userSorters = root->property("userSorters").toList();
        // Carries on after the ids 1000 to 1014 written above, so an added row never reuses the id
        // of an earlier one.
        int nextId = 1015;
        for (int step = 0; step < 150; ++step) {
            switch (random.bounded(8)) {
            case 0: QVERIFY(rows.setTransmitter(QString::number(nextId++), Transmitter(random))); break;
            case 1:
                // Removals can empty the model; there would then be no valid index to read an id
                // from.
                if (source->rowCount() > 0) {
                    const QString id = source->index(random.bounded(source->rowCount()), 0)
                                           .data(source->roleNames().key("modelUuid"))
                                           .toString();
                    QVERIFY(rows.removeTransmitter(id));
                }
                break;
            case 2:
                if (source->rowCount() > 0) {
                    const QString id = source->index(random.bounded(source->rowCount()), 0)
                                           .data(source->roleNames().key("modelUuid"))
                                           .toString();
                    // Writes fresh values under an id already present, so a row's name or sort
                    // value can change while filters and sorters are active.
                    QVERIFY(rows.setTransmitter(id, Transmitter(random)));
                }
                break;
            case 3:
                // A sort header switched on or off, on both proxies.
                for (QObject *proxy : {static_cast<QObject *>(plain), static_cast<QObject *>(listProxy)}) {
                    // The sorter and the direction are drawn separately for each proxy, so their
                    // sorter lists drift apart. Adding a sorter already there or removing an
                    // absent one can also come up.
                    const QVariantList one{userSorters.at(random.bounded(userSorters.size()))};
                    QMetaObject::invokeMethod(proxy, random.bounded(2) ? "addSorters" : "removeSorters",
                                              Q_ARG(QVariant, QVariant(one)));
                }
                break;
            case 4: {
                // A header turned from ascending to descending in place.
                QObject *sorter = userSorters.at(random.bounded(userSorters.size())).value<QObject *>();
                // Only plain is told of the start and end of the change. The sorter object is
                // shared, so a list proxy holding it meets the new order without such a pair.
                QMetaObject::invokeMethod(plain, "externalSortStart");
                sorter->setProperty("ascendingOrder", !sorter->property("ascendingOrder").toBool());
                QMetaObject::invokeMethod(plain, "externalSortEnd");
                break;
            }
            case 5: {
                // "ch1" keeps ch1 and ch10 to ch19, "^ch3$" only ch3, and "ch[" is no valid
                // expression. "10" keeps just ch10 in plain, but in the view also the ids 1000 to
                // 1099.
                static const char *const patterns[] = {"", "ch1", "CH2", "10", "ch[", "^ch3$"};
                root->setProperty("pattern", QString::fromLatin1(patterns[random.bounded(6)]));
                break;
            }
            case 6:
                for (QObject *proxy : {static_cast<QObject *>(plain), static_cast<QObject *>(listProxy)})
                    QMetaObject::invokeMethod(proxy, "clearSorters");
                break;
            case 7: QCoreApplication::processEvents(); break;
            }
            // Events run after only some of the steps, so several changes can pile up before
            // queued work is handled.
            if (random.bounded(3) == 0)
                QCoreApplication::processEvents();
        }
        QTRY_COMPARE(plain->property("canSort").toBool(), true);
        QTRY_COMPARE(listProxy->property("canSort").toBool(), true);

        // Settled, each proxy holds exactly the rows its filter keeps.
        root->setProperty("pattern", QString());
        QTRY_COMPARE(plain->rowCount(), source->rowCount());
        QTRY_COMPARE(listProxy->rowCount(), source->rowCount());
        // Not filterable, the view shows the store's model and its proxy an empty one of its own.
        view->setProperty("filterable", false);
        // Compared without waiting: the proxy must be empty as soon as the property is written,
        // while refilling it below may take some event handling.
        QCOMPARE(listProxy->rowCount(), 0);
        QCOMPARE(view->property("count").toInt(), source->rowCount());
        view->setProperty("filterable", true);
        QTRY_COMPARE(listProxy->rowCount(), source->rowCount());

        // The name header alone ahead of the default: names in numeric order ("ch2" before "ch10").
        QMetaObject::invokeMethod(plain, "clearSorters");
        QMetaObject::invokeMethod(plain, "addSorters", Q_ARG(QVariant, QVariant(QVariantList{userSorters.at(0)})));
        QObject *nameSorter = userSorters.at(0).value<QObject *>();
        // The random steps may have left this sorter descending.
        nameSorter->setProperty("ascendingOrder", true);
        QTRY_COMPARE(plain->property("canSort").toBool(), true);
        // mid(2) drops the "ch", so "ch10" is compared as 10. Names can repeat, so equal
        // neighbours are allowed.
        for (int row = 1; row < plain->rowCount(); ++row) {
            const int before = plain->get(row - 1, "name").toMap().value("value").toString().mid(2).toInt();
            const int after = plain->get(row, "name").toMap().value("value").toString().mid(2).toInt();
            QVERIFY2(before <= after,
                     qPrintable(QStringLiteral("row %1: ch%2 after ch%3").arg(row).arg(after).arg(before)));
        }

        // The testers are still attached, so removal down to an empty model is checked too.
        ClearTransmitters();
        QTRY_COMPARE(plain->rowCount(), 0);
        QTRY_COMPARE(listProxy->rowCount(), 0);
    }

private:
    static TransmitterStore *Transmitters()
    {
        return qobject_cast<TransmitterStore *>(AppStore::GetInstance()->GetTransmitterStore());
    }

    static void ClearTransmitters()
    {
        TestSupport::StoreRows rows;
        QAbstractItemModel *source = Transmitters()->property("connectedTransmitters").value<QAbstractItemModel *>();
        // Takes row 0 each time, as the rows move up after a removal. The break ends the loop when
        // a removal is refused, which would otherwise repeat forever.
        while (source != nullptr && source->rowCount() > 0) {
            const QString id = source->index(0, 0).data(source->roleNames().key("modelUuid")).toString();
            if (!rows.removeTransmitter(id))
                break;
        }
    }

    // Declared before the engine, so it is destroyed after it.
    TestSupport::UiTestSetup m_setup;
    std::unique_ptr<QQmlEngine> m_engine;
};

// QTEST_MAIN creates the application object before the test object, so m_setup is constructed with
// an application in place.
QTEST_MAIN(TestProxyContract)
#include "tst_proxy_contract.moc"
