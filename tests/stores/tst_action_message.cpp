/*
 * Checks which script messages are accepted as store requests and which keys count as texts. A map
 * of plain values becomes a script object, the reader under test judges it, and for an accepted
 * request the item, value and path it filled in are compared too. A row changes at most one key of
 * a complete request, so a wrong result points at that key.
 */
#include "stores/ActionMessage.h"

#include <QJSEngine>
#include <QtTest>

using namespace Orvo;
using ActionMessage::StoreConfigKeys_e;

class TestActionMessage : public QObject
{
    Q_OBJECT

private:
    QJSEngine m_engine;

    QJSValue Message(const QVariantMap &values)
    {
        QJSValue message = m_engine.newObject();
        // An invalid QVariant is still set as a property, so its key exists on the object. The row
        // with the empty value depends on that.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            message.setProperty(it.key(), m_engine.toScriptValue(it.value()));
        return message;
    }

private Q_SLOTS:
    // The one guard of the set-store-config action: a store acts only on a request that names it and
    // holds every key it needs; a key with an empty value is present.
    void storeConfigRequest_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<bool>("fNested");
        QTest::addColumn<bool>("fRead");

        const QVariantMap full{
            {"szStoreId", "noteStore"}, {"nestedItems", QVariantMap{{"list", "7"}}}, {"szItem", "width"}, {"value", 3}};
        const auto without = [&full](const QString &szKey) {
            QVariantMap message = full;
            message.remove(szKey);
            return message;
        };
        const auto with = [&full](const QString &szKey, const QVariant &value) {
            QVariantMap message = full;
            message.insert(szKey, value);
            return message;
        };
        QTest::newRow("every key") << full << false << true;
        QTest::newRow("every key, nested") << full << true << true;
        QTest::newRow("another store") << with("szStoreId", "groupStore") << false << false;
        QTest::newRow("no store id") << without("szStoreId") << false << false;
        QTest::newRow("no item") << without("szItem") << false << false;
        QTest::newRow("no value") << without("value") << false << false;
        // The same message without a path is complete for a flat store and incomplete for a nested
        // one; only the keys asked for differ between this row and the next.
        QTest::newRow("no path, flat store") << without("nestedItems") << false << true;
        QTest::newRow("no path, nested store") << without("nestedItems") << true << false;
        QTest::newRow("empty value is present") << with("value", QVariant()) << false << true;
    }
    void storeConfigRequest()
    {
        QFETCH(QVariantMap, message);
        QFETCH(bool, fNested);
        QFETCH(bool, fRead);

        ActionMessage::StoreConfigRequest_t request;
        const StoreConfigKeys_e keys = fNested ? StoreConfigKeys_e::PathItemAndValue : StoreConfigKeys_e::ItemAndValue;
        QCOMPARE(ActionMessage::ReadStoreConfigRequest(Message(message), QStringLiteral("noteStore"), keys, request),
                 fRead);
        if (!fRead)
            return;
        QCOMPARE(request.szItem, QStringLiteral("width"));
        QCOMPARE(request.value, message.value("value"));
        const AttributeItem::NestedItems_t path{{QStringLiteral("list"), QStringLiteral("7")}};
        // The flat row with every key carries a path as well, yet the request's path must stay
        // empty: the path is read only when the keys include it.
        QCOMPARE(request.path, fNested ? path : AttributeItem::NestedItems_t());
    }

    // The device requests of the transmitter store take only texts for their names.
    void textKeys()
    {
        // The number 1001 separates the two checks: the key is present, so Has accepts it, but it
        // is no text, so HasTexts refuses the whole list.
        const QJSValue message = Message({{"szFamily", "zeltTransmitter"}, {"szDeviceId", 1001}});
        QVERIFY(ActionMessage::HasTexts(message, {QStringLiteral("szFamily")}));
        QVERIFY(!ActionMessage::HasTexts(message, {QStringLiteral("szFamily"), QStringLiteral("szDeviceId")}));
        QVERIFY(!ActionMessage::HasTexts(message, {QStringLiteral("szCommandKey")}));
        QVERIFY(ActionMessage::Has(message, {QStringLiteral("szFamily"), QStringLiteral("szDeviceId")}));
    }
};

QTEST_GUILESS_MAIN(TestActionMessage)
#include "tst_action_message.moc"
