#include "MapListModel.h"
#include "ProxyColumn.h"

#include "lib/sortfilterproxymodel/FilterContainer.h"
#include "lib/sortfilterproxymodel/RoleSorter.h"
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "lib/sortfilterproxymodel/StringSorter.h"
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// Changes of a source row's data and what the proxy makes of them: a change in a role that no
// filter and no sorter reads reaches the views as a change of the same row (no re-sort, no
// re-filter); a change in a role that one reads moves or hides the row; a change that names no
// roles is taken as a change of every role.

using namespace qqsfpm;

namespace {

// A filter whose test the test decides and counts: it reads every role, as an expression may.
class CountingFilter : public Filter
{
public:
    mutable int calls = 0;

protected:
    bool filterRow(const QModelIndex &, const SortFilterProxyModel &) const override
    {
        ++calls;
        return true;
    }
};

// The sorter by name, counting its comparisons.
class CountingNameSorter : public StringSorter
{
public:
    mutable int calls = 0;

protected:
    int compare(const QModelIndex &left, const QModelIndex &right, const SortFilterProxyModel &proxy) const override
    {
        ++calls;
        return StringSorter::compare(left, right, proxy);
    }
};

} // namespace

class TestDataChanges : public QObject
{
    Q_OBJECT

private:
    MapListModel m_model;
    SortFilterProxyModel m_proxy;
    CountingNameSorter m_nameSorter;
    ValueFilter m_groupFilter;

private Q_SLOTS:
    void init()
    {
        m_proxy.clearFilters();
        m_proxy.clearSorters();
        m_proxy.setSourceModel(nullptr);
        m_model.clear();
        m_model.setRoles({"modelUuid", "name", "group", "rssi"});
        const QStringList names{"delta", "alpha", "charlie", "bravo"};
        for (int i = 0; i < names.size(); ++i)
            m_model.append({{"modelUuid", QString::number(i)}, {"name", names.at(i)}, {"group", i % 2}, {"rssi", -60}});
        m_proxy.setSourceModel(&m_model);
        m_nameSorter.setRoleName("name");
        m_groupFilter.setRoleName("group");
        m_groupFilter.setValue(0);
        m_groupFilter.setEnabled(false);
        m_proxy.appendSorter(&m_nameSorter);
        m_proxy.appendFilter(&m_groupFilter);
        QCOMPARE(Column(m_proxy, "name"), QVariantList({"alpha", "bravo", "charlie", "delta"}));
    }

    // Each kind of change: the row it is made to (by name), the role, the value, then the names in
    // the proxy's order, whether the proxy reorders, and the proxy row whose change is reported
    // (-1: none).
    void changes_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<bool>("reordered");
        QTest::addColumn<int>("reportedRow");

        QTest::newRow("live value, sorted")
            << false << "charlie"
            << "rssi" << QVariant(-40) << QVariantList{"alpha", "bravo", "charlie", "delta"} << false << 2;
        QTest::newRow("live value, filtered out")
            << true << "bravo"
            << "rssi" << QVariant(-40) << QVariantList{"charlie", "delta"} << false << -1;
        QTest::newRow("live value, kept by the filter")
            << true << "delta"
            << "rssi" << QVariant(-40) << QVariantList{"charlie", "delta"} << false << 1;
        QTest::newRow("sorted role") << false << "alpha"
                                     << "name" << QVariant("echo") << QVariantList{"bravo", "charlie", "delta", "echo"}
                                     << true << -1;
        QTest::newRow("filtered role, hides") << true << "delta"
                                              << "group" << QVariant(1) << QVariantList{"charlie"} << false << -1;
        QTest::newRow("filtered role, shows")
            << true << "alpha"
            << "group" << QVariant(0) << QVariantList{"alpha", "charlie", "delta"} << false << -1;
    }

    void changes()
    {
        QFETCH(bool, filtered);
        QFETCH(QString, rowName);
        QFETCH(QString, role);
        QFETCH(QVariant, value);
        QFETCH(QVariantList, names);
        QFETCH(bool, reordered);
        QFETCH(int, reportedRow);

        m_groupFilter.setEnabled(filtered);
        QAbstractItemModelTester tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        int sourceRow = -1;
        for (int row = 0; row < m_model.count(); ++row) {
            if (m_model.value(row, "name") == rowName)
                sourceRow = row;
        }
        QVERIFY(sourceRow >= 0);

        QSignalSpy layouts(&m_proxy, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&m_proxy, &QAbstractItemModel::dataChanged);
        const int comparisons = m_nameSorter.calls;
        m_model.setValue(sourceRow, role, value);
        // A role that no sorter reads is no reason to compare rows.
        if (role == QLatin1String("rssi"))
            QCOMPARE(m_nameSorter.calls, comparisons);

        QCOMPARE(Column(m_proxy, "name"), names);
        QCOMPARE(layouts.count() > 0, reordered);
        if (reportedRow >= 0) {
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.at(0).at(0).toModelIndex(), m_proxy.index(reportedRow, 0));
            QCOMPARE(changes.at(0).at(1).toModelIndex(), m_proxy.index(reportedRow, 0));
            QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{m_model.roleNames().key(role.toUtf8())});
            QCOMPARE(m_proxy.get(reportedRow, role), value);
        }
    }

    // A change without roles may be any role: the row is sorted again.
    void changeWithoutRolesSortsAgain()
    {
        {
            // The change made silently, then reported without roles.
            const QSignalBlocker blocker(&m_model);
            m_model.setValue(0, "name", "aardvark");
        }
        QSignalSpy layouts(&m_proxy, &QAbstractItemModel::layoutChanged);
        emit m_model.dataChanged(m_model.index(0, 0), m_model.index(0, 0), {});
        QCOMPARE(Column(m_proxy, "name"), QVariantList({"aardvark", "alpha", "bravo", "charlie"}));
        QVERIFY(layouts.count() > 0);
    }

    // A filter that does not say which roles it reads is asked again on any change; a role filter
    // whose role the model does not have is asked too (the role may come later).
    void unknownReadersAreAsked()
    {
        CountingFilter counting;
        m_proxy.appendFilter(&counting);
        const int before = counting.calls;
        m_model.setValue(1, "rssi", -30);
        QVERIFY(counting.calls > before);
        m_proxy.removeFilter(&counting);

        ValueFilter missing;
        missing.setRoleName("notARole");
        QCOMPARE(missing.readsRole(m_model.roleNames().key("rssi"), m_proxy), true);
        ValueFilter present;
        present.setRoleName("group");
        QCOMPARE(present.readsRole(m_model.roleNames().key("rssi"), m_proxy), false);
        QCOMPARE(present.readsRole(m_model.roleNames().key("group"), m_proxy), true);
        AnyOfFilter group;
        group.appendFilter(&present);
        QCOMPARE(group.readsRole(m_model.roleNames().key("rssi"), m_proxy), false);
        group.appendFilter(&missing);
        QCOMPARE(group.readsRole(m_model.roleNames().key("rssi"), m_proxy), true);
    }
};

QTEST_GUILESS_MAIN(TestDataChanges)
#include "tst_data_changes.moc"
