/*
 * Exercises the Orvo attribute tree through its public calls: building, converting to raw
 * dictionaries and back, merging updates, looking up children by id, batch writes, signals,
 * lifetime and threads. Most cases start from the small receiver tree of BuildTree, change it
 * through the root or through a node found in it, and compare the result with a fresh conversion
 * or with literal values. A nested element is reached by a path of list name and element id pairs,
 * so much of the code deals with what happens when ids repeat, change or disappear. The cases
 * share no state, so they can run alone or in another order.
 */
#include "core/Attributes.h"
#include "lib/valuecompare/ValueCompare.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <tuple>

using namespace Orvo;
using TestSupport::MessageCatcher;
using SubItem = MapAttributeItem::Item::SubItem;
using AttributeType = MapAttributeItem::Item::AttributeType;
using NestedItems_t = AttributeItem::NestedItems_t;

namespace {

// A receiver-like tree: top-level items, channels with antennas, a pending request and an extra sub-item.
Attributes::Ptr_t BuildTree()
{
    // The result has five top-level children, "battery", "channels", "id", "model" and "name", and
    // two channels with two antennas each. Several cases check these counts and values literally,
    // so a change here must be followed through them.
    auto pTree = Attributes::Ptr_t::create();
    pTree->SetId(QStringLiteral("rx-1"));
    pTree->AddProperty(QStringLiteral("model"), AttributeItem::String, QStringLiteral("R4"));
    pTree->AddStatus(QStringLiteral("battery"), AttributeItem::UnsignedInteger, 80u);
    pTree->AddConfig(QStringLiteral("name"), AttributeItem::String, QStringLiteral("Desk"));
    pTree->SetSubItemValue(QStringLiteral("name"), SubItem::sLengthMax, 8u);
    // A sub-item belongs to one attribute and sits beside its value in the same dictionary. This
    // one adds no child to the tree, so the top-level keys stay the same.
    pTree->AddSubItem(QStringLiteral("model"), QStringLiteral("major"), AttributeItem::UnsignedInteger, 2u);
    for (const QString &channel : {QStringLiteral("1"), QStringLiteral("2")}) {
        const NestedItems_t path{{QStringLiteral("channels"), channel}};
        // The list "channels" and its elements are not created beforehand: adding an attribute
        // along a path that does not exist yet makes the missing list and element, each element
        // with its id taken from the path.
        pTree->AddConfig(path, QStringLiteral("gain"), AttributeItem::SignedInteger, 10);
        pTree->AddStatus(path, QStringLiteral("rf"), AttributeItem::Real, -60.5);
        for (const QString &antenna : {QStringLiteral("A"), QStringLiteral("B")}) {
            // The second step is relative to the first: list "antennas" inside the channel, then
            // the antenna's id. All four antennas therefore exist under ids that are unique only
            // within their own channel.
            const NestedItems_t antennaPath{path.first(), {QStringLiteral("antennas"), antenna}};
            pTree->AddStatus(antennaPath, QStringLiteral("level"), AttributeItem::SignedInteger, 0);
        }
    }
    // Only the requested value becomes 20; the value itself stays 10. Channel 2 so carries a
    // pending request with its timer object, which the conversion, lifetime and thread cases rely
    // on.
    pTree->SetRequestedValue({{QStringLiteral("channels"), QStringLiteral("2")}}, QStringLiteral("gain"), 20);
    return pTree;
}

} // namespace

// Qt Test runs each private slot as a test case and calls a slot with the suffix _data first to
// fill the rows for the slot of the same name. There are no members and no init slot, so a case
// has to build the tree it changes.
class TestAttributeLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the raw form first and then the way back from it. Both a plain nested map and a whole
    // Attributes tree are built from the same dictionary and must convert to an equal one.
    void convertAndRebuild()
    {
        const QVariantMap raw = BuildTree()->GetMap();
        // The keys come out sorted because QVariantMap is ordered by key, so the expected list is
        // alphabetical and not in the order in which BuildTree added the items.
        QCOMPARE(raw.keys(), (QStringList{"battery", "channels", "id", "model", "name"}));
        const QVariantList channels = raw.value("channels").toList();
        QCOMPARE(channels.size(), 2);
        const QVariantMap second = channels.at(1).toMap();
        // In raw form an attribute is a dictionary of its sub-items and a list is a QVariantList
        // of element dictionaries. Hence the two steps here: the attribute by name first, then the
        // sub-item.
        QCOMPARE(second.value("gain").toMap().value(SubItem::sRequestedValue), QVariant(20));
        // An element's id is stored as an ordinary "id" attribute inside the element, so it
        // travels with the conversion and needs no separate key in the list.
        QCOMPARE(second.value("id").toMap().value(SubItem::sValue), QVariant(QStringLiteral("2")));
        QCOMPARE(second.value("antennas").toList().size(), 2);

        NestedMapAttributeItem node(raw);
        QVERIFY(Utils::IsSameValue(node.Convert(), raw));
        QCOMPARE(node.GetId(), QStringLiteral("rx-1"));

        Attributes tree(raw);
        QVERIFY(Utils::IsSameValue(tree.GetMap(), raw));
        // The pending request survives the round trip: the rebuilt tree reports 20 as requested
        // for channel 2, found along the same path as in the first tree.
        QCOMPARE(tree.GetRequestedValue({{"channels", "2"}}, "gain"), QVariant(20));
    }

    // A list converted again into the list of an earlier conversion: equal to a fresh conversion after
    // every kind of change, and never a change of a list that another holder still has.
    void convertIntoAnEarlierConversion_data()
    {
        // The tag picks the branch in the test body. The "nothing" row matches none of them, so it
        // covers a second conversion after no further change.
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "";
        QTest::newRow("a value") << "value";
        QTest::newRow("a nested value") << "nested";
        QTest::newRow("an element added") << "added";
        QTest::newRow("an element removed") << "removed";
        QTest::newRow("an attribute added to an element") << "attribute";
        QTest::newRow("the id of an element") << "id";
    }
    void convertIntoAnEarlierConversion()
    {
        QFETCH(QString, change);
        const Attributes::Ptr_t pTree = BuildTree();
        // The pointer is not owning. The tree holds the list for the whole case, and pTree is
        // const only as a pointer, so the list can still be changed through it.
        MapListAttributeItem *pList = pTree->FindMapList(QStringLiteral("channels"));
        QVERIFY(pList);
        // Taken before the rounds and compared after both, so it shows whether the set of elements
        // changed at all during the case.
        const quint64 nVersion = pList->GetStructureVersion();
        const NestedItems_t second{{QStringLiteral("channels"), QStringLiteral("2")}};
        // The first round converts into a list whose values are still filled in, the second into
        // one whose values were released. The rf value written is -40 in the first round and -41
        // in the second, so the second write does not just repeat the first. The row's own change
        // may already be in place by then: channel 1, for example, is gone after the first round
        // and cannot be removed again.
        for (const bool fReleased : {false, true}) {
            QVariantList converted = pList->ConvertList();
            // The copy shares its data with converted, because Qt containers are implicitly
            // shared. A conversion that wrote into the shared data without detaching would show up
            // in held.
            QVariantList held = converted;
            // A conversion of its own, made before the rf write, gives the content that held must
            // still have afterwards. Comparing held with converted would not do, as both could
            // have changed together.
            const QVariantList heldBefore = pList->ConvertList();
            // Held by another: converting again leaves the holder's list as it was.
            pTree->SetValue(second, QStringLiteral("rf"), -40.0 - (fReleased ? 1 : 0));
            pList->ConvertInto(converted);
            QCOMPARE(converted, pList->ConvertList());
            QCOMPARE(held, heldBefore);
            // Gives up the second reference, so that converted can be the only holder of its list
            // when it is converted into again. Without this the in-place path would not be
            // reached.
            held.clear();

            if (change == "value")
                pTree->SetValue(second, QStringLiteral("gain"), 12);
            else if (change == "nested")
                pTree->SetValue({second.first(), {QStringLiteral("antennas"), QStringLiteral("B")}},
                                QStringLiteral("level"), 7);
            else if (change == "added")
                pTree->AddStatus({{QStringLiteral("channels"), QStringLiteral("3")}}, QStringLiteral("rf"),
                                 AttributeItem::Real, -70.0);
            else if (change == "removed")
                pList->RemoveNestedMap(QStringLiteral("1"));
            else if (change == "attribute")
                pTree->AddStatus(second, QStringLiteral("squelch"), AttributeItem::Boolean, true);
            else if (change == "id")
                pTree->SetValue(second, MapAttributeItem::Item::sId, QStringLiteral("9"));
            // Let go of by its holders: converted in place, or made anew where its shape differs.
            if (fReleased)
                MapListAttributeItem::ReleaseConvertedValues(converted);
            // The target still has the shape from before the change. With "added" it has an
            // element too few, with "removed" one too many, and with "attribute" an element lacks
            // a key, so the values alone cannot simply be filled in.
            pList->ConvertInto(converted);
            QCOMPARE(converted, pList->ConvertList());
            QVERIFY(Utils::IsSameValue(QVariant(converted), pList->Convert()));
        }
        // The structure version follows the adding and removing of elements only. A new attribute
        // inside an element and a changed element id both leave it as it was, so it cannot be used
        // to tell whether looked-up ids are still right.
        QCOMPARE(pList->GetStructureVersion() != nVersion, change == "added" || change == "removed");
    }

    // A conversion's stamp stays current while nothing that the conversion is made of changed, and
    // stops being current at every change of the list's content, whoever makes it; a list whose
    // elements hold lists is never current.
    void conversionStampFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        // The second column is the expected answer of IsConversionCurrent for the stamp taken
        // before the change, not for the new stamp taken at the end.
        QTest::addColumn<bool>("current");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("the same value again") << "same" << true;
        QTest::newRow("a value") << "value" << false;
        QTest::newRow("a requested value") << "requested" << false;
        QTest::newRow("a limit") << "limit" << false;
        QTest::newRow("an element added") << "added" << false;
        QTest::newRow("an element removed") << "removed" << false;
        QTest::newRow("an element removed and one of its id added") << "replaced" << false;
        QTest::newRow("an attribute added to an element") << "attribute" << false;
        QTest::newRow("the id of an element") << "id" << false;
        QTest::newRow("an element emptied") << "emptied" << false;
        // Here the write repeats the stored level 0, so nothing changes. The stamp is still not
        // current, because the elements hold a list of their own.
        QTest::newRow("elements holding lists") << "nested" << false;
    }
    void conversionStampFollowsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, current);
        // BuildTree is not used, since its channels hold antenna lists and a list of such elements
        // never has a current stamp. These entries get a nested list only in the "nested" row.
        auto pTree = Attributes::Ptr_t::create();
        const QString sList = QStringLiteral("entries");
        for (const QString &entry : {QStringLiteral("1"), QStringLiteral("2")}) {
            const NestedItems_t path{{sList, entry}};
            pTree->AddConfig(path, QStringLiteral("gain"), AttributeItem::SignedInteger, 10);
            pTree->AddStatus(path, QStringLiteral("rf"), AttributeItem::Real, -60.5);
            if (change == "nested")
                pTree->AddStatus({path.first(), {QStringLiteral("antennas"), QStringLiteral("A")}},
                                 QStringLiteral("level"), AttributeItem::SignedInteger, 0);
        }
        MapListAttributeItem *pList = pTree->FindMapList(sList);
        QVERIFY(pList);
        const NestedItems_t second{{sList, QStringLiteral("2")}};
        // The conversion and the stamp are taken one after the other with no write between them,
        // so the stamp speaks for exactly this list.
        const QVariantList converted = pList->ConvertList();
        MapListAttributeItem::ConversionStamp_t stamp;
        pList->StampConversion(stamp);

        if (change == "same")
            pTree->SetValue(second, QStringLiteral("gain"), 10);
        else if (change == "value")
            pTree->SetValue(second, QStringLiteral("gain"), 12);
        else if (change == "requested")
            pTree->SetRequestedValue(second, QStringLiteral("gain"), 14);
        else if (change == "limit")
            pTree->SetSubItemValue(second, QStringLiteral("gain"), SubItem::sValueMax, 20);
        else if (change == "added")
            pTree->AddStatus({{sList, QStringLiteral("3")}}, QStringLiteral("rf"), AttributeItem::Real, -70.0);
        else if (change == "removed")
            pList->RemoveNestedMap(QStringLiteral("1"));
        else if (change == "replaced") {
            // The new element gets the same id, attributes and values as the one removed. The
            // converted content can thus be equal to the earlier one while the stamp must still be
            // out of date, which is why the check further down makes an exception for this row.
            pList->RemoveNestedMap(QStringLiteral("2"));
            pTree->AddConfig(second, QStringLiteral("gain"), AttributeItem::SignedInteger, 10);
            pTree->AddStatus(second, QStringLiteral("rf"), AttributeItem::Real, -60.5);
        } else if (change == "attribute")
            pTree->AddStatus(second, QStringLiteral("squelch"), AttributeItem::Boolean, true);
        else if (change == "id")
            pTree->SetValue(second, MapAttributeItem::Item::sId, QStringLiteral("9"));
        else if (change == "emptied")
            pList->GetNestedMap(QStringLiteral("2"))->RemoveAllItems();
        else if (change == "nested")
            pTree->SetValue({second.first(), {QStringLiteral("antennas"), QStringLiteral("A")}},
                            QStringLiteral("level"), 0);

        // This must come before the stamp is renewed below, since StampConversion overwrites the
        // old stamp in place.
        QCOMPARE(pList->IsConversionCurrent(stamp), current);
        // Current only where the conversion made then is still the list's.
        if (current)
            QVERIFY(Utils::IsSameValue(QVariant(converted), pList->Convert()));
        else if (change != "same" && change != "nested")
            QVERIFY(!Utils::IsSameValue(QVariant(converted), pList->Convert()) || change == "replaced");
        // A new stamp is current again.
        pList->StampConversion(stamp);
        // Renewing the stamp makes it current after any of the changes, so a change does not spoil
        // the list for later stamps. Only elements that hold lists keep it from being current.
        QCOMPARE(pList->IsConversionCurrent(stamp), change != "nested");
    }

    // Values let go of only in a list that nothing else holds.
    void releaseConvertedValues()
    {
        const Attributes::Ptr_t pTree = BuildTree();
        const MapListAttributeItem *pList = pTree->FindMapList(QStringLiteral("channels"));
        QVariantList converted = pList->ConvertList();
        // The copy makes a second holder of the same data, so the release that follows must leave
        // all values in place, in converted as well as in held.
        const QVariantList held = converted;
        MapListAttributeItem::ReleaseConvertedValues(converted);
        QCOMPARE(converted, pList->ConvertList());
        // A conversion with one holder. Releasing it keeps the frame, two elements with their full
        // sets of keys, and leaves an invalid QVariant under each key, ready to be filled by the
        // next ConvertInto.
        QVariantList alone = pList->ConvertList();
        MapListAttributeItem::ReleaseConvertedValues(alone);
        QCOMPARE(alone.size(), 2);
        // Copied out only after the release. Taking the element before it would add a holder to
        // the element's dictionary and could change what the release is allowed to touch.
        const QVariantMap element = alone.first().toMap();
        QCOMPARE(element.keys(), pList->ConvertList().first().toMap().keys());
        for (const QVariant &value : element)
            QVERIFY(!value.isValid());
    }

    // The id of a nested map follows its "id" attribute through every change of it.
    void idFollowsItsAttribute()
    {
        NestedMapAttributeItem node(QStringLiteral("a"));
        QCOMPARE(node.GetId(), QStringLiteral("a"));
        // Constructing a nested map from an id creates the "id" attribute with it. GetIdItem
        // returns that attribute, or null once it has been removed.
        QVERIFY(node.GetIdItem());
        QCOMPARE(node.SetId(QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(node.GetId(), QStringLiteral("b"));
        // Writes the attribute directly and bypasses SetId. GetId still follows and returns the
        // number as text, "42".
        node.FindMapItem(MapAttributeItem::Item::sId)->SetValue(42);
        QCOMPARE(node.GetId(), QStringLiteral("42"));
        // RemoveAllItems spares the id attribute. Only RemoveItem with the id's own name takes it
        // away, as the next step does.
        node.RemoveAllItems();
        QCOMPARE(node.GetId(), QStringLiteral("42"));
        QVERIFY(node.RemoveItem(MapAttributeItem::Item::sId));
        QVERIFY(!node.GetIdItem());
        QCOMPARE(node.GetId(), QString());
        // SetId changes an existing id attribute but does not create one. Without the attribute it
        // stores nothing and returns an empty string, so a caller can see the failure from the
        // result.
        QCOMPARE(node.SetId(QStringLiteral("c")), QString());
        // A list may be stored under the name "id", but it does not count as the id. It also
        // occupies the name, so it has to be removed before an id attribute can be added again.
        node.AddMapList(MapAttributeItem::Item::sId);
        QCOMPARE(node.GetId(), QString());
        QVERIFY(node.RemoveItem(MapAttributeItem::Item::sId));
        QVERIFY(node.AddMapItem(MapAttributeItem::Item::sId, MapAttributeItem::Item::AttributeType::sProperty,
                                AttributeItem::String, QStringLiteral("d")));
        QCOMPARE(node.GetId(), QStringLiteral("d"));
        // The dictionary holds nothing but the converted id attribute, which is enough for the
        // constructor to take the id from it.
        NestedMapAttributeItem rebuilt(
            QVariantMap{{MapAttributeItem::Item::sId, node.Convert().toMap().value(MapAttributeItem::Item::sId)}});
        QCOMPARE(rebuilt.GetId(), QStringLiteral("d"));
    }

    // An entry that is neither a dictionary nor a list cannot be an attribute or a list of
    // elements. Update reports it with its name and meta type id and leaves the tree unchanged.
    void updateSkipsForeignKinds()
    {
        auto pTree = BuildTree();
        const QVariantMap before = pTree->GetMap();
        MessageCatcher catcher;
        pTree->Update(QVariantMap{{"bogus", 42}}, false);
        QVERIFY(catcher.Has(QStringLiteral("The raw attribute dictionary contains an invalid QVariant type. - bogus - ")
                            + QString::number(QMetaType::Int)));
        QVERIFY(Utils::IsSameValue(pTree->GetMap(), before));
    }

    // Update merges and does not replace: elements missing from the given list stay, elements with
    // a known id are changed, and an unknown id adds an element.
    void updateMergesLists()
    {
        auto pTree = BuildTree();
        QVariantMap changed = pTree->GetMap();
        QVariantList channels = changed.value("channels").toList();
        // Drop channel 1, change channel 2 and add channel 3.
        QVariantMap second = channels.at(1).toMap();
        QVariantMap rf = second.value("rf").toMap();
        rf.insert(SubItem::sValue, -40.0);
        second.insert("rf", rf);
        // Copied after rf was changed, so channel 3 starts with -40 and also brings along the
        // antennas. Only the id differs, which is set through the nested dictionary because a
        // QVariantMap returns its values as copies.
        QVariantMap third = second;
        QVariantMap id = third.value("id").toMap();
        id.insert(SubItem::sValue, QStringLiteral("3"));
        third.insert("id", id);
        changed.insert("channels", QVariantList{second, third});

        pTree->Update(changed, false);
        // Channel 1 is absent from the update but still listed, with its old rf of -60.5 checked
        // below. The new channel goes to the end.
        QCOMPARE(pTree->GetIdsList("channels"), (QStringList{"1", "2", "3"}));
        QCOMPARE(pTree->GetValue({{"channels", "2"}}, "rf"), QVariant(-40.0));
        QCOMPARE(pTree->GetValue({{"channels", "1"}}, "rf"), QVariant(-60.5));
        QCOMPARE(pTree->GetValue({{"channels", "3"}}, "rf"), QVariant(-40.0));
        QCOMPARE(pTree->GetIdsList({{"channels", "3"}}, "antennas"), (QStringList{"A", "B"}));
    }

    // Each stored element merges into the first element of its id, also one that an element stored
    // before it added or renamed; an id that no element has yet adds one.
    void updateMergesIntoTheFirstElementOfAnId()
    {
        Attributes tree;
        // Builds the raw form of one list element with an id and a gain. The attribute type in the
        // id's dictionary is what makes the id name an element when the update is merged.
        const auto element = [](const QVariant &id, int nGain) {
            QVariantMap idSubItems{{SubItem::sValue, id}};
            if (id.isValid())
                idSubItems.insert(SubItem::sAttributeType, AttributeType::sProperty);
            return QVariant(QVariantMap{{"id", idSubItems}, {"gain", QVariantMap{{SubItem::sValue, nGain}}}});
        };
        for (const QString &sId : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("")})
            tree.AddConfig({{"list", sId}}, "gain", AttributeItem::SignedInteger, 0);
        // A second element "a", which lookups never reach.
        tree.GetMapList("list")->AddNestedMap(NestedMapAttributeItem::Ptr_t::create(QStringLiteral("a")));

        QVariantMap renamed = element("zz", 5).toMap();
        // Without an attribute type the id names no element: it merges into the element of the
        // empty id, and renames it.
        renamed.insert("id", QVariantMap{{SubItem::sValue, "zz"}});
        // The order of the elements matters. The first "c" adds an element with gain 2 and the
        // second merges into it, giving 3. The renamed one turns the third element into "zz" with
        // gain 5, and the next "zz" then finds it and sets 6. Looking up all ids before merging
        // would add a second "c" and a second "zz".
        tree.Update(QVariantMap{{"list", QVariantList{element("a", 1), element("c", 2), element("c", 3), renamed,
                                                      element("zz", 6), element("b", 4)}}},
                    false);
        // Positions are kept: "zz" stands where the third element was, the second "a" is still
        // fourth, and "c" was added at the end.
        QCOMPARE(tree.GetIdsList("list"), (QStringList{"a", "b", "zz", "a", "c"}));
        QCOMPARE(tree.GetValue({{"list", "a"}}, "gain"), QVariant(1));
        QCOMPARE(tree.GetValue({{"list", "b"}}, "gain"), QVariant(4));
        QCOMPARE(tree.GetValue({{"list", "c"}}, "gain"), QVariant(3));
        QCOMPARE(tree.GetValue({{"list", "zz"}}, "gain"), QVariant(6));
    }

    // The sub-items of an attribute are merged one after the other in key order, each against the
    // state left by those before it. The value 50 is cut to the held maximum of 10, and raising
    // the maximum to 100 afterwards does not bring the 50 back.
    void mergeConvertsAgainstHeldLimits()
    {
        Attributes tree;
        tree.AddConfig("gain", AttributeItem::SignedInteger, 0);
        tree.SetSubItemValue("gain", SubItem::sValueMax, 10);
        // "value" sorts before "valueMax", so the held maximum applies to it and the new one is stored.
        tree.Update(QVariantMap{{"gain", QVariantMap{{SubItem::sValue, 50}, {SubItem::sValueMax, 100}}}}, false);
        QCOMPARE(tree.GetValue("gain").toInt(), 10);
        QCOMPARE(tree.GetSubItemValue("gain", SubItem::sValueMax), QVariant(100));
        // Unknown sub-items are adopted.
        tree.Update(QVariantMap{{"gain", QVariantMap{{"unit", QStringLiteral("dB")}}}}, false);
        QCOMPARE(tree.GetSubItemValue("gain", "unit"), QVariant(QStringLiteral("dB")));
    }

    // A name belongs to one kind of child, an attribute or a list. Adding the other kind under it
    // fails with a message and leaves the held child as it was, whether the attempt comes from a
    // direct call or from an update.
    void kindMismatchIsRefused()
    {
        auto pTree = BuildTree();
        MessageCatcher catcher;
        QVERIFY(!pTree->AddMapItem("channels", AttributeType::sStatus, AttributeItem::Variant));
        QVERIFY(
            catcher.Has(QStringLiteral("A map attribute item with the given identifier already exists - channels")));
        // Asking for a child as the wrong kind is a normal query: it returns null and logs
        // nothing. The count is taken here so that any message from the three look-ups would be
        // noticed.
        const int nMessages = catcher.Count();
        QVERIFY(pTree->GetMapItem("channels").isNull());
        QVERIFY(!pTree->GetMapList("channels").isNull());
        QVERIFY(pTree->GetMapList("model").isNull());
        QCOMPARE(catcher.Count(), nMessages);
        pTree->Update(QVariantMap{{"model", QVariantList{}}}, false);
        QVERIFY(
            catcher.Has(QStringLiteral("A map list attribute item with the given identifier already exists - model")));
        QCOMPARE(pTree->GetValue("model"), QVariant(QStringLiteral("R4")));
    }

    // Ids in a list need not be unique. Adding by id succeeds without a second element if the id
    // exists, while adding a finished element or its dictionary always appends, so "a" appears
    // three times.
    void nestedMapDuplicates()
    {
        MapListAttributeItem list(QStringLiteral("scenes"));
        QVERIFY(list.AddNestedMap(QStringLiteral("a")));
        QVERIFY(list.AddNestedMap(QStringLiteral("a")));
        QCOMPARE(list.GetIdsList(), QStringList{"a"});

        auto pSecond = NestedMapAttributeItem::Ptr_t::create(QStringLiteral("a"));
        pSecond->AddMapItem("marker", AttributeType::sStatus, AttributeItem::Variant, 2);
        QVERIFY(list.AddNestedMap(pSecond));
        QVERIFY(list.AddNestedMap(NestedMapAttributeItem(QStringLiteral("a")).ConvertMap()));
        QCOMPARE(list.GetIdsList(), (QStringList{"a", "a", "a"}));
        // A lookup returns the first "a", the one made by id, which has no marker. The marker
        // distinguishes the second element from the other two.
        QVERIFY(!list.GetNestedMap("a")->Contains("marker"));

        // QListIterator works on its own copy of the list. Removing an element while it exists is
        // therefore allowed, and it still visits the three elements from before the removal.
        QListIterator<NestedMapAttributeItem::Ptr_t> it = list.GetMapListIterator();
        QVERIFY(list.RemoveNestedMap("a"));
        int nCount = 0;
        while (it.hasNext()) {
            it.next();
            ++nCount;
        }
        QCOMPARE(nCount, 3);
        QCOMPARE(list.GetIdsList().size(), 2);
        // RemoveNestedMap takes away one element, the first of the id. The next one with that id
        // moves up, which the marker shows here.
        QVERIFY(list.GetNestedMap("a")->Contains("marker"));
        QVERIFY(!list.RemoveNestedMap("zz"));
    }

    // Elements are found by the id they have now, whatever changed it, and the first one of an id wins.
    void elementLookupFollowsIds()
    {
        auto pTree = BuildTree();
        const QString sChannels = QStringLiteral("channels");
        // Not an owning pointer: it is valid while the tree holds this list. The steps from
        // UpdateMapList on, where the list is replaced and removed, go through pTree only.
        MapListAttributeItem *pList = pTree->GetMapList(sChannels).data();
        QVERIFY(pList);
        NestedMapAttributeItem *pFirst = pList->FindNestedMap(QStringLiteral("1"));
        QVERIFY(pFirst);
        QCOMPARE(pTree->GetValue({{sChannels, "1"}}, "gain"), QVariant(10));

        // Renamed: found only under the new id.
        pFirst->SetId(QStringLiteral("9"));
        QVERIFY(!pList->FindNestedMap(QStringLiteral("1")));
        QCOMPARE(pList->FindNestedMap(QStringLiteral("9")), pFirst);
        QVERIFY(!pTree->Contains({{sChannels, "1"}}));
        QCOMPARE(pTree->SetValue({{sChannels, "9"}}, "gain", 11), QVariant(11));

        // An id that is no text, and an id of another length with the same start.
        pFirst->FindMapItem(MapAttributeItem::Item::sId)->SetValue(42);
        QCOMPARE(pList->FindNestedMap(QStringLiteral("42")), pFirst);
        QVERIFY(!pList->FindNestedMap(QStringLiteral("4")));
        QVERIFY(!pList->FindNestedMap(QStringLiteral("420")));

        // Renamed to the id of a later element: the earlier one is first of that id now.
        NestedMapAttributeItem *pSecond = pList->FindNestedMap(QStringLiteral("2"));
        QVERIFY(pSecond);
        // Both elements now have the id "2". The list order decides and not the order of renaming,
        // so the lookup changes from pSecond to pFirst.
        pFirst->SetId(QStringLiteral("2"));
        QCOMPARE(pList->FindNestedMap(QStringLiteral("2")), pFirst);
        QCOMPARE(pList->GetNestedMap(QStringLiteral("2")).data(), pFirst);
        QCOMPARE(pTree->GetValue({{sChannels, "2"}}, "gain"), QVariant(11));
        // Removes pFirst, as the first of its id. The pointer may dangle from here on and is not
        // used again, and pSecond becomes reachable under "2" once more.
        QVERIFY(pList->RemoveNestedMap(QStringLiteral("2")));
        QCOMPARE(pList->FindNestedMap(QStringLiteral("2")), pSecond);

        // An element without an id is found under the empty id only.
        QVERIFY(pSecond->RemoveItem(MapAttributeItem::Item::sId));
        QCOMPARE(pList->FindNestedMap(QString()), pSecond);
        QVERIFY(!pList->FindNestedMap(QStringLiteral("2")));

        // Added and replaced lists are found as they are now.
        QVERIFY(pList->AddNestedMap(QStringLiteral("3")));
        QVERIFY(pTree->Contains({{sChannels, "3"}}));
        pTree->UpdateMapList(sChannels, {NestedMapAttributeItem(QStringLiteral("7")).ConvertMap()});
        QVERIFY(pTree->Contains({{sChannels, "7"}}));
        QVERIFY(pTree->RemoveItem(sChannels));
        QVERIFY(!pTree->Contains({{sChannels, "7"}}));
        // The list is made anew under the name just freed, directly with its elements. Nothing of
        // the removed list may be found through it, which the check for "3" covers.
        QVERIFY(pTree->AddMapList(sChannels, {NestedMapAttributeItem(QStringLiteral("5")).ConvertMap()}));
        QVERIFY(pTree->Contains({{sChannels, "5"}}));
        QVERIFY(!pTree->Contains({{sChannels, "3"}}));
    }

    // A batch whose views share one path finds the element along it anew after a view renamed it, as
    // views with paths of their own would: the views after the rename find no element of the old id.
    void batchFollowsARenameAlongASharedPath_data()
    {
        // The same three writes are sent either as item views through SetValues or as sub-item
        // views through SetSubItemValues, and both must give the same result.
        QTest::addColumn<bool>("fSubItems");
        QTest::newRow("values") << false;
        QTest::newRow("sub-item values") << true;
    }
    void batchFollowsARenameAlongASharedPath()
    {
        QFETCH(bool, fSubItems);
        auto pTree = BuildTree();
        const QString sGain = QStringLiteral("gain");
        const QString &sId = MapAttributeItem::Item::sId;
        const NestedItems_t first{{QStringLiteral("channels"), QStringLiteral("1")}};
        const NestedItems_t second{{QStringLiteral("channels"), QStringLiteral("2")}};
        // The writes all use the path to channel 1. The first sets its gain to 11, the second
        // renames it to "2", and the third then finds no channel 1 and must be dropped instead of
        // landing in the element found before.
        const QList<QPair<QString, QVariant>> writes{{sGain, 11}, {sId, QStringLiteral("2")}, {sGain, 12}};
        AttributeItem::ItemViewList_t changed;
        if (fSubItems) {
            AttributeItem::SubItemViewList_t views;
            for (const auto &write : writes)
                views.append(AttributeItem::SubItemView_t(first, write.first, SubItem::sValue, write.second));
            changed = pTree->SetSubItemValues(views);
        } else {
            AttributeItem::ItemViewList_t views;
            for (const auto &write : writes)
                views.append(AttributeItem::ItemView_t(first, write.first, write.second));
            changed = pTree->SetValues(views);
        }
        // Only writes that reached an attribute are reported: the first gain and the id. The gain
        // of 12 is missing from the result.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).item, sId);
        // After the rename both channels have the id "2", so a lookup by id would reach only the
        // first. The elements are read by position for that reason.
        const QList<MapListAttributeItem::NestedMapPtr_t> &elements =
            pTree->GetMapList(QStringLiteral("channels"))->Elements();
        QCOMPARE(elements.at(0)->GetId(), QStringLiteral("2"));
        QCOMPARE(elements.at(0)->FindMapItem(sGain)->GetValue(), QVariant(11));
        // Still the 10 of BuildTree: the view after the rename went neither to the renamed element
        // nor to the other channel of that id.
        QCOMPARE(elements.at(1)->FindMapItem(sGain)->GetValue(), QVariant(10));
        // The renamed element is now the first of its new id.
        QCOMPARE(pTree->SetValues({AttributeItem::ItemView_t(second, sGain, 13)}).size(), 1);
        QCOMPARE(elements.at(0)->FindMapItem(sGain)->GetValue(), QVariant(13));
    }

    // Each view of a batch reaches the element its own path names, whatever path came before it: the
    // same list object, a copy, the same steps made anew, a longer or shorter path or another element.
    void batchViewsReachTheirOwnElements()
    {
        auto pTree = BuildTree();
        const QString sChannels = QStringLiteral("channels");
        const QString sAntennas = QStringLiteral("antennas");
        const QString sLevel = QStringLiteral("level");
        const QString sGain = QStringLiteral("gain");
        // Builds the path anew on each call, so two calls with the same arguments give equal paths
        // in separate list objects. A batch must compare the steps and cannot rely on the list
        // object being the same.
        const auto channel = [&](const char *pChannel) {
            return NestedItems_t{{QString(sChannels), QString::fromLatin1(pChannel)}};
        };
        const auto antenna = [&](const char *pChannel, const char *pAntenna) {
            return NestedItems_t{{QString(sChannels), QString::fromLatin1(pChannel)},
                                 {QString(sAntennas), QString::fromLatin1(pAntenna)}};
        };
        const NestedItems_t shared = antenna("2", "B");
        // The neighbours differ on purpose in one respect at a time: a shared path, an equal one,
        // another antenna, a shorter path, another channel. Reusing the element of the view before
        // in the wrong case would put a number where the checks below do not expect it.
        const AttributeItem::ItemViewList_t views{{shared, sLevel, 1},
                                                  {shared, sLevel, 2},
                                                  {antenna("2", "B"), sLevel, 3},
                                                  {antenna("2", "A"), sLevel, 4},
                                                  {channel("2"), sGain, 5},
                                                  {antenna("1", "A"), sLevel, 6},
                                                  {channel("1"), sGain, 7},
                                                  {channel("3"), sGain, 8},
                                                  {antenna("1", "C"), sLevel, 9},
                                                  {antenna("1", "B"), sLevel, 10},
                                                  {NestedItems_t(), QStringLiteral("battery"), 11u},
                                                  {antenna("1", "B"), sGain, 12}};
        const AttributeItem::ItemViewList_t changed = pTree->SetValues(views);
        // Of the twelve views three are dropped: channel 3 and antenna C do not exist, and an
        // antenna has no gain. The three writes to level of antenna B in channel 2 each count, and
        // the last one wins with 3.
        QCOMPARE(changed.size(), 9);
        QCOMPARE(pTree->GetValue(antenna("2", "B"), sLevel), QVariant(3));
        QCOMPARE(pTree->GetValue(antenna("2", "A"), sLevel), QVariant(4));
        QCOMPARE(pTree->GetValue(channel("2"), sGain), QVariant(5));
        QCOMPARE(pTree->GetValue(antenna("1", "A"), sLevel), QVariant(6));
        QCOMPARE(pTree->GetValue(channel("1"), sGain), QVariant(7));
        QCOMPARE(pTree->GetValue(antenna("1", "B"), sLevel), QVariant(10));
        QCOMPARE(pTree->GetValue(QStringLiteral("battery")), QVariant(11u));
        // Writing a value never creates elements, unlike adding an attribute along a path. The
        // missed views must leave no empty channel or antenna behind.
        QVERIFY(!pTree->Contains(channel("3")));
        QVERIFY(!pTree->Contains(antenna("1", "C")));
    }

    // A nested map's count of item writes moves with every write that stores a sub-item of an
    // attribute it holds (the writes that move the attribute's revision), in every holder of the
    // attribute, and with nothing else: not with a write that stores nothing, nor with one in a
    // nested map below.
    void itemWritesFollowTheWritesOfHeldAttributes()
    {
        Attributes tree;
        QVERIFY(tree.AddMapItem(QStringLiteral("level"), AttributeType::sConfig, AttributeItem::SignedInteger, 1));
        const NestedItems_t path{{QStringLiteral("list"), QStringLiteral("e1")}};
        tree.AddStatus(path, QStringLiteral("rssi"), AttributeItem::SignedInteger);
        // The raw pointer outlives the shared one returned here because the tree still holds the
        // element.
        NestedMapAttributeItem *pElement = tree.GetNestedMapAttributeItem(path, false).data();
        QVERIFY(pElement);
        MapAttributeItem *pLevel = tree.FindMapItem(QStringLiteral("level"));
        NestedMapAttributeItem other(QStringLiteral("other"));
        // The same attribute object is put into a second map, not a copy, so one write through
        // pLevel has to be counted by both holders.
        QVERIFY(other.AddMapAttributeItem(QStringLiteral("level"), tree.GetMapItem(QStringLiteral("level"))));

        // Takes all four numbers at once, in the order tree, other, element and revision of
        // "level". The std::get indexes below refer to this order.
        const auto counts = [&]() {
            return std::make_tuple(tree.GetItemWrites(), other.GetItemWrites(), pElement->GetItemWrites(),
                                   pLevel->GetRevision());
        };
        auto before = counts();
        pLevel->SetValue(2);
        auto after = counts();
        QCOMPARE(std::get<0>(after), std::get<0>(before) + 1);
        QCOMPARE(std::get<1>(after), std::get<1>(before) + 1);
        // The element is a map below the tree and does not hold "level", so its count stands
        // still. Counts are not passed down.
        QCOMPARE(std::get<2>(after), std::get<2>(before));
        QCOMPARE(std::get<3>(after), std::get<3>(before) + 1);

        before = after;
        pLevel->SetValue(2);
        // Writing the stored value again stores nothing, so none of the counts moves, nor does the
        // revision.
        QCOMPARE(counts(), before);

        pLevel->SetSubItemValue(SubItem::sValueMax, 10);
        after = counts();
        QCOMPARE(std::get<0>(after), std::get<0>(before) + 1);
        QCOMPARE(std::get<1>(after), std::get<1>(before) + 1);

        before = after;
        // The reverse direction: the write lands in the element and is counted there alone. The
        // root does not add it to its own count, so the root's number cannot tell whether
        // something below changed.
        tree.SetValue(path, QStringLiteral("rssi"), -60);
        after = counts();
        QCOMPARE(std::get<0>(after), std::get<0>(before));
        QCOMPARE(std::get<1>(after), std::get<1>(before));
        QCOMPARE(std::get<2>(after), std::get<2>(before) + 1);

        // Let go of by one holder, the attribute still counts in the other.
        before = after;
        QVERIFY(other.RemoveItem(QStringLiteral("level")));
        pLevel->SetValue(3);
        after = counts();
        QCOMPARE(std::get<0>(after), std::get<0>(before) + 1);
        QCOMPARE(std::get<1>(after), std::get<1>(before));
    }

    // Every look-up of a child by id agrees with the children as they are, below and above the size
    // from which a map also keeps its children by id, through adds, removals and a clear.
    void childLookupsFollowChanges_data()
    {
        QTest::addColumn<int>("nChildren");
        QTest::newRow("few") << 3;
        QTest::newRow("many") << 40;
        // Added out of order ("item10" before "item2"), past several sizes of the table of ids.
        QTest::newRow("hundreds") << 300;
    }
    void childLookupsFollowChanges()
    {
        QFETCH(int, nChildren);
        NestedMapAttributeItem node(QStringLiteral("n"));
        const auto itemId = [](int i) { return QStringLiteral("item%1").arg(i); };
        for (int i = 0; i < nChildren; ++i)
            QVERIFY(node.AddMapItem(itemId(i), AttributeType::sStatus, AttributeItem::SignedInteger, i));
        const QString sList = QStringLiteral("list");
        QVERIFY(node.AddMapList(sList));

        // Asks the different look-ups for the same id and expects them to agree. A failing check
        // returns from the lambda only: the failure is recorded, but the loop calling it goes on.
        const auto checkItem = [&node](const QString &sId, bool fPresent) {
            QCOMPARE(node.Contains(sId), fPresent);
            QCOMPARE(node.FindMapItem(sId) != nullptr, fPresent);
            QCOMPARE(!node.GetMapItem(sId).isNull(), fPresent);
            QCOMPARE(!node.GetAttributeItem(sId).isNull(), fPresent);
            QVERIFY(!node.FindMapList(sId));
            QVERIFY(node.GetMapList(sId).isNull());
        };
        for (int i = 0; i < nChildren; ++i)
            checkItem(itemId(i), true);
        // A common prefix of all the ids. It must not match any of them, so comparing only the
        // beginning of an id would not be enough.
        checkItem(QStringLiteral("item"), false);
        QVERIFY(node.FindMapList(sList));
        QVERIFY(!node.FindMapItem(sList));
        QCOMPARE(node.GetAttributeItem(sList).data(), node.FindMapList(sList));

        // Removed, then added again as the other kind.
        QVERIFY(node.RemoveItem(itemId(1)));
        checkItem(itemId(1), false);
        checkItem(itemId(2), true);
        QVERIFY(node.AddMapList(itemId(1)));
        QVERIFY(node.FindMapList(itemId(1)));
        QVERIFY(!node.FindMapItem(itemId(1)));
        QVERIFY(node.RemoveItem(sList));
        QVERIFY(!node.Contains(sList));
        QVERIFY(node.AddMapItem(sList, AttributeType::sStatus, AttributeItem::SignedInteger, 7));
        QCOMPARE(node.FindMapItem(sList)->GetValue(), QVariant(7));
        QCOMPARE(node.GetMapItem(sList).data(), node.FindMapItem(sList));

        // Cleared: only the id is left, and the tree can be built anew.
        node.RemoveAllItems();
        checkItem(itemId(0), false);
        QVERIFY(!node.FindMapList(itemId(1)));
        QVERIFY(node.Contains(MapAttributeItem::Item::sId));
        QCOMPARE(node.GetId(), QStringLiteral("n"));
        for (int i = 0; i < nChildren; ++i)
            QVERIFY(node.AddMapItem(itemId(i), AttributeType::sStatus, AttributeItem::SignedInteger, -i));
        // The second filling uses negative values, so a leftover of the first would be seen. With
        // 3 children the last is item2 with -2, which is 1 - 3.
        QCOMPARE(node.FindMapItem(itemId(nChildren - 1))->GetValue(), QVariant(1 - nChildren));

        // Rebuilt from a dictionary: an update finds what is there and adds what is not.
        QVariantMap raw = node.ConvertMap();
        // The id dictionary of another map is borrowed as a ready-made raw attribute. Stored under
        // "extra" it is just one more attribute and has no effect on the id of node.
        raw.insert(QStringLiteral("extra"),
                   NestedMapAttributeItem(QStringLiteral("x")).ConvertMap().value(MapAttributeItem::Item::sId));
        node.Update(raw, true);
        QVERIFY(node.FindMapItem(QStringLiteral("extra")));
        QCOMPARE(node.FindMapItem(itemId(0))->GetValue(), QVariant(0));
    }

    // Each single write sends one AttributesUpdated signal from the root, whatever the depth of
    // the attribute. Its arguments are the id of the root and a list with one view.
    void updatePaths()
    {
        auto pTree = BuildTree();
        QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);

        pTree->SetValue("battery", 50u);
        pTree->SetValue({{"channels", "2"}}, "rf", -30.0);
        pTree->SetValue({{"channels", "1"}, {"antennas", "B"}}, "level", 7);
        QCOMPARE(spy.count(), 3);

        // Paths count from the root, so an attribute of the root itself has an empty one. The
        // entries match the three writes above by index.
        const NestedItems_t expected[] = {{}, {{"channels", "2"}}, {{"channels", "1"}, {"antennas", "B"}}};
        const QString items[] = {"battery", "rf", "level"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(spy.at(i).at(0).toString(), QStringLiteral("rx-1"));
            const auto views = spy.at(i).at(1).value<AttributeItem::ItemViewList_t>();
            QCOMPARE(views.size(), 1);
            QCOMPARE(views.first().path, expected[i]);
            QCOMPARE(views.first().item, items[i]);
            // The view carries the attribute's whole dictionary of sub-items as its value and not
            // just the new value, so a receiver needs no further query.
            QVERIFY(Utils::IsSameValue(views.first().value, pTree->GetSubItemMap(expected[i], items[i])));
        }
    }

    // A nested element reports changes below it as well, but from its own point of view: with its
    // own id and a path that starts inside it. The step for "channels" is therefore missing from
    // the path.
    void elementSignalCarriesItsOwnId()
    {
        auto pTree = BuildTree();
        auto pChannel = pTree->GetNestedMapAttributeItem({{"channels", "1"}}, false);
        QSignalSpy spy(pChannel.data(), &NestedMapAttributeItem::NestedMapAttributeItemUpdated);
        pTree->SetValue({{"channels", "1"}, {"antennas", "A"}}, "level", 3);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("1"));
        QCOMPARE(spy.at(0).at(1).value<NestedItems_t>(), (NestedItems_t{{"antennas", "A"}}));
    }

    // Clearing a tree keeps its identity. A map built from a dictionary without an id has none to
    // keep, and setting one is refused there and adds no attribute.
    void removeAllKeepsId()
    {
        auto pTree = BuildTree();
        pTree->RemoveAllItems();
        QCOMPARE(pTree->GetMap().keys(), QStringList{"id"});
        QCOMPARE(pTree->GetId(), QStringLiteral("rx-1"));

        NestedMapAttributeItem withoutId(QVariantMap{{"x", QVariantMap{{SubItem::sAttributeType, "status"}}}});
        QCOMPARE(withoutId.GetId(), QString());
        QVERIFY(withoutId.SetId("new").isEmpty());
        QVERIFY(!withoutId.Contains("id"));
    }

    void nodesOutliveTheirTree()
    {
        // Lookups hand out shared pointers; the tree going first must not delete what they hold.
        MapAttributeItem::Ptr_t pItem;
        // These pointers are declared outside the block so that they are still holding their nodes
        // when the tree is destroyed at its end.
        NestedMapAttributeItem::Ptr_t pChannel;
        MapAttributeItem::Ptr_t pRemoved;
        MapAttributeItem::Ptr_t pPending;
        {
            auto pTree = BuildTree();
            pItem = pTree->GetMapAttributeItem({{"channels", "1"}}, "gain");
            pChannel = pTree->GetNestedMapAttributeItem({{"channels", "2"}}, false);
            pPending = pTree->GetMapAttributeItem({{"channels", "2"}}, "gain");
            pRemoved = pTree->GetMapItem("battery");
            // While held by the tree, a channel has a QObject parent. The parent is cleared when
            // the tree lets go, otherwise Qt would delete the child together with its parent
            // although a shared pointer still holds it.
            QVERIFY(pChannel->parent() != nullptr);
            // The timer of a pending request follows the element that holds the item.
            QCOMPARE(pPending->AffinityObject()->parent(), pChannel.data());
            QVERIFY(pTree->RemoveItem("battery"));

            // A removed attribute no longer reports to the tree it left.
            QSignalSpy spy(pTree.data(), &Attributes::AttributesUpdated);
            // The removed attribute is still alive through pRemoved and can be written, but the
            // write must not reach the tree's signal any more.
            pRemoved->SetValue(1u);
            QCOMPARE(spy.count(), 0);
        }
        QCOMPARE(pChannel->parent(), nullptr);
        // The item works without its tree and element: the write is stored and returned although
        // nobody is left to be told.
        QCOMPARE(pItem->SetValue(15), QVariant(15));
        QCOMPARE(pChannel->GetId(), QStringLiteral("2"));
        QCOMPARE(pChannel->GetMapList("antennas")->GetIdsList(), (QStringList{"A", "B"}));
        // pChannel was the last holder of channel 2 here. Releasing it destroys the element and
        // leaves the gain attribute held by pPending alone, so its timer object must lose its
        // parent without being deleted.
        pChannel.reset();
        // The item outlives its holders, and so does its pending request.
        QCOMPARE(pPending->AffinityObject()->parent(), nullptr);
        QCOMPARE(pPending->GetRequestedValue(), QVariant(20));
    }

    // A container made on another thread would not follow its root to another thread, nor would the
    // request timer of an item made there, so the tree refuses them, with a warning. A plain item
    // made there is taken: it has nothing bound to a thread.
    void childOfAnotherThreadIsRefused()
    {
        auto pTree = BuildTree();
        MapAttributeItem::Ptr_t pItem;
        MapAttributeItem::Ptr_t pPending;
        NestedMapAttributeItem::Ptr_t pElement;
        MapListAttributeItem::Ptr_t pList;
        // The lambda fills the local pointers by reference. They are read only after wait has
        // returned, when the thread has ended, so no lock is needed.
        const std::unique_ptr<QThread> pThread(QThread::create([&]() {
            pItem = MapAttributeItem::Ptr_t::create(QStringLiteral("far"), AttributeType::sStatus,
                                                    AttributeItem::SignedInteger, 1);
            pPending = MapAttributeItem::Ptr_t::create(QStringLiteral("farPending"), AttributeType::sConfig,
                                                       AttributeItem::SignedInteger, 1);
            // The request fails at once, so that no timer runs on the thread when it ends; the timer
            // object stays with the item.
            pPending->SetRequestedValue(2);
            pPending->OnRequestTimeout();
            pElement = NestedMapAttributeItem::Ptr_t::create(QStringLiteral("9"));
            pList = MapListAttributeItem::Ptr_t::create(QStringLiteral("farList"));
        }));
        pThread->start();
        QVERIFY(pThread->wait(10000));
        // The affinity object exists only once a request has been made. Without one the attribute
        // has no QObject bound to a thread and may be added from anywhere.
        QCOMPARE(pItem->AffinityObject(), nullptr);
        QCOMPARE(pPending->AffinityObject()->thread(), pThread.get());

        MessageCatcher catcher;
        QVERIFY(pTree->AddMapAttributeItem(QStringLiteral("far"), pItem));
        QCOMPARE(pTree->GetValue(QStringLiteral("far")), QVariant(1));
        QVERIFY(!pTree->AddMapAttributeItem(QStringLiteral("farPending"), pPending));
        QVERIFY(!pTree->Contains(QStringLiteral("farPending")));
        QVERIFY(!pTree->AddMapListAttributeItem(QStringLiteral("farList"), pList));
        QVERIFY(!pTree->Contains(QStringLiteral("farList")));
        QVERIFY(!pTree->GetMapList(QStringLiteral("channels"))->AddNestedMap(pElement));
        QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), (QStringList{"1", "2"}));
        // One warning for each of the three refused nodes, the attribute with a timer, the list
        // and the element, and none for the plain item.
        QCOMPARE(catcher.Warnings().size(), 3);
        QVERIFY(catcher.Has(QStringLiteral("Cannot add an attribute node that lives in another thread - farPending")));
        QVERIFY(catcher.Has(QStringLiteral("Cannot add an attribute node that lives in another thread - farList")));
        QVERIFY(catcher.Has(QStringLiteral("Cannot add an attribute node that lives in another thread - 9")));
        // A refusal has to come before anything is attached, so the timer object still has no
        // parent and pPending is as it was.
        QCOMPARE(pPending->AffinityObject()->parent(), nullptr);
    }

    void treeMovesWithItsRoot()
    {
        auto pTree = BuildTree();
        auto pPending = pTree->GetMapAttributeItem({{"channels", "2"}}, "gain");
        // The thread is never started. moveToThread changes the affinity at once, so the checks
        // need no running event loop.
        QThread thread;
        // Qt moves an object together with its children, which works here because lists, elements
        // and request timers hang below the root as QObject children. A node without that link
        // would stay behind on the old thread.
        pTree->moveToThread(&thread);
        QCOMPARE(pPending->AffinityObject()->thread(), &thread);
        QCOMPARE(pTree->GetMapList("channels")->thread(), &thread);
        QCOMPARE(pTree->GetNestedMapAttributeItem({{"channels", "1"}, {"antennas", "A"}}, false)->thread(), &thread);
    }
};

// Supplies a main function with a QCoreApplication and no GUI. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAttributeLists)
#include "tst_attribute_lists.moc"
