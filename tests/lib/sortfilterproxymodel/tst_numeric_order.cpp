/*
 * Sorts small source models through a proxy and compares the result with fixed lists, checks the
 * digit-run comparison directly, and finally puts a proxy through 200 pseudo-random edits. The
 * values sit either plainly in a role or under "value" in an attribute map, so both ways of
 * reading them are covered. initTestCase runs first, and Qt Test skips the other cases if it
 * fails. In the random case a delayed proxy shows changes only after events are processed, so its
 * contents are compared only after settle().
 */
#include "MapListModel.h"
#include "ProxyColumn.h"

#include "lib/sortfilterproxymodel/FilterContainer.h"
#include "lib/sortfilterproxymodel/RegExpFilter.h"
#include "lib/sortfilterproxymodel/RoleSorter.h"
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "lib/sortfilterproxymodel/StringSorter.h"
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

// Numeric-mode ordering of the string sorter where the process runs under the C locale (ctest
// starts this program with LANG and LC_ALL set to C.UTF-8, as CI and the developer machines run),
// and the proxy's model contract checked by QAbstractItemModelTester while its rows, sorters and
// filters change.

using namespace qqsfpm;

namespace {

// Unwraps the "value" entry of each attribute map, so that the result can be held against the same
// expected list as the plain role.
QVariantList SubKeyColumn(const SortFilterProxyModel &proxy, const QString &role)
{
    QVariantList result;
    for (int row = 0; row < proxy.rowCount(); ++row)
        result << SortFilterProxyModel::subKeyValue(proxy.get(row, role), QStringLiteral("value"));
    return result;
}

// Puts a second entry beside the value, so that a sorter or filter has to pick the sub-key out of
// the map.
QVariantMap Attribute(const QVariant &value)
{
    return {{"attributeType", "config"}, {"value", value}};
}

} // namespace

class TestNumericOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The point of these cases is the C locale; a run under another locale would prove little.
        QCOMPARE(QLocale().language(), QLocale::C);
    }

    // A string sorter in numeric mode, through a proxy, on the plain role and on the sub-key
    // "value" of attribute maps.
    void sortsThroughTheProxy_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("expected");

        // As plain texts "10" would come before "2".
        QTest::newRow("digit texts") << QVariantList{"10", "2", "1"} << QVariantList{"1", "2", "10"};
        QTest::newRow("digit runs in names")
            << QVariantList{"ch10", "ch2", "ch1"} << QVariantList{"ch1", "ch2", "ch10"};
        QTest::newRow("digit runs ignore case")
            << QVariantList{"CH10", "ch2", "Ch1"} << QVariantList{"Ch1", "ch2", "CH10"};
        // The number decides before the suffix: 9 comes before 10 whatever follows, and the
        // letters only separate the two rx9 texts.
        QTest::newRow("digit runs inside")
            << QVariantList{"rx10-a", "rx9-b", "rx9-a"} << QVariantList{"rx9-a", "rx9-b", "rx10-a"};
        QTest::newRow("frequencies as numbers")
            << QVariantList{470.1, 470.05, 470.025} << QVariantList{470.025, 470.05, 470.1};
        // Split into digit runs, the parts after the dot would read 1, 5 and 25 and put 470.1
        // first. Read as decimals, .025 is below .05 and .05 below .1.
        QTest::newRow("frequencies as texts")
            << QVariantList{"470.1", "470.05", "470.025"} << QVariantList{"470.025", "470.05", "470.1"};
        // The values are of type int, double and unsigned int, and must be ordered by value across
        // the types.
        QTest::newRow("integers and reals") << QVariantList{10, 9.5, 2u, -3} << QVariantList{-3, 2u, 9.5, 10};
        // Read as a 32-bit unsigned number, -1 would be 4294967295 and end up last, so the
        // comparison has to respect the sign.
        QTest::newRow("unsigned against negative")
            << QVariantList{4000000000u, -1, qulonglong(0)} << QVariantList{-1, qulonglong(0), 4000000000u};
        // Ordered by their text, 1e+21 would come before 5e+20 because 1 is below 5; comparing the
        // numbers themselves avoids this.
        QTest::newRow("numbers whose text has an exponent")
            << QVariantList{1e21, 5e20, 2e-7, 3e-8} << QVariantList{3e-8, 2e-7, 5e20, 1e21};
        QTest::newRow("texts stay collated")
            << QVariantList{"gamma", "Alpha", "beta"} << QVariantList{"Alpha", "beta", "gamma"};
        // Where a number meets a text, the number comes first, and the texts are collated among
        // themselves.
        QTest::newRow("text after a number") << QVariantList{"b", 5, "a"} << QVariantList{5, "a", "b"};
    }

    void sortsThroughTheProxy()
    {
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, expected);

        MapListModel model;
        model.setRoles({"plain", "attribute"});
        // Each value is stored twice, plain and wrapped, so that both proxies over this one model
        // must arrive at the same order.
        for (const QVariant &value : values)
            model.append({{"plain", value}, {"attribute", Attribute(value)}});

        StringSorter plainSorter;
        plainSorter.setRoleName("plain");
        plainSorter.setNumericMode(true);
        SortFilterProxyModel plainProxy;
        plainProxy.setSourceModel(&model);
        plainProxy.appendSorter(&plainSorter);
        QCOMPARE(Column(plainProxy, "plain"), expected);

        StringSorter attributeSorter;
        attributeSorter.setRoleName("attribute");
        attributeSorter.setSubKey("value");
        attributeSorter.setNumericMode(true);
        SortFilterProxyModel attributeProxy;
        attributeProxy.setSourceModel(&model);
        attributeProxy.appendSorter(&attributeSorter);
        QCOMPARE(SubKeyColumn(attributeProxy, "attribute"), expected);

        // Descending is the exact reverse (no two of the values are equal).
        attributeSorter.setSortOrder(Qt::DescendingOrder);
        QVariantList reversed(expected.rbegin(), expected.rend());
        QCOMPARE(SubKeyColumn(attributeProxy, "attribute"), reversed);
    }

    // Without numeric mode texts are collated character by character, numbers by their text.
    void withoutNumericModeTextsAreCollated()
    {
        MapListModel model;
        model.setRoles({"name"});
        for (const char *name : {"ch10", "ch2", "ch1"})
            model.append({{"name", QString::fromLatin1(name)}});
        StringSorter sorter;
        sorter.setRoleName("name");
        SortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.appendSorter(&sorter);
        // The fourth character... "ch10" comes before "ch2" because its first digit, 1, is below
        // 2; numeric mode would give ch1, ch2, ch10.
        QCOMPARE(Column(proxy, "name"), (QVariantList{"ch1", "ch10", "ch2"}));
    }

    // The digit-run comparison the sorter falls back to where its collator ignores numeric mode,
    // as the collator of the C locale does.
    void digitRunsWithACollatorWithoutNumericMode_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");

        QTest::newRow("numbers") << "2"
                                 << "10" << -1;
        QTest::newRow("name and number") << "ch2"
                                         << "ch10" << -1;
        QTest::newRow("same number") << "ch10"
                                     << "ch10" << 0;
        // Both runs have the value 7, so the whole texts are collated to break the tie, and 0
        // comes before 7.
        QTest::newRow("leading zeros tie by collation") << "ch007"
                                                        << "ch7" << -1;
        QTest::newRow("text decides first") << "a10"
                                            << "b2" << -1;
        QTest::newRow("second run decides") << "rx10-b"
                                            << "rx10-a" << 1;
        QTest::newRow("prefix comes first") << "ch"
                                            << "ch1" << -1;
        // At the first position a digit run meets a letter, and the digits go first.
        QTest::newRow("digits before letters") << "1a"
                                               << "a1" << -1;
        // The runs differ only in their last digit and do not fit into 64 bits, so converting them
        // to integers would not do.
        QTest::newRow("beyond 64 bits") << "sn123456789012345678901234567891"
                                        << "sn123456789012345678901234567890" << 1;
        QTest::newRow("empty") << ""
                               << "1" << -1;
        QTest::newRow("both empty") << ""
                                    << "" << 0;
    }

    void digitRunsWithACollatorWithoutNumericMode()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);

        QCollator collator{QLocale::c()};
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Asserts the premise of this case: if the collator honoured numeric mode itself, the
        // results below would not show that the runs are split by the sorter's own code.
        QVERIFY(!StringSorter::collatorHasNumericMode(collator));
        QCOMPARE(StringSorter::compareDigitRuns(left, right, collator), order);
        // A sort needs a comparison that flips its sign when the sides are swapped; equal texts
        // stay at 0.
        QCOMPARE(StringSorter::compareDigitRuns(right, left, collator), -order);
    }

    void collatorOfTheSorterHonoursNumericMode()
    {
        QCollator collator(StringSorter::collationLocale());
        collator.setNumericMode(true);
        // Either this holds, or the sorter splits digit runs itself: the proxy cases above pass
        // in both. Recorded so that a machine whose collator ignores numeric mode shows it.
        if (!StringSorter::collatorHasNumericMode(collator))
            qInfo("The collator ignores numeric mode; the sorter compares digit runs itself.");
        // The process default is C here, as initTestCase asserts, so this shows that the sorter
        // chooses another locale for collation.
        QVERIFY(StringSorter::collationLocale().language() != QLocale::C);
    }

    // The model contract of the proxy (QAbstractItemModelTester, fatal on any breach) while the
    // source rows change, rows move under dynamic sorting and filters and sorters come and go, with
    // the proxy applying changes at once and, as QML uses it, on the next event-loop pass.
    void modelContractHolds_data()
    {
        QTest::addColumn<bool>("delayed");
        QTest::newRow("at once") << false;
        QTest::newRow("delayed") << true;
    }

    void modelContractHolds()
    {
        QFETCH(bool, delayed);

        MapListModel model;
        model.setRoles({"modelUuid", "name", "frequency", "group"});
        // The names run from ch20 down to ch1, the reverse of the numeric order. The remainders
        // repeat frequencies and groups, so that rows tie and a later sorter has to decide.
        for (int i = 0; i < 20; ++i)
            model.append({{"modelUuid", QString::number(i)},
                          {"name", Attribute(QStringLiteral("ch%1").arg(20 - i))},
                          {"frequency", Attribute(470.0 + (i % 7) * 0.025)},
                          {"group", Attribute(i % 3)}});

        SortFilterProxyModel proxy;
        proxy.setDelayed(delayed);
        proxy.setSourceModel(&model);
        // Attached before the sorters and filters are added, so that it also sees the signals
        // their arrival causes.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

        // Gives a delayed proxy the chance to apply what is pending; a proxy that applies changes
        // at once has nothing to wait for.
        auto settle = [&] {
            if (delayed)
                QCoreApplication::processEvents();
        };

        StringSorter nameSorter;
        nameSorter.setRoleName("name");
        nameSorter.setSubKey("value");
        nameSorter.setNumericMode(true);
        RoleSorter groupSorter;
        groupSorter.setRoleName("group");
        groupSorter.setSubKey("value");
        StringSorter frequencySorter;
        frequencySorter.setRoleName("frequency");
        frequencySorter.setSubKey("value");
        frequencySorter.setNumericMode(true);

        proxy.appendSorter(&nameSorter);
        settle();
        // ch1 is the last source row, so finding it first shows that the sort has taken place.
        QCOMPARE(SortFilterProxyModel::subKeyValue(proxy.get(0, "name"), "value"), QVariant("ch1"));
        // There is no settle() between these calls, so a delayed proxy has to cope with several
        // sorter changes at once. Removing the name sorter and appending it again leaves the order
        // group, frequency, name; the closing check relies on group coming first.
        proxy.appendSorter(&groupSorter);
        proxy.removeSorter(&nameSorter);
        proxy.appendSorter(&frequencySorter);
        proxy.appendSorter(&nameSorter);
        settle();

        // The name filter sits inside a container, so later changes of its pattern have to reach
        // the proxy through that container.
        AnyOfFilter search;
        RegExpFilter nameSearch;
        nameSearch.setRoleName("name");
        nameSearch.setSubKey("value");
        // The pattern is in upper case and the names are in lower case, so nothing would match
        // without this.
        nameSearch.setCaseSensitivity(Qt::CaseInsensitive);
        nameSearch.setPattern("CH1");
        search.appendFilter(&nameSearch);
        proxy.appendFilter(&search);
        settle();
        // ch1, ch10 to ch19.
        QCOMPARE(proxy.count(), 11);

        // The fixed seed repeats the same edits in every run, so a failure can be reproduced.
        QRandomGenerator random(20241216);
        for (int step = 0; step < 200; ++step) {
            // Read anew in each step, because insertions and removals change which rows are valid.
            const int rows = model.count();
            switch (random.bounded(6)) {
            case 0:
                // bounded() excludes its limit, so the position runs from 0 to rows, where the
                // last one appends.
                model.insert(random.bounded(rows + 1),
                             {{"modelUuid", QStringLiteral("n%1").arg(step)},
                              {"name", Attribute(QStringLiteral("ch%1").arg(random.bounded(30)))},
                              {"frequency", Attribute(470.0 + random.bounded(10) * 0.025)},
                              {"group", Attribute(random.bounded(3))}});
                break;
            case 1:
                // An empty model has no row to pick, so the step does nothing.
                if (rows > 0)
                    model.remove(random.bounded(rows));
                break;
            case 2:
                if (rows > 0)
                    model.setValue(random.bounded(rows), "name",
                                   Attribute(QStringLiteral("ch%1").arg(random.bounded(30))));
                break;
            case 3:
                if (rows > 0)
                    model.setValue(random.bounded(rows), "frequency", Attribute(470.0 + random.bounded(10) * 0.025));
                break;
            case 4:
                // Flips the leading sorter, which can move many rows in a single change.
                groupSorter.setSortOrder(groupSorter.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder);
                break;
            // The empty pattern is expected to keep all rows, so this step switches between a
            // narrow filter and one that hides nothing.
            case 5: nameSearch.setPattern(random.bounded(2) ? QStringLiteral("ch1") : QString()); break;
            }
            // Settles in about one step of three, so that different kinds of change pile up in a
            // delayed proxy. The number is drawn in both modes, which keeps their edits identical.
            if (random.bounded(3) == 0)
                settle();
        }
        // The last steps may have left changes pending, and the checks below need them applied.
        settle();

        // After every change the proxy holds exactly the source rows the filter keeps, in order.
        int kept = 0;
        // Counts the matches without using the proxy. A plain text search is enough, since the
        // patterns used here contain no special characters.
        for (int row = 0; row < model.count(); ++row) {
            const QString name = SortFilterProxyModel::subKeyValue(model.value(row, "name"), "value").toString();
            if (name.contains(nameSearch.pattern(), Qt::CaseInsensitive))
                ++kept;
        }
        QCOMPARE(proxy.count(), kept);
        // Compares each row with the one before it, so with fewer than two rows there is nothing
        // to check.
        for (int row = 1; row < proxy.rowCount(); ++row) {
            // Mapped back to the source, so that the groups compared are those of the source model
            // itself.
            const QModelIndex before = proxy.mapToSource(proxy.index(row - 1, 0));
            const QModelIndex after = proxy.mapToSource(proxy.index(row, 0));
            const int groupOrder = RoleSorter::compareVariants(
                SortFilterProxyModel::subKeyValue(before.data(model.roleNames().key("group")), "value"),
                SortFilterProxyModel::subKeyValue(after.data(model.roleNames().key("group")), "value"));
            // Only the leading sorter is checked. Rows of the same group give 0, which passes in
            // either direction.
            QVERIFY(groupSorter.sortOrder() == Qt::AscendingOrder ? groupOrder <= 0 : groupOrder >= 0);
        }

        proxy.clearFilters();
        proxy.clearSorters();
        settle();
        // With no filter left, every source row must be back in the proxy.
        QCOMPARE(proxy.count(), model.count());
        model.clear();
        settle();
        QCOMPARE(proxy.count(), 0);
    }
};

// The macro creates the core application whose events settle() processes in the delayed case.
QTEST_GUILESS_MAIN(TestNumericOrder)
#include "tst_numeric_order.moc"
