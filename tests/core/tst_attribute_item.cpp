/*
 * Qt Test cases pin down how a MapAttributeItem converts, limits, stores, requests and reports a
 * value, mostly by reading back the sub-item map that it hands out. A function ending in _data
 * fills a table of rows, and the test of the same name runs once for each row;
 * writesWithoutAResult runs over the validation table as well. Time-outs of requests fire from the
 * event loop, so those tests wait with the QTRY macros, and the time-out length is static state
 * that cleanup() restores after every run. The map tests keep earlier maps alive across later
 * writes and compare them with element-wise copies, since a Qt map shares its nodes with its
 * copies until one is written.
 */
#include "core/MapAttributeItem.h"
#include "core/NestedMapAttributeItem.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/ItemUpdateSpy.h"
#include "tests/support/MessageCatcher.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

using namespace Orvo;
using TestSupport::ItemUpdateSpy;
using TestSupport::MessageCatcher;
using SubItem = MapAttributeItem::Item::SubItem;
using AttributeType = MapAttributeItem::Item::AttributeType;

namespace {

// Stands for "no value" in the tables below. As a limit it clears the sub-item, as an input it is
// an empty write, and as an expected result it means that the stored value must be invalid, not
// zero or an empty text.
QVariant Absent()
{
    return QVariant();
}

} // namespace

// QTest runs every private slot as a test in the order of declaration, apart from the _data
// functions and cleanup(). A new case therefore needs no registration, only a slot in this
// section.
class TestAttributeItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test and after each data row, also when it failed. The time-out
    // is static and so applies to all items: without this, the 30 ms of one test would leak into
    // the next, and defaultTimeoutIsTenSeconds() would depend on the order of the tests.
    void cleanup() { MapAttributeItem::SetRequestTimeoutMs(MapAttributeItem::s_nDefaultRequestTimeoutMs); }

    // One row holds the value type, the four limits, the value written and what must be stored.
    // The enum travels as an int and is cast back in the tests. An input that needs no adjustment
    // keeps the kind of the value type (Int, UInt), while an integer moved by a limit comes back
    // in the 64-bit kind, which is why the expected type differs between otherwise similar rows.
    void validation_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("step");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QVariant>("lengthMax");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        // A QMetaType id, or -1 for rows that check the value alone.
        QTest::addColumn<int>("expectedType");

        const int sint = AttributeItem::SignedInteger;
        const int uint_ = AttributeItem::UnsignedInteger;
        const int real = AttributeItem::Real;
        const int text = AttributeItem::String;
        const QVariant none = Absent();

        // min 0, step 5, max 100
        QTest::newRow("snap down") << sint << QVariant(0) << QVariant(5) << QVariant(100) << none << QVariant(7)
                                   << QVariant(qint64(5)) << int(QMetaType::LongLong);
        // Steps count from the minimum, and a remainder above half the step rounds up: 8 - 0
        // leaves 3 of 5, so 8 becomes 10, while the 7 of the row before leaves 2 and falls to 5.
        QTest::newRow("snap up") << sint << QVariant(0) << QVariant(5) << QVariant(100) << none << QVariant(8)
                                 << QVariant(qint64(10)) << int(QMetaType::LongLong);
        // The maximum has the last word over rounding: 103 leaves 3 of 5 and would round up to
        // 105, yet 100 is stored.
        QTest::newRow("cap") << sint << QVariant(0) << QVariant(5) << QVariant(100) << none << QVariant(103)
                             << QVariant(qint64(100)) << int(QMetaType::LongLong);
        QTest::newRow("raise") << sint << QVariant(0) << QVariant(5) << QVariant(100) << none << QVariant(-3)
                               << QVariant(qint64(0)) << int(QMetaType::LongLong);
        // 10 is already on a step and within both limits, so the converted value is stored as it
        // is and stays an Int.
        QTest::newRow("on step keeps int") << sint << QVariant(0) << QVariant(5) << QVariant(100) << none
                                           << QVariant(10) << QVariant(10) << int(QMetaType::Int);
        // Exactly half a step rounds down: 6 leaves 2 of 4, which is not more than half, so the
        // result is 4 and not 8.
        QTest::newRow("half even step down") << sint << QVariant(0) << QVariant(4) << none << none << QVariant(6)
                                             << QVariant(qint64(4)) << int(QMetaType::LongLong);
        // Without a minimum the steps count from 0: 14 leaves 4 of 10 and falls to 10, while 16 in
        // the next row leaves 6 and rises to 20.
        QTest::newRow("no minimum 14") << sint << none << QVariant(10) << none << none << QVariant(14)
                                       << QVariant(qint64(10)) << -1;
        QTest::newRow("no minimum 16") << sint << none << QVariant(10) << none << none << QVariant(16)
                                       << QVariant(qint64(20)) << -1;
        QTest::newRow("no minimum -14") << sint << none << QVariant(10) << none << none << QVariant(-14)
                                        << QVariant(qint64(-10)) << -1;
        // The grid starts at the minimum and not at 0: 10 - 3 = 7 leaves 2 of 5, so the result is
        // 8, a member of 3, 8, 13. Counted from 0, the 10 would have stayed.
        QTest::newRow("offset origin") << sint << QVariant(3) << QVariant(5) << none << none << QVariant(10)
                                       << QVariant(qint64(8)) << -1;
        // A step of 0 has to be skipped before any division, because an integer remainder by zero
        // is undefined in C++. The value then passes through untouched and keeps its kind.
        QTest::newRow("zero step is absent")
            << sint << none << QVariant(0) << none << none << QVariant(7) << QVariant(7) << int(QMetaType::Int);
        QTest::newRow("negative step is absent")
            << sint << QVariant(0) << QVariant(-5) << none << none << QVariant(7) << QVariant(7) << int(QMetaType::Int);
        QTest::newRow("string to int") << sint << none << none << none << none << QVariant(QStringLiteral("12"))
                                       << QVariant(12) << int(QMetaType::Int);
        // Text that is no number converts to 0 and is stored as such. This differs from an empty
        // input, which stays empty, and from a map, which becomes empty in conversion_data().
        QTest::newRow("text to int zero") << sint << none << none << none << none << QVariant(QStringLiteral("abc"))
                                          << QVariant(0) << int(QMetaType::Int);
        // An empty value is not raised to the minimum of 0: limits apply to values that exist, so
        // a value can be cleared whatever its limits are.
        QTest::newRow("empty stays empty") << sint << QVariant(0) << none << none << none << none << none << -1;
        // 4 lies below the minimum of 10 and is raised to it. The check has to come before or
        // without an unsigned subtraction, since 4u - 10u would wrap around to a huge number.
        QTest::newRow("unsigned raise") << uint_ << QVariant(10u) << QVariant(5u) << QVariant(50u) << none
                                        << QVariant(4u) << QVariant(quint64(10)) << int(QMetaType::ULongLong);
        QTest::newRow("unsigned snap up") << uint_ << QVariant(10u) << QVariant(5u) << QVariant(50u) << none
                                          << QVariant(13u) << QVariant(quint64(15)) << -1;
        QTest::newRow("unsigned cap") << uint_ << QVariant(10u) << QVariant(5u) << QVariant(50u) << none
                                      << QVariant(60u) << QVariant(quint64(50)) << -1;
        QTest::newRow("unsigned zero step")
            << uint_ << none << QVariant(0u) << none << none << QVariant(13u) << QVariant(13u) << int(QMetaType::UInt);
        // The unsigned rule: the same cases, and limits read as signed 64-bit numbers.
        QTest::newRow("unsigned snap down") << uint_ << QVariant(0u) << QVariant(5u) << QVariant(100u) << none
                                            << QVariant(7u) << QVariant(quint64(5)) << int(QMetaType::ULongLong);
        QTest::newRow("unsigned on step keeps uint") << uint_ << QVariant(0u) << QVariant(5u) << QVariant(100u) << none
                                                     << QVariant(10u) << QVariant(10u) << int(QMetaType::UInt);
        QTest::newRow("unsigned half even step down")
            << uint_ << QVariant(0u) << QVariant(4u) << none << none << QVariant(6u) << QVariant(quint64(4)) << -1;
        QTest::newRow("unsigned no minimum")
            << uint_ << none << QVariant(10u) << none << none << QVariant(16u) << QVariant(quint64(20)) << -1;
        QTest::newRow("unsigned offset origin")
            << uint_ << QVariant(3u) << QVariant(5u) << none << none << QVariant(10u) << QVariant(quint64(8)) << -1;
        // Limits given as signed ints work on an unsigned item just as unsigned ones do: 8 leaves
        // 3 of 5 and rises to 10.
        QTest::newRow("unsigned signed limits") << uint_ << QVariant(0) << QVariant(5) << QVariant(100) << none
                                                << QVariant(8u) << QVariant(quint64(10)) << -1;
        // Read as an unsigned number, -5 would be a huge step. Read as signed it is below zero and
        // counts as absent, so 7 stays 7.
        QTest::newRow("unsigned negative step is absent")
            << uint_ << none << QVariant(-5) << none << none << QVariant(7u) << QVariant(7u) << int(QMetaType::UInt);
        // A minimum of -5 lies below every unsigned value and raises none. Converted to unsigned
        // first, it would become a huge number and push 7 up to it.
        QTest::newRow("unsigned negative minimum")
            << uint_ << QVariant(-5) << none << none << none << QVariant(7u) << QVariant(7u) << int(QMetaType::UInt);
        // Counted from -5, the value 7 is 12 away and leaves 2 of 5, so it falls to 5, which is on
        // the grid -5, 0, 5.
        QTest::newRow("unsigned negative minimum and step")
            << uint_ << QVariant(-5) << QVariant(5) << none << none << QVariant(7u) << QVariant(quint64(5)) << -1;
        // No unsigned value is as low as -1, so the result is held at 0, the lowest the type can
        // store. It is a moved value and therefore has the 64-bit kind.
        QTest::newRow("unsigned negative maximum") << uint_ << none << none << QVariant(-1) << none << QVariant(7u)
                                                   << QVariant(quint64(0)) << int(QMetaType::ULongLong);
        // The limit must keep its full width: 5000000000 cut to 32 bits is 705032704, which would
        // wrongly cap the 4000000000 that is allowed here.
        QTest::newRow("unsigned maximum beyond 32 bits")
            << uint_ << none << none << QVariant(qint64(5000000000LL)) << none << QVariant(4000000000u)
            << QVariant(4000000000u) << int(QMetaType::UInt);
        // The minimum of 5000000000 does not fit the 32-bit unsigned value, so the raised value is
        // held at 4294967295, the largest one that does, instead of wrapping around.
        QTest::newRow("unsigned minimum beyond 32 bits")
            << uint_ << QVariant(qint64(5000000000LL)) << none << none << none << QVariant(7u)
            << QVariant(quint64(0xFFFFFFFFu)) << int(QMetaType::ULongLong);
        QTest::newRow("signed negative step is absent")
            << sint << none << QVariant(-10) << none << none << QVariant(14) << QVariant(14) << int(QMetaType::Int);
        QTest::newRow("signed maximum beyond 32 bits") << sint << none << none << QVariant(qint64(5000000000LL)) << none
                                                       << QVariant(7) << QVariant(7) << int(QMetaType::Int);
        // Limits on both sides of 2^61, where the narrow and the wide arithmetic meet: the same rules.
        const qint64 edge = qint64(1) << 61;
        // Counted from -2^61, the value 7 is 2^61 + 7 away and leaves 7 of a step of 2^61. That is
        // far below half, so it falls to -2^61 + 2^61 = 0.
        QTest::newRow("signed minimum at the narrow edge")
            << sint << QVariant(-edge) << QVariant(edge) << none << none << QVariant(7) << QVariant(qint64(0)) << -1;
        // One further out on both limits: 7 is 2^61 + 8 away from the minimum and leaves 7 of 2^61
        // + 1, so the result is 0 again. The two rows must agree, whichever arithmetic computes
        // them.
        QTest::newRow("signed minimum past the narrow edge")
            << sint << QVariant(-edge - 1) << QVariant(edge + 1) << none << none << QVariant(7) << QVariant(qint64(0))
            << -1;
        // -7 is below the minimum of -5 and is raised to it. The huge step does not matter, since
        // the minimum itself is always on the grid.
        QTest::newRow("signed step at the narrow edge") << sint << QVariant(-5) << QVariant(edge) << QVariant(edge)
                                                        << none << QVariant(-7) << QVariant(qint64(-5)) << -1;
        // The largest 32-bit number is on this grid: 4294967295 - 3 = 4294967292, which is 4 times
        // 1073741823. It therefore stays unchanged and keeps its UInt kind.
        QTest::newRow("unsigned maximum at the narrow edge")
            << uint_ << QVariant(3u) << QVariant(4u) << QVariant(edge) << none << QVariant(4294967295u)
            << QVariant(4294967295u) << int(QMetaType::UInt);
        // 100 is 99 above the minimum, far less than half the step, so it falls back to the
        // minimum of 1.
        QTest::newRow("unsigned snap past the narrow edge")
            << uint_ << QVariant(1u) << QVariant(edge + 1) << none << none << QVariant(100u) << QVariant(quint64(1))
            << int(QMetaType::ULongLong);
        // C++ gives a remainder the sign of its dividend: -16 leaves -6 of 10, which is not above
        // half a step, so it is taken off and -10 remains.
        QTest::newRow("signed negative remainder")
            << sint << none << QVariant(10) << QVariant(100) << none << QVariant(-16) << QVariant(qint64(-10)) << -1;
        QTest::newRow("real negative step is absent") << real << none << QVariant(-0.5) << none << none << QVariant(1.3)
                                                      << QVariant(1.3) << int(QMetaType::Double);
        // The same tie rule as for integers: 1.75 is 0.75 above the minimum and leaves 0.25,
        // exactly half of 0.5, so it falls to 1.5. The 1.875 of the next row leaves 0.375 and
        // rises to 2.0.
        QTest::newRow("real half step down") << real << QVariant(1.0) << QVariant(0.5) << none << none << QVariant(1.75)
                                             << QVariant(1.5) << int(QMetaType::Double);
        QTest::newRow("real up") << real << QVariant(1.0) << QVariant(0.5) << none << none << QVariant(1.875)
                                 << QVariant(2.0) << -1;
        QTest::newRow("real raise") << real << QVariant(1.0) << QVariant(0.5) << none << none << QVariant(0.25)
                                    << QVariant(1.0) << -1;
        // 1.8 and its distance from 1.0 have no exact binary form, so the step arithmetic ends on
        // the double just below 2.0. The row fixes that result: rounding it to a tidy 2.0 would
        // change what is stored.
        QTest::newRow("real plain arithmetic") << real << QVariant(1.0) << QVariant(0.5) << none << none
                                               << QVariant(1.8) << QVariant(1.9999999999999998) << -1;
        QTest::newRow("real zero step") << real << none << QVariant(0.0) << QVariant(5.0) << none << QVariant(1.3)
                                        << QVariant(1.3) << -1;
        // The int 7 becomes a real number by conversion before the limit applies, and the capped
        // result is a Double too.
        QTest::newRow("real cap") << real << none << none << QVariant(5.0) << none << QVariant(7) << QVariant(5.0)
                                  << int(QMetaType::Double);
        QTest::newRow("string cut") << text << none << none << none << QVariant(3u)
                                    << QVariant(QStringLiteral("abcdef")) << QVariant(QStringLiteral("abc"))
                                    << int(QMetaType::QString);
        QTest::newRow("string without limit")
            << text << none << none << none << none << QVariant(QStringLiteral("abcdef"))
            << QVariant(QStringLiteral("abcdef")) << -1;
        // Conversion comes before the length limit: 12345 turns into the text "12345" and is then
        // cut to its first two characters.
        QTest::newRow("number as string cut")
            << text << none << none << none << QVariant(2u) << QVariant(12345) << QVariant(QStringLiteral("12")) << -1;
    }

    // Writes the limits first and the value second, because a value is checked against the limits
    // at the moment it is written. The result is compared both as returned and as read back, so
    // that a returned value which differs from the stored one is noticed.
    void validation()
    {
        QFETCH(int, valueType);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, step);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, lengthMax);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        QFETCH(int, expectedType);

        MapAttributeItem item(QStringLiteral("gain"), AttributeType::sConfig,
                              static_cast<AttributeItem::ValueType_e>(valueType));
        item.SetSubItemValue(SubItem::sValueMin, minimum);
        item.SetSubItemValue(SubItem::sValueStep, step);
        item.SetSubItemValue(SubItem::sValueMax, maximum);
        item.SetSubItemValue(SubItem::sLengthMax, lengthMax);

        const QVariant stored = item.SetValue(input);
        // IsSameValue and not QCOMPARE, since QVariant's own comparison treats numbers of
        // different kinds as equal. The exact kind is checked separately below where the row gives
        // one.
        QVERIFY2(Utils::IsSameValue(stored, expected), qPrintable(stored.toString()));
        QVERIFY(Utils::IsSameValue(item.GetValue(), expected));
        if (expectedType >= 0)
            QCOMPARE(item.GetValue().typeId(), expectedType);

        // A request is checked against the same limits.
        MapAttributeItem other(QStringLiteral("gain"), item.GetSubItemMap());
        // The value has to be cleared first: the map copied from the first item already holds the
        // expected result, and a request equal to the current value is answered with an empty
        // value (see requestOfCurrentValue).
        other.SetSubItemValue(SubItem::sValue, QVariant());
        QVERIFY(Utils::IsSameValue(other.SetRequestedValue(input), expected));
    }

    // The writes that return nothing store, count and report exactly what SetValue and SetSubItemValue
    // do, for every case of the limits above (a value, and the same as a request).
    void writesWithoutAResult_data() { validation_data(); }
    void writesWithoutAResult()
    {
        QFETCH(int, valueType);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, step);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, lengthMax);
        QFETCH(QVariant, input);

        // Builds an item with the limits of the row and no value. Both sides of a comparison come
        // from here, so they start with the same map and the same revision.
        const auto make = [&] {
            auto pItem = QSharedPointer<MapAttributeItem>::create(QStringLiteral("gain"), AttributeType::sConfig,
                                                                  static_cast<AttributeItem::ValueType_e>(valueType));
            pItem->SetSubItemValue(SubItem::sValueMin, minimum);
            pItem->SetSubItemValue(SubItem::sValueStep, step);
            pItem->SetSubItemValue(SubItem::sValueMax, maximum);
            pItem->SetSubItemValue(SubItem::sLengthMax, lengthMax);
            return pItem;
        };
        // Compares the sub-items by value and kind, and the revision as well, so a write that
        // stores the right value but counts differently is caught. QCOMPARE and QVERIFY return
        // only from this lambda: a failure is recorded, but the calling loop runs on.
        const auto sameItems = [](const MapAttributeItem &a, const MapAttributeItem &b) {
            const QVariantMap mapA = a.GetSubItemMap();
            const QVariantMap mapB = b.GetSubItemMap();
            QCOMPARE(mapA.keys(), mapB.keys());
            for (auto it = mapA.cbegin(); it != mapA.cend(); ++it) {
                QVERIFY2(Utils::IsSameValue(it.value(), mapB.value(it.key())), qPrintable(it.key()));
                QCOMPARE(it.value().typeId(), mapB.value(it.key()).typeId());
            }
            QCOMPARE(a.GetRevision(), b.GetRevision());
        };
        // Each pass builds a fresh pair, so every write starts on an item without a value. The
        // empty write in the middle changes nothing on such an item, and both ways must report
        // that alike.
        for (const QVariant &written : {input, QVariant(), input}) {
            const auto pSet = make();
            const auto pWritten = make();
            bool fSetChanged = false;
            bool fWrittenChanged = false;
            pSet->SetValue(written, false, fSetChanged);
            pWritten->WriteValue(written, fWrittenChanged);
            QCOMPARE(fWrittenChanged, fSetChanged);
            sameItems(*pWritten, *pSet);

            // Reset by hand, so that the flag shows the outcome of the second write and not what
            // the first one left.
            fSetChanged = false;
            fWrittenChanged = false;
            // Writes the request as a plain sub-item, which goes through the same limits as a
            // value but not through the pending check of SetRequestedValue().
            pSet->SetSubItemValue(SubItem::sRequestedValue, written, fSetChanged);
            pWritten->WriteSubItemValue(SubItem::sRequestedValue, written, fWrittenChanged);
            QCOMPARE(fWrittenChanged, fSetChanged);
            sameItems(*pWritten, *pSet);
        }
    }

    // Conversion alone, through the static function and without an item, so no limit or stored
    // value plays a part.
    void conversion_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("expectedType");

        // A Variant item takes the value in the kind it came in: the text "5" is not turned into a
        // number.
        QTest::newRow("variant keeps") << int(AttributeItem::Variant) << QVariant(QStringLiteral("5"))
                                       << QVariant(QStringLiteral("5")) << int(QMetaType::QString);
        QTest::newRow("signed from real")
            << int(AttributeItem::SignedInteger) << QVariant(3.0) << QVariant(3) << int(QMetaType::Int);
        QTest::newRow("unsigned from string") << int(AttributeItem::UnsignedInteger) << QVariant(QStringLiteral("7"))
                                              << QVariant(7u) << int(QMetaType::UInt);
        QTest::newRow("real from int") << int(AttributeItem::Real) << QVariant(2) << QVariant(2.0)
                                       << int(QMetaType::Double);
        QTest::newRow("string from int") << int(AttributeItem::String) << QVariant(42) << QVariant(QStringLiteral("42"))
                                         << int(QMetaType::QString);
        // 9 is no named value type in this table, and an unnamed one is treated like String: the
        // number 42 becomes the text "42".
        QTest::newRow("unknown type is string")
            << 9 << QVariant(42) << QVariant(QStringLiteral("42")) << int(QMetaType::QString);
        QTest::newRow("boolean from int")
            << int(AttributeItem::Boolean) << QVariant(1) << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("date-time from string")
            << int(AttributeItem::DateTime) << QVariant(QStringLiteral("2024-01-02T03:04:05"))
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))) << int(QMetaType::QDateTime);
        // A map has no integer form. The result is an invalid value and not 0, so a failed
        // conversion can be told from a real zero.
        QTest::newRow("map to signed is empty")
            << int(AttributeItem::SignedInteger) << QVariant(QVariantMap{{"a", 1}}) << QVariant() << -1;
        // No value stays no value. Turned into an empty text, it would look like a text that
        // somebody had stored.
        QTest::newRow("empty to string is empty") << int(AttributeItem::String) << QVariant() << QVariant() << -1;
    }

    void conversion()
    {
        QFETCH(int, valueType);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        QFETCH(int, expectedType);
        const QVariant result =
            MapAttributeItem::ConvertToValueType(static_cast<AttributeItem::ValueType_e>(valueType), input);
        QVERIFY(Utils::IsSameValue(result, expected));
        if (expectedType >= 0)
            QCOMPARE(result.typeId(), expectedType);
    }

    // The integer conversions that skip Qt's converter give what the converter gives, bits kept.
    void integerConversionsAgreeWithQt_data()
    {
        QTest::addColumn<QVariant>("input");
        // The extremes and the negative numbers matter most: as an unsigned number, -1 becomes
        // 4294967295, the same 32 bits read differently.
        for (const int n : {0, 1, -1, 42, -42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
            QTest::newRow(qPrintable(QStringLiteral("int %1").arg(n))) << QVariant(n);
        // 0x7FFFFFFF is the last number that fits a signed int. From 0x80000000 on, the signed
        // reading is negative, and 0xFFFFFFFF reads as -1.
        for (const uint n : {0u, 1u, 42u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
            QTest::newRow(qPrintable(QStringLiteral("uint %1").arg(n))) << QVariant(n);
    }
    void integerConversionsAgreeWithQt()
    {
        // Qt's own toUInt() and toInt() are the yardstick, so no expected numbers are listed. The
        // kind is checked as well, because a result left in the input's kind would still compare
        // equal through these calls.
        QFETCH(QVariant, input);
        const QVariant toUnsigned = MapAttributeItem::ConvertToValueType(AttributeItem::UnsignedInteger, input);
        const QVariant toSigned = MapAttributeItem::ConvertToValueType(AttributeItem::SignedInteger, input);
        QCOMPARE(toUnsigned.typeId(), int(QMetaType::UInt));
        QCOMPARE(toSigned.typeId(), int(QMetaType::Int));
        QCOMPARE(toUnsigned.toUInt(), input.toUInt());
        QCOMPARE(toSigned.toInt(), input.toInt());
    }

    // Limits are kept beside the sub-items: however they are written (one by one, merged from raw
    // data, rebuilt with the item), the next write is validated against the new ones.
    void limitsFollowEveryWrite()
    {
        MapAttributeItem item(QStringLiteral("level"), MapAttributeItem::Item::AttributeType::sConfig,
                              AttributeItem::UnsignedInteger);
        item.SetSubItemValue(SubItem::sValueMax, 10u);
        QCOMPARE(item.SetValue(QVariant(12u)).toUInt(), 10u);
        item.SetSubItemValue(SubItem::sValueMax, 20u);
        QCOMPARE(item.SetValue(QVariant(25u)).toUInt(), 20u);
        item.SetSubItemValue(SubItem::sValueStep, 4u);
        // The step and the maximum of 20 work together: 13 leaves 1 of 4 and falls to 12.
        QCOMPARE(item.SetValue(QVariant(13u)).toUInt(), 12u);
        item.SetSubItemValue(SubItem::sValueStep, QVariant());
        item.SetSubItemValue(SubItem::sValueMax, QVariant());
        // With both limits emptied nothing may linger from before: a remembered maximum of 20 or
        // step of 4 would change the 99.
        QCOMPARE(item.SetValue(QVariant(99u)).toUInt(), 99u);

        NestedMapAttributeItem tree(QStringLiteral("tree"));
        tree.AddMapItem(QStringLiteral("name"), MapAttributeItem::Item::AttributeType::sConfig, AttributeItem::String);
        // Merges raw data that names only the length limit. The item is looked up and written
        // afterwards, which shows that a merge reaches the limits just as SetSubItemValue() does.
        tree.Update({{QStringLiteral("name"), QVariantMap{{SubItem::sLengthMax, 3u}}}}, false);
        MapAttributeItem *pName = tree.FindMapItem(QStringLiteral("name"));
        QCOMPARE(pName->SetValue(QVariant(QStringLiteral("abcdef"))).toString(), QStringLiteral("abc"));

        QVariantMap raw = item.GetSubItemMap();
        // The limit is put into a copy of the map and not into the item, so the constructor of the
        // rebuilt item is the only place where it can be picked up.
        raw.insert(SubItem::sValueMin, 50u);
        MapAttributeItem rebuilt(QStringLiteral("level"), raw);
        QCOMPARE(rebuilt.SetValue(QVariant(5u)).toUInt(), 50u);
    }

    // Limits written one at a time, set and cleared in every order, validate as an item that reads all
    // of them from its sub-item map at once (one rebuilt from that map).
    void limitsWrittenOneByOneValidateAsAllAtOnce()
    {
        struct Write_t
        {
            // Points at a static sub-item name, which outlives the list.
            const QString *pLimit;
            QVariant value;
        };
        // The order is the point: each limit is set while others are present and cleared while
        // others remain, and some values do not suit every value type, such as a step of 2.5 or a
        // maximum of 1e300. A sub-item keeps the kind of its first value, so what gets stored can
        // differ from what is written here.
        const QList<Write_t> writes{
            {&SubItem::sValueMin, 10},          {&SubItem::sValueMax, 90},         {&SubItem::sValueStep, 7},
            {&SubItem::sValueMin, QVariant()},  {&SubItem::sLengthMax, 4u},        {&SubItem::sValueMax, 1e300},
            {&SubItem::sValueStep, QVariant()}, {&SubItem::sValueMax, QVariant()}, {&SubItem::sValueMin, -5},
            {&SubItem::sValueStep, 2.5},        {&SubItem::sValueMin, QVariant()}, {&SubItem::sLengthMax, QVariant()},
            {&SubItem::sValueStep, QVariant()},
        };
        for (const AttributeItem::ValueType_e valueType : {AttributeItem::SignedInteger, AttributeItem::UnsignedInteger,
                                                           AttributeItem::Real, AttributeItem::String}) {
            MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, valueType);
            for (const Write_t &write : writes) {
                item.SetSubItemValue(*write.pLimit, write.value);
                // Built anew after each write from the map as it stands. Both items then have the
                // same sub-items, so a difference in Validate() can come only from limits that the
                // first item failed to update.
                const MapAttributeItem rebuilt(QStringLiteral("x"), item.GetSubItemMap());
                for (const QVariant &value : {QVariant(-20), QVariant(3), QVariant(44), QVariant(95.5),
                                              QVariant(QStringLiteral("abcdef")), QVariant(200u)}) {
                    // Validate() gets the value already in the item's type, the order that a write
                    // follows too. For the integer types the text "abcdef" arrives as 0.
                    const QVariant converted = MapAttributeItem::ConvertToValueType(valueType, value);
                    QVERIFY2(Utils::IsSameValue(item.Validate(SubItem::sValue, converted),
                                                rebuilt.Validate(SubItem::sValue, converted)),
                             qPrintable(QStringLiteral("%1 after %2").arg(value.toString(), *write.pLimit)));
                }
            }
        }
    }

    // The revision moves with every stored change and with nothing else.
    void revisionCountsChanges()
    {
        MapAttributeItem item(QStringLiteral("level"), MapAttributeItem::Item::AttributeType::sConfig,
                              AttributeItem::UnsignedInteger);
        const quint64 start = item.GetRevision();
        item.SetValue(QVariant(3u));
        QCOMPARE(item.GetRevision(), start + 1);
        item.SetValue(QVariant(3u));
        // Neither the same value again nor emptying a limit that was already empty is a change, so
        // the revision stands still over both writes.
        item.SetSubItemValue(SubItem::sValueMax, QVariant());
        QCOMPARE(item.GetRevision(), start + 1);
        item.SetSubItemValue(SubItem::sValueMax, 8u);
        QCOMPARE(item.GetRevision(), start + 2);
        item.SetRequestedValue(QVariant(5u));
        // Only a lower bound, because a request may touch more than one sub-item and count more
        // than once.
        QVERIFY(item.GetRevision() > start + 2);
    }

    // Maps handed out before a write (views, model rows) keep what they held, also when a later write
    // takes up the nodes of a map that all its holders let go of.
    void heldMapsKeepTheirValues()
    {
        MapAttributeItem item(QStringLiteral("level"), AttributeType::sConfig, AttributeItem::UnsignedInteger, 1u);
        item.SetSubItemValue(SubItem::sValueMax, 100u);
        // The key lookup returns the value by copy, so reading a held map never detaches it from
        // the nodes it shares.
        const auto valueOf = [](const AttributeItem::SubItemMap_t &map) { return map.value(SubItem::sValue); };

        // Each copy shares its nodes with the item until the item is written. It has to be taken
        // before the write, so that the write meets a map that somebody still holds.
        AttributeItem::SubItemMap_t first = item.GetSubItemMap();
        item.SetValue(2u);
        AttributeItem::SubItemMap_t second = item.GetSubItemMap();
        item.SetValue(3u);
        const AttributeItem::SubItemMap_t third = item.GetSubItemMap();
        QCOMPARE(valueOf(first), QVariant(1u));
        QCOMPARE(valueOf(second), QVariant(2u));
        QCOMPARE(valueOf(third), QVariant(3u));

        // The first map is let go of: the next write may reuse it, but none of the others changes.
        first = AttributeItem::SubItemMap_t();
        item.SetValue(4u);
        QCOMPARE(valueOf(second), QVariant(2u));
        QCOMPARE(valueOf(third), QVariant(3u));
        QCOMPARE(item.GetValue(), QVariant(4u));
        QCOMPARE(item.GetSubItemMap().value(SubItem::sValueMax), QVariant(100u));
        QCOMPARE(item.GetSubItemMap().keys(), third.keys());

        // Over and over, with the map of the write before always held, as a model row holds it.
        AttributeItem::SubItemMap_t held = item.GetSubItemMap();
        // The minimum alternates between 1 for odd n and empty for even n, so the held map of the
        // pass before must show the opposite state. With n = 5, the held map still has the value 4
        // and no minimum, while the item already has 5 and 1.
        for (uint n = 5; n < 12; ++n) {
            item.SetSubItemValue(SubItem::sValueMin, n % 2 ? QVariant(1u) : QVariant());
            item.SetValue(n);
            QCOMPARE(valueOf(held), QVariant(n - 1));
            QCOMPARE(held.value(SubItem::sValueMin), (n - 1) % 2 ? QVariant(1u) : QVariant());
            held = item.GetSubItemMap();
            QCOMPARE(valueOf(held), QVariant(n));
        }
        QCOMPARE(valueOf(second), QVariant(2u));
        QCOMPARE(valueOf(third), QVariant(3u));

        // More sub-items written between two holds than the item keeps track of.
        for (uint n = 12; n < 18; ++n) {
            // A copy of its own, not one that shares the held map's nodes.
            AttributeItem::SubItemMap_t before;
            // Inserting one by one builds new nodes. A plain assignment would share them with the
            // held map, and a write that spoiled those nodes would change both sides of the
            // comparison below alike and pass unseen.
            for (auto it = held.cbegin(); it != held.cend(); ++it)
                before.insert(it.key(), it.value());
            item.SetSubItemValue(SubItem::sValueStep, n % 3 ? QVariant(1u) : QVariant());
            item.SetSubItemValue(SubItem::sValueMin, n % 2 ? QVariant(1u) : QVariant());
            // Four different sub-items change in each pass before a map is taken again, and the
            // maximum differs every time (112 for n = 12), so a change lost on the way shows in
            // the checks after the write.
            item.SetSubItemValue(SubItem::sValueMax, 100u + n);
            item.SetValue(n);
            QCOMPARE(held, before);
            held = item.GetSubItemMap();
            QCOMPARE(valueOf(held), QVariant(n));
            QCOMPARE(held.value(SubItem::sValueMax), QVariant(100u + n));
            QCOMPARE(held.value(SubItem::sValueStep), n % 3 ? QVariant(1u) : QVariant());
        }
        QCOMPARE(valueOf(second), QVariant(2u));

        // A sub-item added after the maps were handed out appears in the new map only.
        QVERIFY(item.AddSubItem(QStringLiteral("major"), AttributeItem::UnsignedInteger, 7u));
        item.SetValue(20u);
        QVERIFY(!held.contains(QStringLiteral("major")));
        QCOMPARE(item.GetSubItemValue(QStringLiteral("major")), QVariant(7u));
        QCOMPARE(item.GetValue(), QVariant(20u));
        // Lets go of the last map without the new key, so that the next write has a chance to take
        // up its nodes. The key must still be there afterwards, which the count below checks.
        held = AttributeItem::SubItemMap_t();
        item.SetValue(21u);
        QCOMPARE(item.GetSubItemMap().keys().size(), third.keys().size() + 1);
        QCOMPARE(item.GetValue(), QVariant(21u));
        QCOMPARE(valueOf(third), QVariant(3u));
    }

    // Batches of several writes of one item, each write's map held as a view of the batch holds it,
    // the last one also by a model row until the next batch: every held map keeps what it had, and the
    // item holds what was written last.
    void mapsOfABatchKeepTheirValues()
    {
        MapAttributeItem item(QStringLiteral("frequency"), AttributeType::sConfig, AttributeItem::UnsignedInteger,
                              470000u);
        // A copy of its own, not one that shares nodes with the map copied.
        const auto own = [](const AttributeItem::SubItemMap_t &map) {
            AttributeItem::SubItemMap_t copy;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                copy.insert(it.key(), it.value());
            return copy;
        };
        using HeldView = QPair<AttributeItem::SubItemMap_t, AttributeItem::SubItemMap_t>;
        // Plays the part of a model row: it holds the map that ended the last batch until the
        // present batch is over.
        AttributeItem::SubItemMap_t row = item.GetSubItemMap();
        QList<HeldView> kept;
        for (uint n = 0; n < 12; ++n) {
            // An element-wise copy taken before the batch, the proof that none of its four writes
            // reaches into the row's map.
            const AttributeItem::SubItemMap_t rowBefore = own(row);
            QList<HeldView> views;
            // Writes one sub-item and stores the resulting map twice: once sharing the item's
            // nodes, as a view does, and once as an independent copy to compare with later. A
            // failed check returns from this lambda only.
            const auto write = [&](const QString &sSubItem, const QVariant &value) {
                bool fChanged = false;
                if (sSubItem == SubItem::sValue)
                    item.SetValue(value, false, fChanged);
                else
                    item.SetSubItemValue(sSubItem, value, fChanged);
                // Each value differs from that of the batch before, so every write has to count as
                // a change. An unnoticed one would add no view and leave the batch with fewer maps
                // than it tests.
                QVERIFY(fChanged);
                views.append({item.GetSubItemMap(), own(item.GetSubItemMap())});
            };
            // The limits go first, since the value is checked against them. For n = 1 the value
            // 480100 is 10099 above the minimum 470001 and leaves 11 of a step of 26, so 480089 is
            // stored. The checks below therefore compare with the copies and not with the number
            // written.
            write(SubItem::sValueMin, 470000u + n);
            write(SubItem::sValueMax, 540000u + n);
            write(SubItem::sValueStep, 25u + (n % 2));
            write(SubItem::sValue, 480000u + 100u * n);
            QCOMPARE(row, rowBefore);
            // All maps of this batch and those kept from the last are compared after the final
            // write, because a later write could have spoiled any earlier map.
            for (const HeldView &view : std::as_const(views) + std::as_const(kept))
                QCOMPARE(view.first, view.second);
            // The minimum was written first and must still be right in the map of the last write:
            // a map taken up again has to catch up on everything that changed since it was
            // current.
            QCOMPARE(views.last().first.value(SubItem::sValueMin), QVariant(470000u + n));
            QCOMPARE(item.GetSubItemMap(), views.last().second);
            row = item.GetSubItemMap();
            // Every third batch its views stay held over the next batch.
            kept = n % 3 == 0 ? views : QList<HeldView>();
        }
        // The last batch has n = 11, which gives a step of 25 + 1 = 26 and a maximum of 540000 +
        // 11.
        QCOMPARE(item.GetSubItemValue(SubItem::sValueStep), QVariant(26u));
        QCOMPARE(item.GetSubItemValue(SubItem::sValueMax), QVariant(540011u));
    }

    // A map that a write takes up again holds exactly what the item holds: every sub-item of the same
    // kind and value as in the map held before, texts and emptied limits included, and a text shared
    // with the item's own map.
    void takenUpMapsHoldExactlyTheItemsSubItems()
    {
        MapAttributeItem item(QStringLiteral("name"), AttributeType::sConfig, AttributeItem::String,
                              QStringLiteral("Lead"));
        // Stricter than comparing the maps: the kind and the null state have to agree too, so a
        // null text and an empty text, or an emptied limit and a zero, count as different.
        const auto same = [](const AttributeItem::SubItemMap_t &a, const AttributeItem::SubItemMap_t &b) {
            if (a.keys() != b.keys())
                return false;
            for (auto it = a.cbegin(); it != a.cend(); ++it) {
                const QVariant &other = b.value(it.key());
                if (it->typeId() != other.typeId() || it->isNull() != other.isNull() || !Utils::IsSameValue(*it, other))
                    return false;
            }
            return true;
        };
        AttributeItem::SubItemMap_t row = item.GetSubItemMap();
        // The three texts take turns, so the value changes in every pass. The null text comes last
        // to check that a text is replaced by no text and not by what stood there before.
        const QStringList texts{QStringLiteral("Backing vocal"), QStringLiteral("Lead"), QString()};
        for (int n = 0; n < 12; ++n) {
            AttributeItem::ItemViewList_t views;
            // Keeps a view only when something changed, as emptying a limit that is already empty
            // changes nothing. The view wraps the map in a QVariant, which shares the nodes like
            // any other copy.
            const auto write = [&](const QString &sSubItem, const QVariant &value) {
                bool fChanged = false;
                if (sSubItem == SubItem::sValue)
                    item.SetValue(value, false, fChanged);
                else
                    item.SetSubItemValue(sSubItem, value, fChanged);
                if (fChanged)
                    views.append({item.GetId(), QVariant(item.GetSubItemMap())});
            };
            // The periods of 2, 3 and 4 differ, so the limits are set and emptied in changing
            // combinations over the twelve passes.
            write(SubItem::sLengthMax, n % 2 ? QVariant(16u) : QVariant());
            write(SubItem::sValueMax, n % 3 ? QVariant(5) : QVariant());
            write(SubItem::sValue, texts.at(n % texts.size()));
            write(SubItem::sValueMin, n % 4 ? QVariant(1.5) : QVariant());
            const AttributeItem::SubItemMap_t now = item.GetSubItemMap();
            QVERIFY(!views.isEmpty());
            // The last view was taken at the last change, and no later write altered the item, so
            // it must match the present map exactly.
            QVERIFY2(same(views.last().value.toMap(), now), qPrintable(QString::number(n)));
            QCOMPARE(now.value(SubItem::sLengthMax).typeId(),
                     n % 2 ? int(QMetaType::UInt) : int(QMetaType::UnknownType));
            QCOMPARE(now.value(SubItem::sValueMax).typeId(), n % 3 ? int(QMetaType::Int) : int(QMetaType::UnknownType));
            QCOMPARE(now.value(SubItem::sValueMin).typeId(),
                     n % 4 ? int(QMetaType::Double) : int(QMetaType::UnknownType));
            const QString sExpected = texts.at(n % texts.size());
            // The limit of 16 applies in odd passes. The longest text has 13 characters, so it
            // must come through whole, and the next check makes sure that a null text stays null.
            QCOMPARE(item.GetValue().toString(), n % 2 ? sExpected.left(16) : sExpected);
            QCOMPARE(item.GetValue().toString().isNull(), sExpected.isNull());
            QCOMPARE(item.GetSubItemValue(SubItem::sAttributeType), QVariant(AttributeType::sConfig));
            // The model row lets go of the map before last and holds the last one until the next batch.
            row = now;
        }
    }

    // The keys are listed in alphabetical order, because QMap::keys() returns them sorted.
    void subItemsByType_data()
    {
        QTest::addColumn<QString>("attributeType");
        QTest::addColumn<QStringList>("keys");
        const QStringList common{SubItem::sAttributeType, SubItem::sValue, SubItem::sValueType};
        // Only a config item carries limits and the two request sub-items. The other three types
        // have the common three alone, which is why a request on them is refused.
        QTest::newRow("config") << AttributeType::sConfig
                                << QStringList{SubItem::sAttributeType, SubItem::sFailedRequestValue,
                                               SubItem::sLengthMax,     SubItem::sRequestedValue,
                                               SubItem::sValue,         SubItem::sValueMax,
                                               SubItem::sValueMin,      SubItem::sValueStep,
                                               SubItem::sValueType};
        QTest::newRow("property") << AttributeType::sProperty << common;
        QTest::newRow("status") << AttributeType::sStatus << common;
        QTest::newRow("command") << AttributeType::sCommand << common;
    }

    // The int 3 given to the constructor has to come back as a UInt: an initial value is converted
    // just as a later write is. The value type itself is stored as an unsigned number and not as
    // the enum.
    void subItemsByType()
    {
        QFETCH(QString, attributeType);
        QFETCH(QStringList, keys);
        MapAttributeItem item(QStringLiteral("x"), attributeType, AttributeItem::UnsignedInteger, 3);
        QCOMPARE(item.GetSubItemMap().keys(), keys);
        QCOMPARE(item.GetType(), attributeType);
        QCOMPARE(item.GetSubItemValue(SubItem::sValueType).typeId(), int(QMetaType::UInt));
        QCOMPARE(item.GetValueType(), AttributeItem::UnsignedInteger);
        QCOMPARE(item.GetValue().typeId(), int(QMetaType::UInt));
        QCOMPARE(item.IsTypeConfig(), attributeType == AttributeType::sConfig);
        QCOMPARE(item.IsTypeCommand(), attributeType == AttributeType::sCommand);
    }

    // A limit starts as Variant and takes the kind of the first value written to it. From then on
    // it converts: after the int 100, the text "50" is stored as the int 50. The request sub-item
    // has the kind of the item's value from the start.
    void limitTakesKindOfItsValue()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger);
        QCOMPARE(item.GetSubItemValueType(SubItem::sValueMax), AttributeItem::Variant);
        item.SetSubItemValue(SubItem::sValueMax, 100);
        QCOMPARE(item.GetSubItemValueType(SubItem::sValueMax), AttributeItem::SignedInteger);
        QCOMPARE(item.SetSubItemValue(SubItem::sValueMax, QStringLiteral("50")), QVariant(50));
        QCOMPARE(item.GetSubItemValue(SubItem::sValueMax).typeId(), int(QMetaType::Int));
        QCOMPARE(item.GetSubItemValueType(SubItem::sRequestedValue), AttributeItem::SignedInteger);
    }

    void subItemWritesAreSilent()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 7);
        ItemUpdateSpy spy(item);
        bool fChanged = false;
        // Sub-item writes tell the caller about a change through the flag and send no signal, so a
        // caller who needs listeners to know has to report it some other way.
        item.SetSubItemValue(SubItem::sValueMax, 5, fChanged);
        QVERIFY(fChanged);
        QCOMPARE(spy.count(), 0);

        MessageCatcher catcher;
        // An existing sub-item is not overwritten: the call returns false and logs a message, and
        // the limit of 5 stays.
        QVERIFY(!item.AddSubItem(SubItem::sValueMax, AttributeItem::Variant, 99));
        QVERIFY(catcher.Has(QStringLiteral("Cannot add sub-item: sub-item already exists - valueMax")));
        QCOMPARE(item.GetSubItemValue(SubItem::sValueMax), QVariant(5));

        fChanged = false;
        // A write to an unknown name does not create the sub-item. It returns an invalid value and
        // leaves the flag as it was.
        QVERIFY(!item.SetSubItemValue(QStringLiteral("missing"), 1, fChanged).isValid());
        QVERIFY(!fChanged);
        QVERIFY(catcher.Has(QStringLiteral("Cannot set sub-item value: sub-item does not exist - missing")));

        QVERIFY(item.AddSubItem(QStringLiteral("major"), AttributeItem::UnsignedInteger, QStringLiteral("2")));
        QCOMPARE(item.GetSubItemValue(QStringLiteral("major")), QVariant(2u));
        QCOMPARE(spy.count(), 0);
    }

    void unchangedValueDoesNotEmit()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sStatus, AttributeItem::UnsignedInteger, 5);
        ItemUpdateSpy spy(item);
        item.SetValue(5);
        // The comparison comes after the conversion to the item's type: the text "5" becomes 5u,
        // which is what the item already holds, so nothing is sent.
        item.SetValue(QStringLiteral("5"));
        QCOMPARE(spy.count(), 0);
        item.SetValue(6);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("x"));
        // The signal carries the item's name and the whole sub-item map, already with the new
        // value in it.
        QCOMPARE(spy.at(0).at(1).toMap().value(SubItem::sValue), QVariant(6u));

        // A string and a number are different values on an untyped item.
        MapAttributeItem untyped(QStringLiteral("y"), AttributeType::sStatus, AttributeItem::Variant, 5);
        ItemUpdateSpy untypedSpy(untyped);
        untyped.SetValue(QStringLiteral("5"));
        QCOMPARE(untypedSpy.count(), 1);
        QCOMPARE(untyped.GetValue().typeId(), int(QMetaType::QString));
    }

    void requestRefusedWhilePending()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 1);
        ItemUpdateSpy spy(item);
        QCOMPARE(item.SetRequestedValue(5), QVariant(5));
        QCOMPARE(spy.count(), 1);
        // A second request does not replace the pending one. It returns an invalid value, sends
        // nothing and leaves 5 pending, while the value itself stays 1 until a report arrives.
        QVERIFY(!item.SetRequestedValue(7).isValid());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(item.GetRequestedValue(), QVariant(5));
        QCOMPARE(item.GetValue(), QVariant(1));
    }

    void requestTimesOutIntoFailed()
    {
        MapAttributeItem::SetRequestTimeoutMs(30);
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 1);
        ItemUpdateSpy spy(item);
        item.SetRequestedValue(5);
        // The first signal came from the request and the second comes from the time-out.
        // QTRY_COMPARE runs the event loop while it waits, without which the timer could not fire.
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY(!item.GetRequestedValue().isValid());
        QCOMPARE(item.GetSubItemValue(SubItem::sFailedRequestValue), QVariant(5));
        QCOMPARE(spy.at(1).at(1).toMap().value(SubItem::sFailedRequestValue), QVariant(5));
        // With true as its argument the call falls back to the current value when no request is
        // pending, hence 1 and not the failed 5.
        QCOMPARE(item.GetRequestedValue(true), QVariant(1));

        // A new request clears the failed one.
        item.SetRequestedValue(6);
        QVERIFY(!item.GetSubItemValue(SubItem::sFailedRequestValue).isValid());
        QCOMPARE(item.GetRequestedValue(), QVariant(6));
    }

    // A request that the device confirmed is not failed by the time-out of an earlier request: every
    // request runs its own time-out, from the moment it was made.
    void eachRequestHasItsOwnTimeout()
    {
        const int nTimeoutMs = 400;
        MapAttributeItem::SetRequestTimeoutMs(nTimeoutMs);
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 1);
        QCOMPARE(item.SetRequestedValue(5), QVariant(5));
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // A reported value equal to the request confirms it: the request is emptied here and its
        // time-out must no longer have any effect.
        item.SetValue(5);
        QVERIFY(!item.GetRequestedValue().isValid());

        // The second request, half a time-out later.
        QTRY_VERIFY(sinceFirst.elapsed() >= nTimeoutMs / 2);
        // The clock starts before the request, so that a pause of this thread between the two cannot
        // shorten what it measures; a load can only lengthen it.
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        QCOMPARE(item.SetRequestedValue(7), QVariant(7));
        QTRY_VERIFY_WITH_TIMEOUT(!item.GetRequestedValue().isValid(), 10000);
        // A coarse timer fires at most 5% early, and the clock reads whole milliseconds; the first
        // request's time-out would have failed it after half of that.
        QVERIFY2(sinceSecond.elapsed() >= nTimeoutMs * 9 / 10, qPrintable(QString::number(sinceSecond.elapsed())));
        QCOMPARE(item.GetSubItemValue(SubItem::sFailedRequestValue), QVariant(7));

        // Confirmed in time, a request stays confirmed past every earlier request's time-out.
        QCOMPARE(item.SetRequestedValue(9), QVariant(9));
        item.SetValue(9);
        QElapsedTimer sinceThird;
        sinceThird.start();
        QCOMPARE(item.SetRequestedValue(3), QVariant(3));
        item.SetValue(3);
        // Waits twice the time-out, 800 ms, so that any timer left over from the confirmed
        // requests would have fired by now and left a failed value behind.
        QTRY_VERIFY(sinceThird.elapsed() >= nTimeoutMs * 2);
        QVERIFY(!item.GetSubItemValue(SubItem::sFailedRequestValue).isValid());
        QCOMPARE(item.GetValue(), QVariant(3));
    }

    // A pending request carried in raw data is pending in the rebuilt item too, and times out there.
    void rebuiltPendingRequestTimesOut()
    {
        MapAttributeItem::SetRequestTimeoutMs(30);
        QVariantMap raw;
        {
            // A minute is long enough for the request to be still pending when the raw data is
            // taken. The inner block then destroys the item, so whatever happens later comes from
            // the rebuilt one.
            MapAttributeItem::SetRequestTimeoutMs(60000);
            MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 1);
            item.SetRequestedValue(5);
            raw = item.Convert().toMap();
        }
        MapAttributeItem::SetRequestTimeoutMs(30);
        MapAttributeItem rebuilt(QStringLiteral("x"), raw);
        QCOMPARE(rebuilt.GetRequestedValue(), QVariant(5));
        // Attaching the spy after the constructor misses nothing: the timer can fire only once the
        // event loop runs, which first happens in the wait below.
        ItemUpdateSpy spy(rebuilt);
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(!rebuilt.GetRequestedValue().isValid());
        QCOMPARE(rebuilt.GetSubItemValue(SubItem::sFailedRequestValue), QVariant(5));
        // A failed request no longer counts as pending, so the next one is accepted.
        QCOMPARE(rebuilt.SetRequestedValue(6), QVariant(6));

        // So does one written straight into the sub-item, as a merge of raw data does.
        MapAttributeItem merged(QStringLiteral("y"), AttributeType::sConfig, AttributeItem::SignedInteger, 1);
        merged.SetSubItemValue(SubItem::sRequestedValue, 4);
        QTRY_COMPARE(merged.GetSubItemValue(SubItem::sFailedRequestValue), QVariant(4));
        QVERIFY(!merged.GetRequestedValue().isValid());
    }

    void notANumberTwiceIsNoChange()
    {
        // NaN is unequal to itself under ==, so a plain comparison would see a change at every
        // write and send a signal each time.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sStatus, AttributeItem::Real, 1.0);
        ItemUpdateSpy spy(item);
        item.SetValue(nan);
        QCOMPARE(spy.count(), 1);
        item.SetValue(nan);
        QCOMPARE(spy.count(), 1);
        bool fChanged = false;
        item.SetValue(nan, true, fChanged);
        QVERIFY(!fChanged);
        item.SetValue(2.0);
        QCOMPARE(spy.count(), 2);
    }

    // Items with the same sub-items come to share one map; each still writes its own.
    void identicalMapsAreShared()
    {
        // Gives each item a map of its own, built by the same steps, so equal maps are not shared
        // yet. The first check on isSharedWith() confirms this starting point.
        const auto make = [](const QString &sId, const QVariant &value) {
            auto pItem = std::make_unique<MapAttributeItem>(sId, AttributeType::sConfig, AttributeItem::Variant);
            pItem->SetSubItemValue(SubItem::sValueMax, 10);
            pItem->SetValue(value);
            return pItem;
        };
        const auto first = make(QStringLiteral("gain"), 7);
        const auto second = make(QStringLiteral("gain"), 7);
        const auto otherKind = make(QStringLiteral("gain"), 7u);
        // Two items with equal lists, to show that having the same content is not enough when the
        // value is not a plain one.
        const auto notPlain = make(QStringLiteral("gain"), QVariantList{7});
        const auto notPlainToo = make(QStringLiteral("gain"), QVariantList{7});
        QVERIFY(!first->SubItemMap().isSharedWith(second->SubItemMap()));
        const quint64 nRevision = second->GetRevision();

        // Sharing happens only on this call, one item at a time: a later item finds the equal map
        // of an earlier one and takes it over. Its content stays the same, so the revision must
        // not move.
        for (MapAttributeItem *pItem : {first.get(), second.get(), otherKind.get(), notPlain.get(), notPlainToo.get()})
            pItem->ShareIdenticalMap();
        QVERIFY(first->SubItemMap().isSharedWith(second->SubItemMap()));
        QCOMPARE(second->GetRevision(), nRevision);
        QCOMPARE(second->Value(), QVariant(7));
        // 7 and 7u are different values, and a list is not shared at all.
        QVERIFY(!otherKind->SubItemMap().isSharedWith(first->SubItemMap()));
        QCOMPARE(otherKind->GetValue().typeId(), int(QMetaType::UInt));
        QVERIFY(!notPlain->SubItemMap().isSharedWith(notPlainToo->SubItemMap()));

        // A write goes to the writer's map alone, still within its limits.
        QCOMPARE(second->SetValue(20), QVariant(10));
        QCOMPARE(first->GetValue(), QVariant(7));
        QCOMPARE(second->GetSubItemMap().value(SubItem::sValue), QVariant(10));
        QVERIFY(second->GetRevision() > nRevision);
        QCOMPARE(first->SetValue(8), QVariant(8));
        QCOMPARE(second->GetValue(), QVariant(10));
        // The first item writes after the second has left the shared map, and its own maximum of
        // 10 still holds.
        QCOMPARE(first->SetValue(30), QVariant(10));
    }

    // Reads the static value with no item made. It holds because cleanup() puts the default back
    // after each test.
    void defaultTimeoutIsTenSeconds() { QCOMPARE(MapAttributeItem::GetRequestTimeoutMs(), 10000); }

    void requestOfCurrentValue()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::SignedInteger, 4);
        ItemUpdateSpy spy(item);
        // A request for the value already held is settled at once: it returns an invalid value and
        // leaves nothing pending, but still sends one signal, so listeners hear of it.
        QVERIFY(!item.SetRequestedValue(4).isValid());
        QVERIFY(!item.GetRequestedValue().isValid());
        QCOMPARE(spy.count(), 1);
        // Nothing is pending, so the next request is accepted.
        QCOMPARE(item.SetRequestedValue(8), QVariant(8));
    }

    // Each row pairs a request with a reported value and says whether the report settles it.
    void reportedValueFulfilsRequest_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QVariant>("request");
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<bool>("fulfilled");
        QTest::newRow("same number") << int(AttributeItem::SignedInteger) << QVariant(5) << QVariant(5) << true;
        QTest::newRow("string converted to type")
            << int(AttributeItem::UnsignedInteger) << QVariant(5u) << QVariant(QStringLiteral("5")) << true;
        // A report of some other value is stored all the same, but the request stays pending and
        // can still be confirmed or time out.
        QTest::newRow("other number") << int(AttributeItem::SignedInteger) << QVariant(5) << QVariant(6) << false;
        QTest::newRow("untyped string is not the number")
            << int(AttributeItem::Variant) << QVariant(5) << QVariant(QStringLiteral("5")) << false;
    }

    void reportedValueFulfilsRequest()
    {
        QFETCH(int, valueType);
        QFETCH(QVariant, request);
        QFETCH(QVariant, reported);
        QFETCH(bool, fulfilled);
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig,
                              static_cast<AttributeItem::ValueType_e>(valueType), 1);
        item.SetRequestedValue(request);
        // Attached after the request, so the one signal counted is that of the report. New value
        // and emptied request have to arrive in the same map, not in two signals.
        ItemUpdateSpy spy(item);
        item.SetValue(reported);
        QCOMPARE(spy.count(), 1);
        const QVariantMap map = spy.at(0).at(1).toMap();
        QCOMPARE(map.value(SubItem::sRequestedValue).isValid(), !fulfilled);
        QVERIFY(Utils::IsSameValue(map.value(SubItem::sValue), item.GetValue()));
    }

    void unchangedValueEqualToRequestClearsNothing()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::Variant, 1);
        item.SetRequestedValue(5);
        // Loaded data may hold a request equal to the value; an unchanged report leaves it.
        item.SetSubItemValue(SubItem::sValue, 5);
        ItemUpdateSpy spy(item);
        item.SetValue(5);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(item.GetRequestedValue(), QVariant(5));
    }

    void requestOnNonConfigItem()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sStatus, AttributeItem::SignedInteger, 1);
        ItemUpdateSpy spy(item);
        MessageCatcher catcher;
        // A status item has no request sub-item. The refusal is logged and returns an invalid
        // value, and the map keeps its three entries instead of gaining one.
        QVERIFY(!item.SetRequestedValue(5).isValid());
        QVERIFY(catcher.Has(QStringLiteral("sub-item does not exist - requestedValue")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(item.GetSubItemMap().size(), 3);
    }

    void rebuildFromRawMap()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::Real, 2.5);
        item.SetSubItemValue(SubItem::sValueMin, 1.0);
        item.AddSubItem(QStringLiteral("extra"), AttributeItem::String, QStringLiteral("e"));
        item.SetRequestedValue(3.0);
        // Taken while a request is pending and with a sub-item beyond the usual ones, so the round
        // trip has to carry more than the value and its limits.
        const QVariantMap raw = item.Convert().toMap();

        MapAttributeItem rebuilt(QStringLiteral("x"), raw);
        QVERIFY(Utils::IsSameValue(rebuilt.Convert(), raw));
        QCOMPARE(rebuilt.GetSubItemMap().keys(), raw.keys());
        QCOMPARE(rebuilt.GetRequestedValue(), QVariant(3.0));
        QCOMPARE(rebuilt.GetValueType(), AttributeItem::Real);

        // Missing defaults are added and a foreign "valueType" is held as an unsigned number.
        MapAttributeItem partial(QStringLiteral("p"), QVariantMap{{SubItem::sAttributeType, AttributeType::sConfig},
                                                                  {SubItem::sValueType, QStringLiteral("1")},
                                                                  {SubItem::sValue, 7}});
        // Three entries are given and nine result, the full set of a config item. The text "1" for
        // the value type becomes the number 1, which stands for SignedInteger, so the later
        // request "9" is converted to the int 9.
        QCOMPARE(partial.GetSubItemMap().size(), 9);
        QCOMPARE(partial.GetSubItemValue(SubItem::sValueType), QVariant(1u));
        QCOMPARE(partial.GetSubItemValue(SubItem::sValueType).typeId(), int(QMetaType::UInt));
        QCOMPARE(partial.GetValueType(), AttributeItem::SignedInteger);
        QVERIFY(partial.IsTypeConfig());
        QCOMPARE(partial.SetRequestedValue(QStringLiteral("9")), QVariant(9));

        MessageCatcher catcher;
        // Without an attribute type it is not known which sub-items belong to the item. It is left
        // with an empty map and a message, although a value was given.
        MapAttributeItem broken(QStringLiteral("y"), QVariantMap{{SubItem::sValue, 1}});
        QVERIFY(broken.GetSubItemMap().isEmpty());
        QVERIFY(catcher.Has(QStringLiteral("Cannot create attribute item of unknown attribute type")));
    }

    // A map is none of the kinds that limits can be applied to. It is stored unchanged and a
    // message is logged, so the data is kept and not dropped.
    void unknownKindIsKept()
    {
        MapAttributeItem item(QStringLiteral("x"), AttributeType::sConfig, AttributeItem::Variant);
        item.SetSubItemValue(SubItem::sValueMax, 1);
        MessageCatcher catcher;
        const QVariantMap value{{"a", 5}};
        QVERIFY(Utils::IsSameValue(item.SetValue(value), value));
        QVERIFY(catcher.Has(QStringLiteral("Unknown attribute type")));

        // Without limits too, and through the write that returns nothing.
        MapAttributeItem status(QStringLiteral("z"), AttributeType::sStatus, AttributeItem::Variant);
        // A second catcher, so that the message of the first item cannot satisfy the check on this
        // one.
        MessageCatcher statusCatcher;
        bool fChanged = false;
        status.WriteValue(value, fChanged);
        QVERIFY(fChanged);
        QVERIFY(Utils::IsSameValue(status.GetValue(), value));
        QVERIFY(statusCatcher.Has(QStringLiteral("Unknown attribute type")));
    }
};

// Runs the tests under a QCoreApplication without a GUI. That provides the event loop which the
// request timers need. The moc output is included after it because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAttributeItem)
#include "tst_attribute_item.moc"
