/*
 * Checks the QVariant helpers that decide whether two values are the same, read a variant's type
 * and assign one variant to another. One table of value pairs serves two tests: the comparison,
 * tried in both directions, and the type queries, measured against QVariant's own answers. The
 * assignment test builds its own list of values and tries each as target and as source, with
 * QVariant's own assignment as the reference. It relies on IsSameValue for its checks, so a
 * failure in the comparison test should be looked at first.
 */
#include "lib/valuecompare/ValueCompare.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Orvo;

class TestValueCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: numbers compare by value across numeric types, while a string, a
    // bool and a number are different kinds and do not match each other. Lists and maps apply the
    // same rule to their elements.
    void compare_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("equal");

        QTest::newRow("string and unsigned") << QVariant(QStringLiteral("5")) << QVariant(5u) << false;
        QTest::newRow("string and real") << QVariant(QStringLiteral("3")) << QVariant(3.0) << false;
        // A bool is not treated as a number, so true differs from 1.
        QTest::newRow("bool and int") << QVariant(true) << QVariant(1) << false;
        QTest::newRow("bool and string") << QVariant(true) << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("unsigned and signed") << QVariant(3u) << QVariant(3) << true;
        QTest::newRow("signed and real") << QVariant(3) << QVariant(3.0) << true;
        QTest::newRow("int and long long") << QVariant(7) << QVariant(qint64(7)) << true;
        QTest::newRow("real fraction and int") << QVariant(3.5) << QVariant(3) << false;
        // Converted to unsigned 64 bits, -1 would become exactly this maximum, so the sign has to
        // be considered before the bits are compared.
        QTest::newRow("negative and unsigned") << QVariant(-1) << QVariant(0xFFFFFFFFFFFFFFFFull) << false;
        // The left value is 2^53 + 1, which a double cannot hold. Converted to double it would
        // round to 9007199254740992 and look equal, so the comparison must not go through double.
        QTest::newRow("large integers exact")
            << QVariant(qint64(9007199254740993LL)) << QVariant(9007199254740992.0) << false;
        QTest::newRow("ushort and int") << QVariant::fromValue<ushort>(12) << QVariant(12) << true;
        QTest::newRow("strings") << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("a")) << true;
        QTest::newRow("strings differ") << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << false;
        QTest::newRow("bools") << QVariant(false) << QVariant(false) << true;
        QTest::newRow("bools differ") << QVariant(true) << QVariant(false) << false;
        QTest::newRow("ints") << QVariant(-7) << QVariant(-7) << true;
        QTest::newRow("ints differ") << QVariant(-7) << QVariant(7) << false;
        QTest::newRow("unsigneds") << QVariant(4000000000u) << QVariant(4000000000u) << true;
        QTest::newRow("unsigneds differ") << QVariant(4000000000u) << QVariant(4000000001u) << false;
        // A null and an empty string count as the same value, although isNull() tells them apart.
        QTest::newRow("empty string and null string") << QVariant(QStringLiteral("")) << QVariant(QString()) << true;
        QTest::newRow("invalid both") << QVariant() << QVariant() << true;
        // An invalid variant equals only another invalid one, not a null string or a zero.
        QTest::newRow("invalid and empty string") << QVariant() << QVariant(QString()) << false;
        QTest::newRow("invalid and zero") << QVariant() << QVariant(0) << false;
        // The element types differ, 1u against 1.0, yet the lists match because each pair of
        // elements is compared by value.
        QTest::newRow("lists by element") << QVariant(QVariantList{1u, QStringLiteral("x")})
                                          << QVariant(QVariantList{1.0, QStringLiteral("x")}) << true;
        QTest::newRow("lists with string number")
            << QVariant(QVariantList{1}) << QVariant(QVariantList{QStringLiteral("1")}) << false;
        // The two container types differ, but their elements are compared one by one, so a string
        // list equals a variant list with the same strings.
        QTest::newRow("string list and variant list")
            << QVariant(QStringList{"a"}) << QVariant(QVariantList{QStringLiteral("a")}) << true;
        QTest::newRow("maps by value") << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", 1.0}}) << true;
        QTest::newRow("maps different keys")
            << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"b", 1}}) << false;
        QTest::newRow("maps with string number")
            << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", QStringLiteral("1")}}) << false;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Unlike the == of floating-point numbers, this comparison treats not-a-number as equal to
        // itself, so a value that stays NaN does not count as changed.
        QTest::newRow("not a number and itself") << QVariant(nan) << QVariant(nan) << true;
        QTest::newRow("not a number as float") << QVariant(float(nan)) << QVariant(nan) << true;
        QTest::newRow("not a number and zero") << QVariant(nan) << QVariant(0.0) << false;
        QTest::newRow("not a number and integer") << QVariant(nan) << QVariant(0) << false;
        QTest::newRow("lists with not a number") << QVariant(QVariantList{nan}) << QVariant(QVariantList{nan}) << true;
        QTest::newRow("date-times") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))
                                    << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))) << true;
        // The text is the ISO form of the same moment, but no conversion is tried between the
        // kinds.
        QTest::newRow("date-time and string") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))
                                              << QVariant(QStringLiteral("2024-01-02T03:04:00")) << false;
    }

    void compare()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(bool, equal);
        QCOMPARE(Utils::IsSameValue(left, right), equal);
        // Swapping the sides must not change the answer, whichever operand's type is looked at
        // first.
        QCOMPARE(Utils::IsSameValue(right, left), equal);
    }

    // The type facts read from a variant's own data are Qt's.
    void typeFacts_data() { compare_data(); }
    void typeFacts()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        // Only the single values matter here, so the table's "equal" column is not fetched.
        for (const QVariant &value : {left, right}) {
            QCOMPARE(Utils::TypeIdOf(value), value.typeId());
            QCOMPARE(Utils::IsValidValue(value), value.isValid());
        }
    }

    // AssignValue leaves the target as QVariant's own assignment would, from and to every kind, and
    // never writes through data that the target shared with another variant.
    void assignAsQt()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Several types occur with more than one value, such as the three strings and the three
        // maps, so that overwriting a value with another of the same type is covered as well as a
        // change of type.
        const QList<QVariant> kinds{
            QVariant(),
            QVariant(7),
            QVariant(-7),
            QVariant(4000000000u),
            QVariant(true),
            QVariant(2.5),
            QVariant(nan),
            QVariant(qint64(-9007199254740993LL)),
            QVariant(quint64(18446744073709551615ULL)),
            QVariant(QStringLiteral("text")),
            QVariant(QString()),
            QVariant(QStringLiteral("other text")),
            QVariant(QVariantMap{{"a", 1}, {"b", QStringLiteral("x")}}),
            QVariant(QVariantMap()),
            QVariant(QVariantMap{{"a", 2}}),
            QVariant(QVariantList{1, QStringLiteral("y")}),
            QVariant(QVariantList()),
            QVariant(QStringList{"s"}),
            QVariant(QByteArray("bytes")),
            QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))),
            QVariant::fromValue<ushort>(12),
            QVariant::fromValue(QVariant(5)),
        };
        // The 22 values give 484 pairs, including those where both indices are the same.
        for (int to = 0; to < kinds.size(); ++to) {
            for (int from = 0; from < kinds.size(); ++from) {
                const QString what = QStringLiteral("%1 <- %2").arg(to).arg(from);
                QVariant target = kinds.at(to);
                // This copy may share its data with the target, as QVariant does for larger types,
                // so a write in place would show up here.
                const QVariant sharer = target;
                Utils::AssignValue(target, kinds.at(from));
                // The reference result starts from the same old value and uses QVariant's own
                // assignment.
                QVariant expected = kinds.at(to);
                expected = kinds.at(from);
                // Type and null state are checked separately because IsSameValue ignores both in
                // some cases: 3u equals 3, and a null string equals an empty one.
                QVERIFY2(target.metaType() == expected.metaType(), qPrintable(what));
                QVERIFY2(target.isNull() == expected.isNull(), qPrintable(what));
                QVERIFY2(Utils::IsSameValue(target, expected), qPrintable(what));
                // Compares the stored bytes themselves. For strings, lists and maps these bytes
                // refer to the shared payload, so equality means that the target shares it with
                // the source instead of holding a deep copy. An invalid variant has no bytes to
                // compare and passes.
                QVERIFY2(std::memcmp(target.constData(), expected.constData(),
                                     size_t(std::max(0, int(target.metaType().sizeOf()))))
                                 == 0
                             || !target.isValid(),
                         qPrintable(what));
                // What the target held before is untouched in the variant that shared it.
                QVERIFY2(sharer.metaType() == kinds.at(to).metaType(), qPrintable(what));
                QVERIFY2(Utils::IsSameValue(sharer, kinds.at(to)), qPrintable(what));
                // And the source is untouched by a later write into the target.
                Utils::AssignValue(target, QVariant(1));
                QVERIFY2(Utils::IsSameValue(kinds.at(from), expected), qPrintable(what));
            }
        }
    }
};

// Variants need no window system, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestValueCompare)
#include "tst_value_compare.moc"
