/*
 * Drives QSListModel through its public calls and checks what it stores, which role numbers it
 * gives out, which signals it sends and whether a row is still found by its uuid. Each test works
 * on m_model, which init() sets up and cleanup() takes down around it. A test first fills in its
 * starting rows, then creates its QSignalSpy objects, so the spies count only the calls under
 * test. Row() builds the input rows, while Uuids() and CacheMatchesRows() read the model back to
 * compare row order and uuid look-up. Expected role numbers rest on the order in which roles are
 * created, so the first row appended in a test matters to every number after it.
 */
#include "core/ModelUtils.h"
#include "core/QSListModel.h"
#include "tests/support/ListModelTestCase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// An invalid a or b leaves its key out altogether, so Row("u1") has one key and Row("u1", 1) has
// two. On a model without roles this decides the numbering: Row("u1", 1, 2) gives a 256, b 257 and
// modelUuid 258, while Row("u1", 1) gives modelUuid 257.
QVariantMap Row(const QString &uuid, const QVariant &a = QVariant(), const QVariant &b = QVariant())
{
    // The uuid key goes in even when the uuid is empty. Row(QString()) is therefore a row with an
    // empty uuid, which differs from a row that lacks the key.
    QVariantMap row{{QStringLiteral("modelUuid"), uuid}};
    if (a.isValid())
        row.insert(QStringLiteral("a"), a);
    if (b.isValid())
        row.insert(QStringLiteral("b"), b);
    return row;
}

// The uuids of all rows, in row order.
QStringList Uuids(const QSListModel &model)
{
    // A row without the key adds an empty string, so the list has one entry for each row and
    // positions in it equal row indices.
    QStringList uuids;
    for (int i = 0; i < model.count(); ++i)
        uuids << model.get(i).value(QStringLiteral("modelUuid")).toString();
    return uuids;
}

// Every row is found by its uuid at its own index.
bool CacheMatchesRows(const QSListModel &model)
{
    for (int i = 0; i < model.count(); ++i) {
        const QVariantMap row = model.get(i);
        // Rows without a uuid are skipped, as there is nothing to look them up by. The check runs
        // from rows to look-up only: a uuid still found after its row has gone would not show
        // here, so tests that remove rows also ask indexOf for the removed uuid and expect -1.
        if (row.contains(QStringLiteral("modelUuid"))
            && model.indexOf(QStringLiteral("modelUuid"), row.value(QStringLiteral("modelUuid"))) != i)
            return false;
    }
    return true;
}

// Six rows "0" .. "5".
void FillSix(QSListModel &model)
{
    // The value of a is the number in the uuid, which lets move() check that values travelled with
    // their uuids. The roles become a 256 and modelUuid 257, so the next new key gets 258.
    for (int i = 0; i < 6; ++i)
        model.append(Row(QString::number(i), i));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once for each table row, reading the columns with
// QFETCH by name and type.
class TestListModel : public TestSupport::ListModelTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each run, including each row of a _data
    // table, so no rows, roles or connections carry over from one case to the next.
    void init() { CreateModel(); }
    void cleanup() { DestroyModel(); }

    void rolesFromFirstRowInKeyOrder()
    {
        // The keys are written out of order on purpose. A QVariantMap sorts them, so the numbers
        // run a, b, modelUuid from 256, which is Qt::UserRole.
        const QVariantMap first{{"b", 1}, {"a", 2}, {"modelUuid", "u1"}};
        m_model->append(first);

        const QHash<int, QByteArray> roles = m_model->roleNames();
        QCOMPARE(roles.size(), 3);
        QCOMPARE(roles.value(256), QByteArray("a"));
        QCOMPARE(roles.value(257), QByteArray("b"));
        QCOMPARE(roles.value(258), QByteArray("modelUuid"));
        QCOMPARE(m_model->getRole("b"), 257);
        QCOMPARE(m_model->getRoleName(258), QStringLiteral("modelUuid"));

        // A later row with more keys does not extend the roles.
        m_model->append(QVariantMap{{"c", 3}, {"modelUuid", "u2"}});
        QCOMPARE(m_model->roleNames().size(), 3);
        // -1 is the answer for a key that has no role. The row itself still keeps such a key, as
        // keysWithoutRoles() shows.
        QCOMPARE(m_model->getRole("c"), -1);
    }

    void dataByRole()
    {
        m_model->append(Row("u1", 10, QStringLiteral("x")));
        QCOMPARE(m_model->data(m_model->index(0), 256), QVariant(10));
        QCOMPARE(m_model->data(m_model->index(0), 257), QVariant(QStringLiteral("x")));
        // Three ways to ask for nothing: a number with no role, a built-in Qt role the model does
        // not serve, and a row past the end. Each must give an invalid QVariant.
        QVERIFY(!m_model->data(m_model->index(0), 300).isValid());
        QVERIFY(!m_model->data(m_model->index(0), Qt::DisplayRole).isValid());
        QVERIFY(!m_model->data(m_model->index(1), 256).isValid());
        QCOMPARE(m_model->rowCount(), 1);
        // Rows of a list have no children, so asking for the row count below a valid index must
        // give 0 and not the number of rows.
        QCOMPARE(m_model->rowCount(m_model->index(0)), 0);
    }

    void customUuidKey()
    {
        QSListModel model(QStringLiteral("id"), nullptr);
        // The tester follows the model's signals and turns a broken model contract into a test
        // failure. It is declared after the model so that it is destroyed before it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.getModelUuidKey(), QStringLiteral("id"));
        model.append(QVariantMap{{"id", "x"}, {"modelUuid", "same"}});
        model.append(QVariantMap{{"id", "y"}, {"modelUuid", "same"}});
        // Only "id" decides what is a duplicate here. The two rows with the same modelUuid were
        // both taken, and this one is refused because "x" is already held, which leaves two rows.
        model.append(QVariantMap{{"id", "x"}});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.indexOf("id", "y"), 1);
        QCOMPARE(QSListModel().getModelUuidKey(), QStringLiteral("modelUuid"));
    }

    void appendRefusesDuplicateSilently()
    {
        m_model->append(Row("u1", 1));
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);

        m_model->append(Row("u1", 2));
        QCOMPARE(m_model->count(), 1);
        // The refused row is not merged into the one already there: a stays 1 and does not become
        // 2.
        QCOMPARE(m_model->get(0).value("a"), QVariant(1));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(counted.count(), 0);

        // Rows without the key are never duplicates.
        m_model->append(QVariantMap{{"a", 5}});
        m_model->append(QVariantMap{{"a", 5}});
        // One row from the start plus two without a uuid make three, so the row with the empty
        // uuid lands at index 3 below and its double is refused.
        QCOMPARE(m_model->count(), 3);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(counted.count(), 2);

        // An empty uuid is a uuid like any other.
        m_model->append(Row(QString()));
        m_model->append(Row(QString()));
        QCOMPARE(m_model->count(), 4);
        QCOMPARE(m_model->indexOf("modelUuid", QString()), 3);
    }

    void insertShiftsCachedIndices()
    {
        for (const char *uuid : {"a", "b", "c", "d", "e"})
            m_model->append(Row(uuid));
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

        // Inserting in front moves every row by one, so each remembered index must grow too: a
        // goes from 0 to 1 and e from 4 to 5.
        m_model->insert(0, Row("new"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(Uuids(*m_model), QStringList({"new", "a", "b", "c", "d", "e"}));
        QCOMPARE(m_model->indexOf("modelUuid", "a"), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "e"), 5);

        // An index equal to the count is valid and adds at the end; with six rows that is 6.
        m_model->insert(6, Row("last"));
        QCOMPARE(m_model->indexOf("modelUuid", "last"), 6);

        // Out of range and duplicates change nothing.
        m_model->insert(-1, Row("x"));
        // With seven rows, 7 would still be a valid place, so 8 is the first index that is out of
        // range. The next call has a valid index but a uuid that another row holds.
        m_model->insert(8, Row("x"));
        m_model->insert(2, Row("c"));
        QCOMPARE(m_model->count(), 7);
        QCOMPARE(inserted.count(), 2);
        QVERIFY(CacheMatchesRows(*m_model));
    }

    void removeShiftsCachedIndices()
    {
        for (const char *uuid : {"a", "b", "c", "d", "e"})
            m_model->append(Row(uuid));
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);

        // The arguments are the first index and the number of rows. Taking out b and c pulls d
        // from 3 to 1 and e from 4 to 2, with one rowsRemoved and one countChanged for the whole
        // block.
        m_model->remove(1, 2);
        QCOMPARE(Uuids(*m_model), QStringList({"a", "d", "e"}));
        QCOMPARE(m_model->indexOf("modelUuid", "d"), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "e"), 2);
        QCOMPARE(m_model->indexOf("modelUuid", "b"), -1);
        QCOMPARE(m_model->indexOf("modelUuid", "c"), -1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(counted.count(), 1);

        // A removed uuid may come back.
        m_model->append(Row("b"));
        QCOMPARE(m_model->indexOf("modelUuid", "b"), 3);
        QVERIFY(CacheMatchesRows(*m_model));
    }

    void removeOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::newRow("negative index") << -1 << 1;
        QTest::newRow("zero count") << 0 << 0;
        QTest::newRow("negative count") << 1 << -1;
        // With three rows, 2 + 2 reaches past the end. The call is refused as a whole and is not
        // cut down to the one row that exists.
        QTest::newRow("past the end") << 2 << 2;
        // An index equal to the count is accepted by insert() but not by remove(), as no row is
        // there.
        QTest::newRow("at the end") << 3 << 1;
    }

    void removeOutOfRange()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        for (const char *uuid : {"a", "b", "c"})
            m_model->append(Row(uuid));
        // This signal comes before a removal, so the spy would also see a removal that was begun
        // and took nothing out.
        QSignalSpy removing(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        m_model->remove(index, count);
        QCOMPARE(m_model->count(), 3);
        QCOMPARE(removing.count(), 0);
    }

    void insertListFiltersDuplicates()
    {
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);

        // Duplicates inside the list count as well, and the first one wins: A keeps a = 1 and the
        // third element is dropped.
        m_model->insert(0, QVariantList{Row("A", 1), Row("B", 2), Row("A", 3)});
        QCOMPARE(Uuids(*m_model), QStringList({"A", "B"}));
        QCOMPARE(m_model->get(0).value("a"), QVariant(1));
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries the parent, the first and the last row. The range 0 to 1 covers the
        // two rows that were taken, not the three that were passed.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 1);
        QCOMPARE(counted.count(), 1);

        // Every element already held: nothing at all.
        m_model->insert(1, QVariantList{Row("B"), Row("A")});
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(counted.count(), 1);

        // Into the middle: the tail moves behind the new rows and is found there.
        m_model->insert(1, QVariantList{Row("C"), Row("A"), QVariantMap{{"a", 9}}, Row("D")});
        // A is already held and drops out, so three rows take the places 1 to 3 and B moves from 1
        // to 4. The row without a uuid is taken and shows as the empty string.
        QCOMPARE(Uuids(*m_model), QStringList({"A", "C", "", "D", "B"}));
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 1);
        QCOMPARE(inserted.last().at(2).toInt(), 3);
        QVERIFY(CacheMatchesRows(*m_model));

        // One element goes the way of the single-row insert; out of range does nothing.
        m_model->insert(5, QVariantList{Row("E")});
        QCOMPARE(m_model->indexOf("modelUuid", "E"), 5);
        // The model now has six rows, so 7 is past the last valid place. Both new rows are refused
        // together, and the empty list after it is no error and adds nothing.
        m_model->insert(7, QVariantList{Row("F"), Row("G")});
        m_model->insert(0, QVariantList{});
        QCOMPARE(m_model->count(), 6);
    }

    void insertListTakesRolesFromFirstElement()
    {
        // The roles come from the keys of the first element alone, in key order: modelUuid 256, z
        // 257. The key a of the second element gets no role.
        m_model->insert(0, QVariantList{QVariantMap{{"z", 1}, {"modelUuid", "A"}}, Row("B", 1)});
        QCOMPARE(m_model->getRole("modelUuid"), 256);
        QCOMPARE(m_model->getRole("z"), 257);
        QCOMPARE(m_model->getRole("a"), -1);
    }

    void move_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("moved");

        // The target is the index of the first moved row after the move. For 1 to 3 with two rows,
        // taking out 1 and 2 leaves 0 3 4 5, and putting them back at index 3 gives 0 3 4 1 2 5.
        // Qt's beginMoveRows counts the destination before the rows are taken out, which would be
        // 5 for the same move.
        const QStringList unchanged{"0", "1", "2", "3", "4", "5"};
        QTest::newRow("5 to 2") << 5 << 2 << 1 << QStringList{"0", "1", "5", "2", "3", "4"} << true;
        QTest::newRow("2 to 5") << 2 << 5 << 1 << QStringList{"0", "1", "3", "4", "5", "2"} << true;
        // A move onto its own place is valid but changes nothing, so it must send no signal.
        QTest::newRow("2 to 2") << 2 << 2 << 1 << unchanged << false;
        QTest::newRow("0 to 1") << 0 << 1 << 1 << QStringList{"1", "0", "2", "3", "4", "5"} << true;
        QTest::newRow("block forward") << 1 << 3 << 2 << QStringList{"0", "3", "4", "1", "2", "5"} << true;
        QTest::newRow("block back") << 4 << 1 << 2 << QStringList{"0", "4", "5", "1", "2", "3"} << true;
        QTest::newRow("whole tail to front") << 3 << 0 << 3 << QStringList{"3", "4", "5", "0", "1", "2"} << true;
        // The block must fit at its target: 5 + 2 is more than six rows, so nothing moves at all.
        QTest::newRow("block past the end") << 0 << 5 << 2 << unchanged << false;
        QTest::newRow("from past the end") << 6 << 2 << 1 << unchanged << false;
        QTest::newRow("negative from") << -1 << 2 << 1 << unchanged << false;
        QTest::newRow("negative to") << 2 << -1 << 1 << unchanged << false;
        QTest::newRow("zero count") << 1 << 3 << 0 << unchanged << false;
    }

    void move()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        QFETCH(QStringList, order);
        QFETCH(bool, moved);

        FillSix(*m_model);
        QSignalSpy moves(m_model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);

        m_model->move(from, to, count);
        QCOMPARE(Uuids(*m_model), order);
        // A block moves under one rowsMoved, however many rows it has. The number of rows stays
        // the same, so countChanged must stay silent.
        QCOMPARE(moves.count(), moved ? 1 : 0);
        QCOMPARE(counted.count(), 0);
        QVERIFY(CacheMatchesRows(*m_model));
        // The rows travelled whole.
        for (int i = 0; i < m_model->count(); ++i)
            QCOMPARE(m_model->get(i).value("a").toString(), order.at(i));
    }

    void moveDefaultsToOneRow()
    {
        FillSix(*m_model);
        // A call by name with two arguments finds the method only if it is known to Qt's
        // meta-object system and its third parameter has a default there. A plain C++ call would
        // not test that.
        QVERIFY(QMetaObject::invokeMethod(m_model.get(), "move", Q_ARG(int, 5), Q_ARG(int, 2)));
        QCOMPARE(Uuids(*m_model), QStringList({"0", "1", "5", "2", "3", "4"}));
    }

    void setPropertyKeepsUuid()
    {
        m_model->append(Row("u1", 1, 2));
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // A different uuid is ignored without a signal, and the row is still found under the old
        // one. Only set() can give a row another uuid, as setUuidRules() shows.
        m_model->setProperty(0, "modelUuid", "other");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_model->indexOf("modelUuid", "u1"), 0);

        // The uuid and another value together: the whole call is ignored.
        m_model->setProperties(0, QVariantMap{{"modelUuid", "other"}, {"a", 7}});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_model->get(0).value("a"), QVariant(1));

        m_model->setProperty(0, "modelUuid", "u1");
        QCOMPARE(changed.count(), 1);
        // Writing the uuid the row already has is accepted and announced, but no role counts as
        // written, so the list is empty. Qt reads an empty role list as "any role may have
        // changed".
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>());

        // A row without a uuid cannot be given one this way.
        m_model->append(QVariantMap{{"a", 1}});
        m_model->setProperty(1, "modelUuid", "u2");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "u2"), -1);
    }

    void setPropertyAddsRole()
    {
        m_model->append(Row("u1", 1, 2));
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        m_model->setProperty(0, "c", 5);
        // The roles so far are a 256, b 257 and modelUuid 258, so the new key gets the next
        // number, 259.
        QCOMPARE(m_model->getRole("c"), 259);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{259});
        QCOMPARE(m_model->data(m_model->index(0), 259), QVariant(5));

        QSListModel single;
        single.append(QVariantMap{{"modelUuid", "x"}});
        QCOMPARE(single.getRole("modelUuid"), 256);
        single.setProperty(0, "c", 5);
        // This model had one role only, so the same key gets 257 here. A role number depends on
        // the roles before it and must not be taken as fixed for a key.
        QCOMPARE(single.getRole("c"), 257);
    }

    void setPropertiesReportsOnlyItsRow()
    {
        FillSix(*m_model);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // Written and announced whether or not the value differs.
        m_model->setProperties(3, QVariantMap{{"a", 3}, {"b", 9}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 3);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 3);
        QCOMPARE(m_model->getRole("b"), 258);
        // Both keys are reported although a was 3 before. FillSix() made a 256 and modelUuid 257,
        // so the new b is 258.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>({256, 258}));
        QCOMPARE(m_model->get(3).value("b"), QVariant(9));

        // An empty map still announces the row, with an empty role list.
        m_model->setProperties(3, QVariantMap());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>());

        // Index 6 equals the count. set() would append there, but setProperties() ignores it, as
        // it does -1.
        m_model->setProperties(6, QVariantMap{{"a", 1}});
        m_model->setProperties(-1, QVariantMap{{"a", 1}});
        QCOMPARE(changed.count(), 2);
    }

    // A list of values, as device updates arrive: the same row, roles and signal as a map of them would
    // give, where a later value of a key replaces an earlier one and roles are reported in key order.
    void setPropertiesFromAList_data()
    {
        using Values = QList<QPair<QString, QVariant>>;
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QVariantMap>("row");
        // Roles: a 256, b 257, modelUuid 258, "0first" 259 (named before "a", numbered after).
        const QVariantMap before{{"modelUuid", "u1"}, {"a", 1}, {"b", 2}};
        // Gives the expected row: the starting values with the given keys replaced or added.
        const auto with = [&before](const QVariantMap &changes) {
            QVariantMap row = before;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                row.insert(it.key(), it.value());
            return row;
        };
        QTest::newRow("out of key order")
            << Values{{"b", 5}, {"a", 4}} << true << QList<int>{256, 257} << with({{"a", 4}, {"b", 5}});
        // The key a occurs twice: 9 replaces 7, and its role 256 is reported once.
        QTest::newRow("later value wins")
            << Values{{"a", 7}, {"b", 8}, {"a", 9}} << true << QList<int>{256, 257} << with({{"a", 9}, {"b", 8}});
        // The digit sorts before the letter, so 259 is reported ahead of 257. The order follows
        // the keys, not the role numbers.
        QTest::newRow("role named first, numbered last")
            << Values{{"b", 3}, {"0first", 1}} << true << QList<int>{259, 257} << with({{"0first", 1}, {"b", 3}});
        // The roles end at 259, so the two new keys get 260 and 261. Key order decides which gets
        // which: c is 260 although z comes first in the list, and z keeps its later value 3.
        QTest::newRow("new keys numbered in key order")
            << Values{{"z", 1}, {"a", 6}, {"c", 2}, {"z", 3}} << true << QList<int>{256, 260, 261}
            << with({{"a", 6}, {"c", 2}, {"z", 3}});
        // The matching uuid lets the call through, but its own role 258 is not among those
        // reported.
        QTest::newRow("own uuid is not written")
            << Values{{"modelUuid", "u1"}, {"a", 4}} << true << QList<int>{256} << with({{"a", 4}});
        // The uuid comes after a in the list, so a must not be written before the whole list has
        // been checked for a uuid.
        QTest::newRow("another uuid ignores all")
            << Values{{"a", 4}, {"modelUuid", "other"}} << false << QList<int>() << before;
        // As in a map, the later uuid replaces the earlier one. What counts is "u1", which matches
        // the row, so b is written.
        QTest::newRow("the last uuid counts") << Values{{"modelUuid", "other"}, {"b", 4}, {"modelUuid", "u1"}} << true
                                              << QList<int>{257} << with({{"b", 4}});
        QTest::newRow("empty") << Values{} << true << QList<int>() << before;
        // The row lacks the key of the role named first, so no key is at the place its rank gives.
        QTest::newRow("row without the first role's key")
            << Values{{"a", 4}, {"b", 5}} << true << QList<int>{256, 257} << with({{"a", 4}, {"b", 5}});
        // The new key aa sorts between a and b, so its role 260 is reported between 256 and 257.
        QTest::newRow("a new key then known ones")
            << Values{{"b", 6}, {"aa", 1}, {"a", 5}} << true << QList<int>{256, 260, 257}
            << with({{"a", 5}, {"aa", 1}, {"b", 6}});
    }

    void setPropertiesFromAList()
    {
        using Values = QList<QPair<QString, QVariant>>;
        QFETCH(Values, values);
        QFETCH(bool, announced);
        QFETCH(QList<int>, roles);
        QFETCH(QVariantMap, row);
        m_model->append(Row("u0", 0, 0));
        m_model->append(Row("u1", 1, 2));
        // The role is added before the spy starts, and neither row holds its key. That makes the
        // rows lack the key of a role that sorts first.
        QCOMPARE(m_model->addRoleName("0first"), 259);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        QSListModel::PropertyRefList_t properties;
        // The list holds pointers to keys and values, so the loop must take each pair by
        // reference. With a copy, the pointers would refer to an object that is gone after each
        // pass.
        for (const auto &value : std::as_const(values))
            properties.append({&value.first, &value.second});
        m_model->setProperties(1, properties);

        QCOMPARE(changed.count(), announced ? 1 : 0);
        if (announced) {
            QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
            QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
            QCOMPARE(changed.first().at(2).value<QList<int>>(), roles);
        }
        QCOMPARE(m_model->get(1), row);
        QCOMPARE(m_model->get(0), Row("u0", 0, 0));
        // Each reported role is read back through data() too, so the values by role and the map
        // from get() must agree.
        for (const int role : std::as_const(roles))
            QCOMPARE(m_model->data(m_model->index(1), role), row.value(m_model->getRoleName(role)));
        QCOMPARE(m_model->indexOf("modelUuid", "u1"), 1);
    }

    // Updates in a row on one model, many of the same keys in the same order, others between, kinds
    // that alternate and roles added on the way: each gives the row, roles and signal that it gives a
    // model that saw no update before. The keys are texts of their own and copies of the keys before.
    void setPropertiesOneAfterAnother()
    {
        using Values = QList<QPair<QString, QVariant>>;
        // The pairs below copy these strings, and copies of a QString share their text. Later
        // updates therefore often name a key with the very same text data and not only with equal
        // text.
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");
        const QString c = QStringLiteral("c");
        // The pair b, a returns after each different kind of update, so anything kept from an
        // earlier update would show as a wrong row or role list. New roles arrive on the way: c
        // gets 259 and "0first" 260. The update with the uuid "other" must be ignored and leave
        // the next one unaffected.
        const QList<Values> updates{
            {{b, 5}, {a, 4}},
            {{b, 6}, {a, 7}},
            {{b, 6}, {a, 7}, {b, 8}},
            {{b, 9}, {a, 1}},
            {{a, 2}, {b, 3}},
            {{b, 9}, {a, 1}},
            {{b, 9}, {QString(a), 1}},
            {{c, 1}, {b, 2}},
            {{b, 9}, {a, 1}},
            {{b, 3}, {QStringLiteral("0first"), 4}, {a, 5}},
            {{b, 3}, {QStringLiteral("0first"), 4}, {a, 6}},
            {{b, 9}, {a, 1}},
            {{QStringLiteral("modelUuid"), "other"}, {a, 1}},
            {{b, 9}, {a, 1}},
            // Two kinds alternating, then a third, the same keys in another order and one more.
            {{c, 4}, {b, 5}},
            {{b, 6}, {a, 7}},
            {{c, 8}, {b, 9}},
            {{b, 1}, {a, 2}},
            {{a, 3}, {b, 4}},
            {{c, 5}, {b, 6}},
            {{b, 7}, {a, 8}},
            {{b, 7}, {a, 8}, {b, 9}},
            {{b, 1}, {QStringLiteral("0first"), 2}, {a, 3}},
            {{c, 4}, {b, 5}},
            {{b, 6}, {a, 7}},
        };
        const auto apply = [](QSListModel &model, const Values &values, QList<int> &roles) {
            QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
            QSListModel::PropertyRefList_t properties;
            for (const auto &value : values)
                properties.append({&value.first, &value.second});
            model.setProperties(1, properties);
            // -1 stands for "no signal", which keeps an ignored update apart from one announced
            // with an empty role list.
            roles = changed.isEmpty() ? QList<int>{-1} : changed.first().at(2).value<QList<int>>();
        };
        m_model->append(Row("u0", 0, 0));
        m_model->append(Row("u1", 1, 2));
        for (int i = 0; i < updates.size(); ++i) {
            // Asking ahead for the rows before an update, as a writer may, changes nothing of it.
            m_model->PrefetchRow(0);
            m_model->PrefetchRow(1);
            QSListModel fresh(QStringLiteral("modelUuid"), nullptr);
            fresh.append(Row("u0", 0, 0));
            // The fresh model starts from the row as it is just before this update, with nothing
            // left from the updates before.
            fresh.append(m_model->get(1));
            QList<int> numbers = m_model->roleNames().keys();
            // roleNames() is a hash without a useful order. The names must be added by rising
            // number, because addRoleName() hands out the next free number; names the fresh model
            // already has keep theirs.
            std::sort(numbers.begin(), numbers.end());
            for (const int role : std::as_const(numbers))
                fresh.addRoleName(m_model->getRoleName(role));
            // The comparison below is fair only if both models start with the same role numbers.
            QCOMPARE(fresh.roleNames(), m_model->roleNames());
            QList<int> roles;
            QList<int> freshRoles;
            apply(*m_model, updates.at(i), roles);
            apply(fresh, updates.at(i), freshRoles);
            QCOMPARE(roles, freshRoles);
            QCOMPARE(m_model->get(1), fresh.get(1));
            QCOMPARE(m_model->roleNames(), fresh.roleNames());
        }
    }

    // A wide row (40 roles) written with a few keys far apart, found by a search of the row, or with
    // many, found in one pass over it: either way the row, roles and signal of a map of the values.
    void setPropertiesOfAWideRow_data()
    {
        using Values = QList<QPair<QString, QVariant>>;
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("fWithoutK30");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QList<int>>("roles");
        // Roles: k00 .. k39 256 .. 295, modelUuid 296.
        const auto key = [](int i) { return QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')); };
        QTest::newRow("one key at the end") << Values{{key(38), 1}} << false << true << QList<int>{294};
        QTest::newRow("two keys far apart")
            << Values{{key(37), 1}, {key(2), 2}} << false << true << QList<int>{258, 293};
        QTest::newRow("later value wins")
            << Values{{key(39), 1}, {key(1), 2}, {key(39), 3}} << false << true << QList<int>{257, 295};
        // The key has a role, 256 + 30 = 286, but the row has no such key. The write must add it
        // to the row and report it like the others.
        QTest::newRow("a key the row lacks")
            << Values{{key(30), 5}, {key(39), 6}} << true << true << QList<int>{286, 295};
        QTest::newRow("own uuid and a far key")
            << Values{{"modelUuid", "u1"}, {key(36), 4}} << false << true << QList<int>{292};
        QTest::newRow("another uuid ignores all")
            << Values{{key(36), 4}, {"modelUuid", "other"}} << false << false << QList<int>();
        Values many;
        QList<int> manyRoles;
        // Takes k00, k03 and so on up to k39, 14 keys in all. The keys rise, so the expected roles
        // are already in order, and k30 is among them, which is what the last case needs.
        for (int i = 0; i < 40; i += 3) {
            many.append({key(i), i + 100});
            manyRoles.append(256 + i);
        }
        QTest::newRow("many keys") << many << false << true << manyRoles;
        QTest::newRow("many keys, the row lacking one") << many << true << true << manyRoles;
    }

    void setPropertiesOfAWideRow()
    {
        using Values = QList<QPair<QString, QVariant>>;
        QFETCH(Values, values);
        QFETCH(bool, fWithoutK30);
        QFETCH(bool, announced);
        QFETCH(QList<int>, roles);
        QStringList names;
        QVariantMap wide;
        for (int i = 0; i < 40; ++i) {
            names << QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'));
            wide.insert(names.last(), i);
        }
        names << "modelUuid";
        m_model->setRoleNames(names);
        wide.insert("modelUuid", "u0");
        m_model->append(wide);
        // The same map serves for both rows, so it needs another uuid here; otherwise the second
        // append would be refused as a duplicate.
        wide.insert("modelUuid", "u1");
        if (fWithoutK30)
            wide.remove("k30");
        m_model->append(wide);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // The expected row is built by writing the values in turn into a plain map, so a later
        // value wins there too. The uuid is left out, and an ignored update must leave the row as
        // it was.
        QVariantMap expected = wide;
        if (announced) {
            for (const auto &value : std::as_const(values)) {
                if (value.first != "modelUuid")
                    expected.insert(value.first, value.second);
            }
        }
        QSListModel::PropertyRefList_t properties;
        for (const auto &value : std::as_const(values))
            properties.append({&value.first, &value.second});
        m_model->setProperties(1, properties);

        QCOMPARE(changed.count(), announced ? 1 : 0);
        if (announced)
            QCOMPARE(changed.first().at(2).value<QList<int>>(), roles);
        QCOMPARE(m_model->get(1), expected);
        // The other row holds the same keys, so a write that reached it would show.
        QCOMPARE(m_model->get(0).value("k30"), QVariant(30));
    }

    void setMergesChangedValuesOnly()
    {
        m_model->append(Row("u1", 1, QStringLiteral("5")));
        m_model->append(Row("u2", 2));
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // Unchanged values: dataChanged without roles.
        m_model->set(0, Row("u1", 1, QStringLiteral("5")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>());

        // The number 5 is not the text "5"; a whole-number real is the same number as the int.
        m_model->set(0, QVariantMap{{"a", 1.0}, {"b", 5}});
        QCOMPARE(changed.count(), 2);
        // Only b is reported: 1.0 equals the 1 already held, while the number 5 replaces the text
        // "5". The data has no uuid, so the row keeps its own.
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{257});
        QCOMPARE(m_model->get(0).value("b"), QVariant(5));

        // Keys the data lacks stay; new keys get a role.
        m_model->set(1, QVariantMap{{"c", true}});
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{m_model->getRole("c")});
        QCOMPARE(m_model->get(1), QVariantMap({{"modelUuid", "u2"}, {"a", 2}, {"c", true}}));
    }

    void setAtAndPastTheEnd()
    {
        m_model->append(Row("u1", 1));
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // An index equal to the count appends the row. That is announced as an insertion, and
        // dataChanged stays silent.
        m_model->set(1, Row("u2", 2));
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "u2"), 1);

        // There are two rows now, so 3 is one beyond the place where set() may append.
        m_model->set(3, Row("u3", 3));
        m_model->set(-1, Row("u3", 3));
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changed.count(), 0);
    }

    void setUuidRules()
    {
        m_model->append(Row("u1", 1));
        m_model->append(Row("u2", 2));
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

        // Another row's uuid: refused.
        m_model->set(0, Row("u2", 7));
        // Index 2 would append, but row 0 already holds "u1", so the uuid rule applies to the
        // appending case as well.
        m_model->set(2, Row("u1", 7));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_model->count(), 2);
        QCOMPARE(m_model->get(0).value("a"), QVariant(1));

        // A uuid no other row holds: the row takes it.
        m_model->set(0, Row("u9"));
        QCOMPARE(changed.count(), 1);
        // Row("u9") has no a, so the row keeps its old value for it and the uuid is the only role
        // reported.
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{m_model->getRole("modelUuid")});
        QCOMPARE(m_model->indexOf("modelUuid", "u9"), 0);
        QCOMPARE(m_model->indexOf("modelUuid", "u1"), -1);
        m_model->append(Row("u1"));
        // The uuid that row 0 gave up is free again, so the append is accepted and becomes row 2.
        QCOMPARE(m_model->indexOf("modelUuid", "u1"), 2);
    }

    // A row keeps the keys that have no role beside those that have one: get gives them all, data
    // only those with a role; a role given to such a key later reaches every row that holds it, and
    // role names given anew keep every row as it was.
    void keysWithoutRoles()
    {
        m_model->append(Row("u1", 1));
        const QVariantMap second{{"modelUuid", "u2"}, {"c", 3}, {"a", 2}};
        m_model->append(second);
        QCOMPARE(m_model->get(1), second);
        QCOMPARE(m_model->data(m_model->index(1), 256), QVariant(2));
        // A search by value also works on a key that has no role.
        QCOMPARE(m_model->indexOf("c", 3), 1);

        // The write goes to row 0, but the role it creates is for the whole model, so the 3 that
        // row 1 has held all along can now be read by role.
        m_model->setProperty(0, "c", 4);
        const int c = m_model->getRole("c");
        QCOMPARE(c, 258);
        QCOMPARE(m_model->data(m_model->index(1), c), QVariant(3));
        QCOMPARE(m_model->data(m_model->index(0), c), QVariant(4));
        QCOMPARE(m_model->get(1), second);
        QCOMPARE(m_model->get(0), QVariantMap({{"modelUuid", "u1"}, {"a", 1}, {"c", 4}}));

        // The new names replace the old ones and are numbered in the order given: c 256, modelUuid
        // 257. The key a loses its role but stays in the rows, and 258 is free until a gets it
        // back below.
        m_model->setRoleNames(QStringList{"c", "modelUuid"});
        QCOMPARE(m_model->get(1), second);
        QCOMPARE(m_model->data(m_model->index(1), 256), QVariant(3));
        QCOMPARE(m_model->data(m_model->index(1), 257), QVariant("u2"));
        QVERIFY(!m_model->data(m_model->index(1), 258).isValid());
        QCOMPARE(m_model->indexOf("modelUuid", "u2"), 1);
        QCOMPARE(m_model->indexOf("a", 2), 1);

        m_model->setProperty(1, "a", 5);
        QCOMPARE(m_model->getRole("a"), 258);
        QCOMPARE(m_model->data(m_model->index(1), 258), QVariant(5));
        QCOMPARE(m_model->data(m_model->index(0), 258), QVariant(1));
        QCOMPARE(m_model->get(1), QVariantMap({{"modelUuid", "u2"}, {"c", 3}, {"a", 5}}));
    }

    // A row read as a map shows every change made since (and a map read before stays as it was); a
    // key written with an empty value is a key of the row, one never written is none.
    void rowMapsFollowChanges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("setProperty") << 0;
        QTest::newRow("setProperties from a list") << 1;
        QTest::newRow("set") << 2;
        QTest::newRow("move") << 3;
    }
    void rowMapsFollowChanges()
    {
        QFETCH(int, kind);
        m_model->append(Row("u1", 1, 2));
        m_model->append(Row("u2", 3));
        // This map is read before the change and compared again at the end. It must keep its
        // values even though Qt's maps share their data between copies.
        const QVariantMap before = m_model->get(0);
        QCOMPARE(m_model->get(0), before);
        const QString a = QStringLiteral("a");
        const QString d = QStringLiteral("d");
        const QVariant seven(7);
        const QVariant empty;
        switch (kind) {
        case 0:
            m_model->setProperty(0, a, seven);
            // An invalid QVariant is a value like any other here, so d becomes a key of the row.
            m_model->setProperty(0, d, empty);
            break;
        case 1: {
            // The list refers to the local variables, which outlive the call. It names d before a,
            // so it is not in key order.
            QSListModel::PropertyRefList_t properties{{&d, &empty}, {&a, &seven}};
            m_model->setProperties(0, properties);
            break;
        }
        case 2: m_model->set(0, QVariantMap{{a, seven}, {d, empty}}); break;
        case 3: m_model->move(0, 1); break;
        }
        // After the move, the row first at 0 is at 1, and the other row has taken its place.
        const int row = kind == 3 ? 1 : 0;
        QVariantMap expected = before;
        if (kind != 3) {
            expected.insert(a, seven);
            expected.insert(d, empty);
            QVERIFY(m_model->get(row).contains(d));
            QCOMPARE(m_model->data(m_model->index(row), m_model->getRole(a)), seven);
        }
        QCOMPARE(m_model->get(row), expected);
        QCOMPARE(m_model->storage().at(row).toMap(), expected);
        QCOMPARE(before, Row("u1", 1, 2));
        QCOMPARE(m_model->get(1 - row), Row("u2", 3));
        QVERIFY(!m_model->get(1 - row).contains(d));
        QVERIFY(CacheMatchesRows(*m_model));
    }

    void setStorageReplacesRows()
    {
        m_model->append(Row("old", 1));
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);

        // The uuids of the old rows must be forgotten and those of the new ones found. The list
        // goes through the same filter as an insert, so the second A is dropped. The count goes
        // from 1 to 2, hence one countChanged.
        m_model->setStorage(QVariantList{Row("A", 1), Row("B", 2), Row("A", 3)});
        QCOMPARE(Uuids(*m_model), QStringList({"A", "B"}));
        QCOMPARE(m_model->get(0).value("a"), QVariant(1));
        QCOMPARE(m_model->indexOf("modelUuid", "A"), 0);
        QCOMPARE(m_model->indexOf("modelUuid", "B"), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "old"), -1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(counted.count(), 1);

        // The same number of rows: no countChanged.
        m_model->setStorage(QVariantList{Row("C"), Row("D")});
        QCOMPARE(reset.count(), 2);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(m_model->storage(), QVariantList({Row("C"), Row("D")}));

        m_model->setStorage(QVariantList());
        QCOMPARE(m_model->count(), 0);
        QCOMPARE(counted.count(), 2);
        // The roles a and modelUuid came from the very first row and stay, even with no rows left.
        QCOMPARE(m_model->roleNames().size(), 2);
    }

    void setStorageTakesRolesWhenEmpty()
    {
        m_model->setStorage(QVariantList{QVariantMap{{"y", 1}, {"modelUuid", "A"}}});
        QCOMPARE(m_model->getRole("modelUuid"), 256);
        QCOMPARE(m_model->getRole("y"), 257);
        // The model has roles by now, so the new rows do not bring their own: z gets none although
        // all rows are replaced.
        m_model->setStorage(QVariantList{QVariantMap{{"z", 1}, {"modelUuid", "A"}}});
        QCOMPARE(m_model->getRole("z"), -1);
    }

    void clearKeepsRoles()
    {
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);
        // Clearing an empty model must send no signal at all.
        m_model->clear();
        QCOMPARE(removed.count(), 0);
        QCOMPARE(counted.count(), 0);

        FillSix(*m_model);
        // The six appends were counted as well, so this spy starts again. The other spy has
        // nothing to forget, as no row has been removed yet.
        counted.clear();
        m_model->clear();
        QCOMPARE(m_model->count(), 0);
        QCOMPARE(removed.count(), 1);
        // The removal is one block from 0 to 5.
        QCOMPARE(removed.first().at(2).toInt(), 5);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(m_model->indexOf("modelUuid", "3"), -1);
        QCOMPARE(m_model->getRole("a"), 256);
        m_model->append(Row("3"));
        QCOMPARE(m_model->indexOf("modelUuid", "3"), 0);
    }

    // The rows that clear removes are destroyed after the event: what they hold stays shared until
    // the event loop has run.
    void clearLetsGoOfTheRowsAfterTheEvent()
    {
        Orvo::Utils::ReleasePendingNow();
        const QVariantMap held{{QStringLiteral("x"), 1}};
        for (int i = 0; i < 200; ++i)
            m_model->append(Row(QString::number(i), held));
        // isDetached() is true only while no other copy shares the map's data. Being false here
        // shows that the rows really share it, without which the later checks would prove nothing.
        QVERIFY(!held.isDetached());
        m_model->clear();
        QCOMPARE(m_model->count(), 0);
        QVERIFY(!held.isDetached());
        // QTRY_COMPARE runs the event loop while it waits, which gives the delayed release its
        // chance to happen. A plain QCOMPARE would not.
        QTRY_COMPARE(Orvo::Utils::PendingReleases(), 0);
        QVERIFY(held.isDetached());
    }

    void indexOfOtherFields()
    {
        m_model->append(Row("u1", 5));
        m_model->append(Row("u2", QStringLiteral("5")));
        m_model->append(Row("u3", 5.0));
        // The text "5" matches row 1 only and passes over the number in row 0.
        QCOMPARE(m_model->indexOf("a", QStringLiteral("5")), 1);
        // The unsigned 5 equals the int in row 0 and the real in row 2; the first match is
        // returned.
        QCOMPARE(m_model->indexOf("a", 5u), 0);
        QCOMPARE(m_model->indexOf("a", 6), -1);
        // A key that no row has gives -1 even when the value looked for is invalid; a missing key
        // does not count as a match for it.
        QCOMPARE(m_model->indexOf("missing", QVariant()), -1);
        QCOMPARE(m_model->indexOf("modelUuid", "u3"), 2);
        QCOMPARE(m_model->indexOf("modelUuid", "nope"), -1);
    }

    void lookupsOutOfRange()
    {
        m_model->append(Row("u1", 1));
        // Asking ahead for a row that is not there is ignored like a look-up.
        for (const int index : {-1, 1, 1000})
            m_model->PrefetchRow(index);
        QCOMPARE(m_model->get(-1), QVariantMap());
        QCOMPARE(m_model->get(1), QVariantMap());
        QCOMPARE(m_model->getRoleName(999), QString());
        QCOMPARE(m_model->getRole("nothing"), -1);
    }

    void roleNamesSetters()
    {
        m_model->setRoleNames(QStringList{"x", "y"});
        QCOMPARE(m_model->getRole("x"), 256);
        QCOMPARE(m_model->getRole("y"), 257);
        // Only the keys of the map matter, and its values are ignored. The names come in key
        // order, so p is 256 and q 257, and x and y are gone.
        m_model->setRoleNames(QVariantMap{{"q", 0}, {"p", 0}});
        QCOMPARE(m_model->roleNames().size(), 2);
        QCOMPARE(m_model->getRole("p"), 256);
        QCOMPARE(m_model->getRole("x"), -1);
        QCOMPARE(m_model->addRoleName("r"), 258);
        // A name that already has a role gets its own number back and adds nothing, which is why
        // the total below is three.
        QCOMPARE(m_model->addRoleName("p"), 256);
        QCOMPARE(m_model->roleNames().size(), 3);

        QSListModel empty;
        QCOMPARE(empty.addRoleName("first"), 256);
    }

    void countProperty()
    {
        QSignalSpy counted(m_model.get(), &QSListModel::countChanged);
        m_model->append(Row("u1"));
        m_model->insert(0, Row("u0"));
        // Reads the count by property name through Qt's meta-object system, as a binding would.
        QCOMPARE(m_model->property("count").toInt(), 2);
        QCOMPARE(counted.count(), 2);
        // QObject's own property setter is still there beside the row setter.
        m_model->QObject::setProperty("extra", 3);
        QCOMPARE(m_model->property("extra"), QVariant(3));
    }
};

// Starts the tests with a QCoreApplication and no GUI, which still gives the event loop that the
// delayed release needs. The moc file is included below because the class with Q_OBJECT is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestListModel)
#include "tst_listmodel.moc"
