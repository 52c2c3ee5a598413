/*
 * Qt Test cases drive a frequency store and a group store in-process and check how their contents
 * are added, changed, saved, loaded and exchanged with Excel workbooks. Changes go in through
 * direct calls or through dispatched actions whose payload is a JavaScript object, and results are
 * read back from the inventory, its list model, a change signal and the caught warnings. The tests
 * create their own stores, and Rehydrate comes before the edits, with an empty map standing for a
 * new session. Only the script engine and the temporary directory are shared between test
 * functions.
 */
#include "StoreTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/PythonWorkbooks.h"

#include "core/excel/ExcelUtils.h"
#include "core/qml/DeviceLiveData.h"
#include "stores/AppActionTypes.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;

namespace {

// The index found goes straight into get(), so callers pass an id that they know is in the model.
QVariantMap RowOf(QSListModel *pModel, const QString &szUuid)
{
    return pModel->get(pModel->indexOf(QStringLiteral("modelUuid"), szUuid));
}

// Ids come back in row order and unsorted, so comparing the result also checks the order of the
// rows.
QStringList ModelUuids(QSListModel *pModel)
{
    QStringList uuids;
    for (int i = 0; i < pModel->count(); ++i)
        uuids.append(pModel->get(i).value(QStringLiteral("modelUuid")).toString());
    return uuids;
}

// The frequencies of the list, sorted.
QList<double> Frequencies(const FrequencyStore &store)
{
    QList<double> values;
    const FrequencyInventory &inventory = *store.GetFrequencyInventory();
    for (const QString &szUuid : inventory.GetItemIds())
        values.append(inventory.GetItemValue(szUuid, "frequency").toDouble());
    // Sorting frees the comparisons from whatever order GetItemIds() returns.
    std::sort(values.begin(), values.end());
    return values;
}

// A stored group inventory holding the groups with these ids, each named after its id.
QVariantMap GroupEntry(const QStringList &ids)
{
    // The entry comes from a real inventory's Dehydrate(), so it has the form that loading
    // expects. It has no "groupStore" key; a test that needs a store identity inserts one itself.
    GroupInventory groups;
    for (const QString &szId : ids)
        groups.AddNewItem(szId, {{"name", QStringLiteral("Group ") + szId}});
    return QVariantMap{{"groupInventory", groups.Dehydrate()}};
}

// Both ends are included: Numbers(0, 16) gives 17 ids, "0" to "16".
QStringList Numbers(int nFrom, int nTo)
{
    QStringList ids;
    for (int n = nFrom; n <= nTo; ++n)
        ids.append(QString::number(n));
    return ids;
}

} // namespace

// The frequency store and the group store.
class TestFrequencyGroupStores : public QObject
{
    Q_OBJECT

private:
    // One engine serves all test functions, and it must outlive the QJSValue objects made from it.
    QJSEngine m_engine;
    // The directory and the workbooks in it are deleted when the test object is destroyed.
    QTemporaryDir m_files;

    // The parentheses make the engine read the text as an object expression. Without them a
    // leading brace opens a block, and "{}" would evaluate to undefined instead of an empty
    // object.
    QJSValue Message(const QString &szLiteral) { return m_engine.evaluate("(" + szLiteral + ")"); }
    QString File(const QString &szName) const { return m_files.filePath(szName); }
    // Dispatched import and export actions take a file URL, while ImportInventoryFromExcel() and
    // ImportExcelFileSheet() are given the plain path from File().
    QString Url(const QString &szName) const { return QUrl::fromLocalFile(File(szName)).toString(); }

private Q_SLOTS:
    // ---- frequencies ----------------------------------------------------------------------------

    void theDuplicateTestIsExact()
    {
        FrequencyStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));
        store.AddFrequency({{"frequency", 470.125}});
        {
            MessageCatcher catcher;
            store.AddFrequency({{"frequency", 470.125}});
            QVERIFY(catcher.Contains({"Failed to add frequency", "An entry with the same frequency already exists"}));
        }
        // The value lies only 0.0000001 above the stored one. A comparison with a tolerance of,
        // say, 0.000001 would refuse it as a duplicate.
        store.AddFrequency({{"frequency", 470.1250001}});
        QCOMPARE(Frequencies(store), (QList<double>{470.125, 470.1250001}));
        QVERIFY(store.Contains(470.125));
        QVERIFY(store.Contains(470.1250001));
        // This value lies between the two stored ones, 0.00000001 above 470.125, so Contains()
        // must not round to a neighbour.
        QVERIFY(!store.Contains(470.12500001));

        // A text that reads as a number is that number.
        store.AddFrequency({{"frequency", 606.5}});
        {
            MessageCatcher catcher;
            store.AddFrequency({{"frequency", "606.5"}});
            QVERIFY(catcher.Has("An entry with the same frequency already exists"));
        }
        store.AddFrequency({{"frequency", "512.25"}});
        QVERIFY(store.Contains(512.25));
        // The four are 470.125, 470.1250001, 606.5 and 512.25; the repeated number and the text
        // "606.5" added nothing.
        QCOMPARE(store.GetFrequencyInventory()->Size(), 4);

        // No frequency, or one that is no number, is refused.
        MessageCatcher catcher;
        // A missing key, an invalid variant and a null pointer all have to end in the same "no
        // data" warning, not be converted to 0.
        store.AddFrequency({{"name", "x"}});
        store.AddFrequency({{"frequency", QVariant()}});
        store.AddFrequency({{"frequency", QVariant::fromValue(nullptr)}});
        QCOMPARE(catcher.Count({"Failed to add frequency", "No frequency data found"}), 3);
        store.AddFrequency({{"frequency", "abc"}});
        // Qt converts the text "nan" to a number successfully, so a check of the conversion alone
        // would accept it. NaN also never equals itself, so the duplicate test could not catch a
        // second one.
        store.AddFrequency({{"frequency", "nan"}});
        QCOMPARE(catcher.Count({"Failed to add frequency", "Invalid frequency value"}), 2);
        QCOMPARE(store.GetFrequencyInventory()->Size(), 4);
    }

    void theModelFollowsTheList()
    {
        FrequencyStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));
        // The model must be marked as owned by C++, because otherwise a QML engine that receives a
        // parentless object from a method call may garbage-collect it while the store still uses
        // it.
        QCOMPARE(QJSEngine::objectOwnership(store.GetFreqInventoryModel()), QJSEngine::CppOwnership);
        // An id supplied by the caller must not become the key; the store assigns its own.
        store.AddFrequency({{"frequency", 470.0}, {"id", "forged"}});
        const QString szUuid = store.GetFrequencyInventory()->GetItemIds().first();
        QVERIFY(szUuid != QStringLiteral("forged"));
        // In a row, modelUuid is a plain value, while each attribute checked here is a map with
        // its "value" and, for the frequency, an "attributeType".
        const QVariantMap row = RowOf(store.GetFreqInventoryModel(), szUuid);
        QCOMPARE(row.value("modelUuid"), QVariant(szUuid));
        QCOMPARE(row.value("id").toMap().value("value"), QVariant(szUuid));
        QCOMPARE(row.value("frequency").toMap().value("value"), QVariant(470.0));
        QCOMPARE(row.value("frequency").toMap().value("attributeType"), QVariant("config"));

        // The edit goes to the inventory directly, past the store's own methods, so the row can
        // only change if the model follows the inventory.
        store.GetFrequencyInventory()->SetValue(szUuid, {}, "frequency", 471.0);
        QCOMPARE(RowOf(store.GetFreqInventoryModel(), szUuid).value("frequency").toMap().value("value"),
                 QVariant(471.0));

        store.AddFrequency({{"frequency", 472.0}});
        store.AddFrequency({{"frequency", 473.0}});
        // The list holds 470, 472 and 473 here. Three rowsRemoved signals mean one per row; a
        // model reset would also leave the count at 0 but would emit none.
        QSignalSpy removed(store.GetFreqInventoryModel(), &QAbstractItemModel::rowsRemoved);
        // Created after the additions, so that only signals caused by the clearing are counted.
        QSignalSpy changes(&store, &Store::hydratableDataChanged);
        store.dispatch(AppActionTypes::ClearFreqInventory, Message("{}"));
        QCOMPARE(store.GetFreqInventoryModel()->count(), 0);
        QCOMPARE(removed.count(), 3);
        QVERIFY(changes.count() > 0);
    }

    void frequencyActions()
    {
        FrequencyStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));
        store.dispatch(AppActionTypes::AddFreqToInventory, Message("{frequencyData: {frequency: 470.125}}"));
        // The payload must be under "frequencyData"; under another key it is ignored, so 480 does
        // not appear in the list.
        store.dispatch(AppActionTypes::AddFreqToInventory, Message("{data: {frequency: 480}}"));
        QCOMPARE(Frequencies(store), QList<double>{470.125});
        const QString szUuid = store.GetFrequencyInventory()->GetItemIds().first();
        // The same rule for removal: "uuid" is not the expected key and leaves the entry in place,
        // while "szUuid" removes it.
        store.dispatch(AppActionTypes::RemoveFreqFromInventory, Message("{uuid: '" + szUuid + "'}"));
        QCOMPARE(store.GetFrequencyInventory()->Size(), 1);
        store.dispatch(AppActionTypes::RemoveFreqFromInventory, Message("{szUuid: '" + szUuid + "'}"));
        QCOMPARE(store.GetFrequencyInventory()->Size(), 0);

        // Settings only of this store; it has none but its identity.
        MessageCatcher catcher;
        // The message carries this store's id, so it gets as far as the attribute lookup and warns
        // there. The next one names another store and must be dropped without any warning.
        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message("{szStoreId: 'frequencyStore', nestedItems: {}, szItem: 'label', value: 1}"));
        QVERIFY(catcher.Has("The requested attribute does not exist"));
        catcher.Clear();
        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message("{szStoreId: 'groupStore', nestedItems: {}, szItem: 'label', value: 1}"));
        QCOMPARE(catcher.Count(), 0);
    }

    void frequencyImportAndExport()
    {
        REQUIRE_OPENPYXL();
        FrequencyStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));

        // An empty list writes nothing.
        store.dispatch(AppActionTypes::ExportInventory, Message("{szFileUrlString: '" + Url("f.xlsx")
                                                                + "', "
                                                                  "inventoryIds: []}"));
        // The file must not exist yet, because the following checks use the same name to tell
        // whether an export wrote something.
        QVERIFY(!QFileInfo::exists(File("f.xlsx")));

        for (double dFrequency : {512.25, 470.0, 606.5})
            store.AddFrequency({{"frequency", dFrequency}});
        // The list now has three entries, but the filter names only an inventory that this store
        // does not export, so there is still no file.
        store.dispatch(AppActionTypes::ExportInventory,
                       Message("{szFileUrlString: '" + Url("f.xlsx") + "', inventoryIds: ['channelInventory']}"));
        QVERIFY(!QFileInfo::exists(File("f.xlsx")));
        store.dispatch(AppActionTypes::ExportInventory,
                       Message("{szFileUrlString: 'https://example.invalid/f.xlsx', inventoryIds: []}"));
        store.dispatch(AppActionTypes::ExportInventory,
                       Message("{szFileUrlString: '" + Url("f.xlsx") + "', inventoryIds: ['frequencyInventory']}"));
        // One column, one row per frequency in the order of the ids.
        const QList<QVariantMap> written = Utils::ImportExcelFileSheet(File("f.xlsx"), "frequencyInventory");
        QCOMPARE(written.size(), 3);
        const QStringList ids = store.GetFrequencyInventory()->GetItemIds();
        for (int i = 0; i < 3; ++i) {
            // The id of an entry is not exported; the frequency is the only column.
            QCOMPARE(written.at(i).keys(), QStringList{"frequency"});
            QCOMPARE(written.at(i).value("frequency"),
                     store.GetFrequencyInventory()->GetItemValue(ids.at(i), "frequency"));
        }

        // A workbook written by openpyxl: a repeated value is refused with its warning.
        QVERIFY(TestSupport::WriteWorkbook(
            File("outside.xlsx"),
            QJsonArray{QJsonArray{"frequencyInventory",
                                  QJsonArray{QJsonArray{"frequency", "note"}, QJsonArray{470.000, "a"},
                                             QJsonArray{470.000, "b"}, QJsonArray{512.250, QJsonValue()}}}}));
        {
            MessageCatcher catcher;
            // An empty id list does not restrict the import, so the frequency sheet is read. The
            // extra "note" column and its empty cell do not keep a row from being taken.
            store.dispatch(AppActionTypes::ImportInventory,
                           Message("{szFileUrlString: '" + Url("outside.xlsx") + "', inventoryIds: []}"));
            // The list already held 470 and 512.25 before the import, yet only the repeated row
            // inside the sheet is reported. The import therefore replaces the old entries, which
            // is also why 606.5 is gone afterwards.
            QCOMPARE(catcher.Count({"An entry with the same frequency already exists"}), 1);
        }
        QCOMPARE(Frequencies(store), (QList<double>{470.0, 512.25}));

        // A file that cannot be read leaves the list as it was.
        MessageCatcher catcher;
        store.ImportInventoryFromExcel(File("missing.xlsx"), {});
        QVERIFY(catcher.Has("File not exist"));
        // This workbook is readable and has a frequency sheet, but the id filter does not select
        // it, so the list must stay unchanged.
        store.ImportInventoryFromExcel(File("outside.xlsx"), {"channelInventory"});
        // The opposite case: the filter asks for the frequency sheet, and the workbook has only a
        // sheet of another name.
        QVERIFY(TestSupport::WriteWorkbook(File("nosheet.xlsx"),
                                           QJsonArray{QJsonArray{"channelInventory", QJsonArray{QJsonArray{"name"}}}}));
        store.ImportInventoryFromExcel(File("nosheet.xlsx"), {"frequencyInventory"});
        QVERIFY(catcher.Has("Excel file sheet not exist"));
        QCOMPARE(Frequencies(store), (QList<double>{470.0, 512.25}));
    }

    void frequencyPersistence()
    {
        FrequencyStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));
        store.AddFrequency({{"frequency", 470.125}});
        store.AddFrequency({{"frequency", 470.1250001}});
        const QVariantMap saved = store.Dehydrate().toMap();
        // QVariantMap returns its keys sorted, so the expected names are in alphabetical order.
        QCOMPARE(saved.keys(), (QStringList{"frequencyInventory", "frequencyStore"}));

        FrequencyStore loaded;
        // The detour through QJsonObject reduces the saved map to JSON types, so the test covers
        // what survives that form, including two frequencies that differ by 0.0000001.
        QVERIFY(loaded.Rehydrate(QJsonDocument(QJsonObject::fromVariantMap(saved)).object().toVariantMap()));
        QCOMPARE(Frequencies(loaded), Frequencies(store));
        QCOMPARE(loaded.GetFreqInventoryModel()->count(), 2);

        // Another store's entry: false, the list empty.
        QVariantMap foreign = saved;
        // Only the identity is swapped; the entry still carries both frequencies. The loaded store
        // also holds two from before, so an empty list shows that the new ones were refused and
        // the old ones dropped.
        foreign.insert("frequencyStore", GroupStore().Dehydrate().toMap().value("groupStore"));
        MessageCatcher catcher;
        QVERIFY(!loaded.Rehydrate(foreign));
        QVERIFY(catcher.Has("Store ID mismatch"));
        QCOMPARE(loaded.GetFrequencyInventory()->Size(), 0);
        QCOMPARE(loaded.GetFreqInventoryModel()->count(), 0);
    }

    // ---- groups ---------------------------------------------------------------------------------

    void aNewSessionHasSeventeenGroups()
    {
        GroupStore store;
        // Construction alone creates no groups; Rehydrate() does.
        QCOMPARE(store.GetGroupInventory()->Size(), 0);
        MessageCatcher catcher;
        QVERIFY(store.Rehydrate(QVariantMap()));
        QCOMPARE(catcher.Warnings(), QStringList());
        // Row order is checked too: it is numeric, with "2" before "10", unlike a sort of the ids
        // as text.
        QCOMPARE(ModelUuids(store.GetGroupInventoryModel()), Numbers(0, 16));
        for (int n = 0; n <= 16; ++n) {
            const QVariantMap row = RowOf(store.GetGroupInventoryModel(), QString::number(n));
            // The id is text, whereas the "number" attribute is an unsigned integer with the same
            // value.
            QCOMPARE(row.value("number").toMap().value("value"), QVariant(uint(n)));
            QVERIFY(!row.value("name").toMap().value("value").isValid());
            QVERIFY(!row.value("color").toMap().value("value").isValid());
        }
        QCOMPARE(QJSEngine::objectOwnership(store.GetGroupLiveDataVault()), QJSEngine::CppOwnership);
    }

    // Qt Test pairs this function with its test by the "_data" suffix, and the column names must
    // match those in QFETCH. An empty warning means that none may appear.
    void theRepairOfTheGroups_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");
        // Ten groups, 0 to 9, are filled up to 17 silently; the other counts or gaps below lead to
        // a warning.
        QTest::newRow("0 to 9") << Numbers(0, 9) << Numbers(0, 16) << QString();
        QTest::newRow("0, 2 and 5") << QStringList{"0", "2", "5"} << Numbers(0, 16) << QStringLiteral(" 3 ");
        // A surplus group is kept, not cut off, so 18 stored groups stay 18.
        QTest::newRow("18 groups") << Numbers(0, 17) << Numbers(0, 17) << QStringLiteral(" 18 ");
        // The count of 17 is right here, but group 0 is missing. It is added, which makes 18
        // groups, and the warning still has to appear.
        QTest::newRow("1 to 17") << Numbers(1, 17) << Numbers(0, 17) << QStringLiteral(" 17 ");
    }

    void theRepairOfTheGroups()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        GroupStore store;
        MessageCatcher catcher;
        QVERIFY(store.Rehydrate(GroupEntry(stored)));
        QStringList ids = store.GetGroupInventory()->GetItemIds();
        // Sorted by number, because as text "10" would come before "2". The order in which the
        // repair adds groups is thus left open.
        std::sort(ids.begin(), ids.end(), [](const QString &l, const QString &r) { return l.toInt() < r.toInt(); });
        QCOMPARE(ids, expected);
        QCOMPARE(store.GetGroupInventoryModel()->count(), expected.size());
        if (warning.isEmpty())
            QCOMPARE(catcher.Warnings(), QStringList());
        else
            QCOMPARE(catcher.Count({"Invalid group count", warning, " of ", " 17 ", " detected."}), 1);
        // Stored names stay; added groups have none and their own number.
        for (const QString &szId : stored)
            QCOMPARE(store.GetGroupInventory()->GetItemValue(szId, "name"), QVariant("Group " + szId));
        for (const QString &szId : expected) {
            if (stored.contains(szId))
                continue;
            QVERIFY(!store.GetGroupInventory()->GetItemValue(szId, "name").isValid());
            QCOMPARE(store.GetGroupInventory()->GetItemValue(szId, "number"), QVariant(szId.toUInt()));
        }
    }

    void aForeignGroupEntryLeavesNoGroups()
    {
        GroupStore store;
        // The store is filled with 17 groups first, so the zero below shows that a refused load
        // clears them and does not put the default groups back.
        QVERIFY(store.Rehydrate(QVariantMap()));
        QVariantMap entry = GroupEntry({"0"});
        entry.insert("groupStore", FrequencyStore().Dehydrate().toMap().value("frequencyStore"));
        MessageCatcher catcher;
        QVERIFY(!store.Rehydrate(entry));
        QCOMPARE(store.GetGroupInventory()->Size(), 0);
        QCOMPARE(store.GetGroupInventoryModel()->count(), 0);
    }

    void namesAndColours()
    {
        GroupStore store;
        QVERIFY(store.Rehydrate(QVariantMap()));
        // The live object is checked out before the edits to show that an object already handed
        // out receives them. It is not used after the matching CheckIn() below.
        auto *pLive = qobject_cast<DeviceLiveData *>(store.GetGroupLiveDataVault()->CheckOut("3"));
        QVERIFY(pLive);
        // Created after Rehydrate(), so the expected count of 2 stands for the name and the colour
        // alone.
        QSignalSpy changes(&store, &Store::hydratableDataChanged);
        // The content of "nestedItems" has no effect: the name is set on group 3 itself.
        store.dispatch(AppActionTypes::GroupConfigSetRequest,
                       Message("{szId: '3', nestedItems: {ignored: '1'}, szItem: 'name', value: 'Horns'}"));
        store.dispatch(AppActionTypes::GroupConfigSetRequest,
                       Message("{szId: '3', nestedItems: {}, szItem: 'color', value: '#00ff00'}"));
        QCOMPARE(RowOf(store.GetGroupInventoryModel(), "3").value("name").toMap().value("value"), QVariant("Horns"));
        QCOMPARE(pLive->value("name").toMap().value("value"), QVariant("Horns"));
        QCOMPARE(pLive->value("color").toMap().value("value"), QVariant("#00ff00"));
        QCOMPARE(changes.count(), 2);
        store.GetGroupLiveDataVault()->CheckIn("3");

        // A missing key, another store's settings, an unknown group: nothing changes.
        store.dispatch(AppActionTypes::GroupConfigSetRequest, Message("{szId: '4', szItem: 'name'}"));
        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message("{szStoreId: 'frequencyStore', nestedItems: {}, szItem: 'storeVersion', value: 7}"));
        MessageCatcher catcher;
        // 17 is the first id past the default range of 0 to 16.
        store.GroupConfigSetRequest("17", "name", "none");
        QVERIFY(catcher.Contains({"Inventory ID not found", "17"}));
        // Still the two signals from before: none of the three refused requests may report a
        // change to the saved data.
        QCOMPARE(changes.count(), 2);

        // Saved and loaded with the session.
        const QVariantMap saved = store.Dehydrate().toMap();
        QCOMPARE(saved.keys(), (QStringList{"groupInventory", "groupStore"}));
        GroupStore loaded;
        QVERIFY(loaded.Rehydrate(QJsonDocument(QJsonObject::fromVariantMap(saved)).object().toVariantMap()));
        QCOMPARE(loaded.GetGroupInventory()->GetItemValue("3", "color"), QVariant("#00ff00"));
        // All 17 groups were saved, so loading neither loses one nor adds any.
        QCOMPARE(loaded.GetGroupInventory()->Size(), 17);
    }
};

// The generated main() runs the private slots through the meta-object. Since the Q_OBJECT class is
// defined in a .cpp file, the .moc file has to be included after it.
QTEST_MAIN(TestFrequencyGroupStores)
#include "tst_frequency_group_stores.moc"
