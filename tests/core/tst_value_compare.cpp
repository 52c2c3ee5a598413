#include "core/ValueCompare.h"

#include <QDateTime>
#include <QtTest>

#include <limits>

using namespace Orvo;

class TestValueCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<bool>("equal");

        QTest::newRow("string and unsigned") << QVariant(QStringLiteral("5")) << QVariant(5u) << false;
        QTest::newRow("string and real") << QVariant(QStringLiteral("3")) << QVariant(3.0) << false;
        QTest::newRow("bool and int") << QVariant(true) << QVariant(1) << false;
        QTest::newRow("bool and string") << QVariant(true) << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("unsigned and signed") << QVariant(3u) << QVariant(3) << true;
        QTest::newRow("signed and real") << QVariant(3) << QVariant(3.0) << true;
        QTest::newRow("int and long long") << QVariant(7) << QVariant(qint64(7)) << true;
        QTest::newRow("real fraction and int") << QVariant(3.5) << QVariant(3) << false;
        QTest::newRow("negative and unsigned") << QVariant(-1) << QVariant(0xFFFFFFFFFFFFFFFFull) << false;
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
        QTest::newRow("empty string and null string") << QVariant(QStringLiteral("")) << QVariant(QString()) << true;
        QTest::newRow("invalid both") << QVariant() << QVariant() << true;
        QTest::newRow("invalid and empty string") << QVariant() << QVariant(QString()) << false;
        QTest::newRow("invalid and zero") << QVariant() << QVariant(0) << false;
        QTest::newRow("lists by element") << QVariant(QVariantList{1u, QStringLiteral("x")})
                                          << QVariant(QVariantList{1.0, QStringLiteral("x")}) << true;
        QTest::newRow("lists with string number")
            << QVariant(QVariantList{1}) << QVariant(QVariantList{QStringLiteral("1")}) << false;
        QTest::newRow("string list and variant list")
            << QVariant(QStringList{"a"}) << QVariant(QVariantList{QStringLiteral("a")}) << true;
        QTest::newRow("maps by value") << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", 1.0}}) << true;
        QTest::newRow("maps different keys")
            << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"b", 1}}) << false;
        QTest::newRow("maps with string number")
            << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", QStringLiteral("1")}}) << false;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("not a number and itself") << QVariant(nan) << QVariant(nan) << true;
        QTest::newRow("not a number as float") << QVariant(float(nan)) << QVariant(nan) << true;
        QTest::newRow("not a number and zero") << QVariant(nan) << QVariant(0.0) << false;
        QTest::newRow("not a number and integer") << QVariant(nan) << QVariant(0) << false;
        QTest::newRow("lists with not a number") << QVariant(QVariantList{nan}) << QVariant(QVariantList{nan}) << true;
        QTest::newRow("date-times") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))
                                    << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))) << true;
        QTest::newRow("date-time and string") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4)))
                                              << QVariant(QStringLiteral("2024-01-02T03:04:00")) << false;
    }

    void compare()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(bool, equal);
        QCOMPARE(Utils::IsSameValue(left, right), equal);
        QCOMPARE(Utils::IsSameValue(right, left), equal);
    }
};

QTEST_GUILESS_MAIN(TestValueCompare)
#include "tst_value_compare.moc"
