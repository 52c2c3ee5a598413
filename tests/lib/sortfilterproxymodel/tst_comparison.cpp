/*
 * Checks the sorters' comparison helpers directly on pairs of values, then a proxy driven from
 * plain C++ with one sorter and one filter. The pair checks are table-driven: a _data slot fills
 * rows, which the slot of the same name fetches by column name. Orders are given as -1, 0 or 1.
 * The last case runs from source model through filter and sorter to the proxy's rows, and expects
 * each change to show as soon as the call returns.
 */
#include "MapListModel.h"

#include "lib/sortfilterproxymodel/RoleSorter.h"
#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"
#include "lib/sortfilterproxymodel/StringSorter.h"
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qqsfpm;

namespace {

// Turns the values into texts, so that the expected order can be written as a plain list of ids.
QStringList Column(const SortFilterProxyModel &proxy, const QString &role)
{
    QStringList result;
    for (int row = 0; row < proxy.rowCount(); ++row)
        result << proxy.get(row, role).toString();
    return result;
}

} // namespace

class TestComparison : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order column counts only where numbers is true; the rows with false carry 0 as a filler.
    void decimalTexts_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<int>("order");

        // The digits after the dot are a fraction, not a number of their own: .1 is above .05
        // although 1 is below 5.
        QTest::newRow("shorter fraction larger") << "470.1"
                                                 << "470.05" << true << 1;
        QTest::newRow("trailing zeros") << "470.10"
                                        << "470.1" << true << 0;
        QTest::newRow("leading zeros") << "007"
                                       << "7" << true << 0;
        QTest::newRow("integers") << "9"
                                  << "10" << true << -1;
        QTest::newRow("negative") << "-10"
                                  << "-9" << true << -1;
        QTest::newRow("sign across") << "-1"
                                     << "0.5" << true << -1;
        QTest::newRow("minus zero") << "-0"
                                    << "0.0" << true << 0;
        QTest::newRow("plus sign") << "+3"
                                   << "3" << true << 0;
        QTest::newRow("bare fraction") << ".5"
                                       << "0.25" << true << 1;
        // These are too large for a 64-bit integer and too close together for a double, so the
        // order has to come from the digits themselves.
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890"
                                        << "123456789012345678901234567891" << true << -1;
        // From here on the left text is not a plain decimal, and one such side is enough for the
        // comparison to report false, although the right side is a number.
        QTest::newRow("text") << "ch2"
                              << "10" << false << 0;
        QTest::newRow("exponent is text") << "1e3"
                                          << "5" << false << 0;
        QTest::newRow("empty") << ""
                               << "5" << false << 0;
        QTest::newRow("sign only") << "-"
                                   << "5" << false << 0;
        QTest::newRow("dot only") << "."
                                  << "5" << false << 0;
        QTest::newRow("two dots") << "1.2.3"
                                  << "5" << false << 0;
        QTest::newRow("blank around") << " 5"
                                      << "5" << false << 0;
    }

    void decimalTexts()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, numbers);
        QFETCH(int, order);

        // 42 is no valid order, so a result that was never written cannot pass for one.
        int result = 42;
        QCOMPARE(StringSorter::compareDecimalTexts(left, right, &result), numbers);
        if (numbers) {
            QCOMPARE(result, order);
            int reverse = 42;
            // Swapping the sides must flip the sign, while a tie stays 0.
            QVERIFY(StringSorter::compareDecimalTexts(right, left, &reverse));
            QCOMPARE(reverse, -order);
        }
    }

    // With C as the default locale the sorter collates as English; another default, here German,
    // is used as it is.
    void collationLocaleUnderTheCLocale()
    {
        // A default-constructed QLocale copies the current default. It is kept because setDefault
        // acts on the whole process and would carry over into later slots.
        const QLocale saved;
        QLocale::setDefault(QLocale::c());
        QCOMPARE(StringSorter::collationLocale().language(), QLocale::English);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(StringSorter::collationLocale().language(), QLocale::German);
        QLocale::setDefault(saved);
    }

    void compareVariants_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<int>("order");

        QTest::newRow("numbers across types") << QVariant(2u) << QVariant(2.5) << -1;
        // QVariant's own comparison reads -3 as a huge unsigned number here.
        QTest::newRow("unsigned against negative") << QVariant(2u) << QVariant(-3) << 1;
        // 2^63 is one above the largest qlonglong, so a conversion to signed would make it
        // negative and reverse the order.
        QTest::newRow("large unsigned against signed") << QVariant(qulonglong(1) << 63) << QVariant(qlonglong(5)) << 1;
        // NaN is neither below nor above 1.0, which leaves 0, the same answer as for a tie.
        QTest::newRow("not a number orders against nothing") << QVariant(qQNaN()) << QVariant(1.0) << 0;
        QTest::newRow("texts by character") << QVariant("b") << QVariant("a") << 1;
        // Texts are ordered ignoring case, as the library does.
        QTest::newRow("mixed case") << QVariant("a") << QVariant("B") << -1;
        QTest::newRow("mixed case, other way") << QVariant("Zone") << QVariant("alpha") << 1;
        QTest::newRow("equal ignoring case") << QVariant("Lead") << QVariant("lEAD") << 0;
        // Values without an order of their own give 0: an invalid value against a number, and also
        // two maps whose contents differ.
        QTest::newRow("invalid") << QVariant() << QVariant(3) << 0;
        QTest::newRow("both invalid") << QVariant() << QVariant() << 0;
        QTest::newRow("maps") << QVariant(QVariantMap{{"value", 1}}) << QVariant(QVariantMap{{"value", 2}}) << 0;
    }

    void compareVariants()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(int, order);
        QCOMPARE(RoleSorter::compareVariants(left, right), order);
    }

    // Used from C++ without a QML engine the proxy applies every change at once.
    void proxyWithoutEngine()
    {
        MapListModel model;
        model.setRoles({"id", "frequency", "active"});
        model.append(
            {{"id", "a"}, {"frequency", QVariantMap{{"value", 470.1}}}, {"active", QVariantMap{{"value", true}}}});
        model.append(
            {{"id", "b"}, {"frequency", QVariantMap{{"value", 470.05}}}, {"active", QVariantMap{{"value", 1}}}});
        model.append(
            {{"id", "c"}, {"frequency", QVariantMap{{"value", 470.2}}}, {"active", QVariantMap{{"value", true}}}});

        SortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // Watching starts after the source is set, so the single signal expected further down is
        // the one for the filter hiding b.
        QSignalSpy countSpy(&proxy, &SortFilterProxyModel::countChanged);
        QCOMPARE(proxy.count(), 3);

        // Allocated on the heap because it is deleted below while the proxy still uses it.
        auto *sorter = new StringSorter;
        sorter->setRoleName("frequency");
        QSignalSpy subKeySpy(sorter, &RoleSorter::subKeyChanged);
        sorter->setSubKey("value");
        // Setting the same sub-key again must not signal a second time.
        sorter->setSubKey("value");
        QCOMPARE(subKeySpy.count(), 1);
        sorter->setNumericMode(true);
        proxy.appendSorter(sorter);
        QCOMPARE(Column(proxy, "id"), (QStringList{"b", "a", "c"}));

        ValueFilter filter;
        filter.setRoleName("active");
        filter.setSubKey("value");
        filter.setValue(true);
        proxy.appendFilter(&filter);
        // The number 1 is not the boolean true.
        QCOMPARE(Column(proxy, "id"), (QStringList{"a", "c"}));
        QCOMPARE(countSpy.count(), 1);

        // A sorter destroyed while in use leaves the proxy, which stays usable.
        delete sorter;
        QVERIFY(proxy.sorters().isEmpty());
        model.append(
            {{"id", "d"}, {"frequency", QVariantMap{{"value", 1.0}}}, {"active", QVariantMap{{"value", true}}}});
        // With the sorter gone the rows follow the source order, so d comes last. Sorted by
        // frequency, its 1.0 would have put it first.
        QCOMPARE(Column(proxy, "id"), (QStringList{"a", "c", "d"}));
        // Proxy row 2 is d, which is source row 3 because the hidden b still counts there.
        QCOMPARE(proxy.mapToSource(2), 3);
    }
};

QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
