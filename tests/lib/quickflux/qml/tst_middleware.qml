import QtQuick 2.15
import QtTest 1.15
import QuickFlux 1.1

Item {
    id: root

    property var log: []
    property var lastMessage: null
    property var heldAction: null
    property string holdType: ""
    property string dropType: ""
    property string sendOnType: ""

    // Stands for the stores: sees what leaves the chain.
    Connections {
        target: AppDispatcher
        function onDispatched(type, message) {
            root.log.push("store:" + type);
            root.lastMessage = message;
            if (type === root.sendOnType)
                TestActions.Plain("fromStore");
        }
    }

    MiddlewareList {
        id: chain
        applyTarget: TestActions

        Middleware {
            id: first
            function dispatch(type, message) {
                root.log.push("first:" + type);
                next(type, message);
            }
        }

        Middleware {
            id: second
            property var mainWindow: null

            Timer { id: releaseTimer; interval: 10; onTriggered: second.release() }
            QtObject { id: helper; property int releases: 0 }

            function release() {
                var action = root.heldAction;
                root.heldAction = null;
                helper.releases++;
                next(action.type, action.message);
                root.log.push("released");
            }

            function dispatch(type, message) {
                root.log.push("second:" + type);
                if (type === root.dropType)
                    return;
                if (type === root.holdType) {
                    root.heldAction = { "type": type, "message": message };
                    releaseTimer.start();
                    return;
                }
                if (type === "SaveSession") {
                    next("SaveAsSession", { "fileUrlString": "file:///chosen.svs" });
                    return;
                }
                next(type, message);
            }
        }

        Middleware {
            id: third
            function dispatch(type, message) {
                root.log.push("third:" + type);
                next(type, message);
            }
        }
    }

    TestCase {
        name: "Middleware"

        function init() {
            root.log = [];
            root.lastMessage = null;
            root.heldAction = null;
            root.holdType = "";
            root.dropType = "";
            root.sendOnType = "";
        }

        function test_orderOfMiddlewaresAndStores() {
            TestActions.Plain("x");
            compare(root.log, ["first:Plain", "second:Plain", "third:Plain", "store:Plain"]);
            compare(root.lastMessage.name, "x");
        }

        function test_messageKeys() {
            TestActions.ImportInventory("", []);
            compare(Object.keys(root.lastMessage), ["szFileUrlString", "inventoryIds"]);
            compare(root.lastMessage.szFileUrlString, "");
            verify(Array.isArray(root.lastMessage.inventoryIds));
            compare(root.lastMessage.inventoryIds.length, 0);

            TestActions.NewSession();
            compare(Object.keys(root.lastMessage), []);
        }

        function test_undefinedValueKeepsItsKey() {
            TestActions.SetStoreConfigRequest("appStore", {"channels": "2"}, "scaleFactor", undefined);
            compare(Object.keys(root.lastMessage), ["szStoreId", "nestedItems", "szItem", "value"]);
            verify("value" in root.lastMessage);
            verify(root.lastMessage.value === undefined);
            compare(root.lastMessage.nestedItems.channels, "2");

            TestActions.SetStoreConfigRequest("appStore", {}, "scaleFactor", 0);
            verify(root.lastMessage.value === 0);
        }

        function test_replacedAction() {
            root.log = [];
            AppDispatcher.dispatch("SaveSession", {});
            compare(root.log, ["first:SaveSession", "second:SaveSession", "third:SaveAsSession",
                               "store:SaveAsSession"]);
            compare(root.lastMessage.fileUrlString, "file:///chosen.svs");
        }

        function test_drop() {
            root.dropType = "Plain";
            TestActions.Plain("x");
            compare(root.log, ["first:Plain", "second:Plain"]);
            compare(root.lastMessage, null);
        }

        function test_holdAndPassLater() {
            root.holdType = "LoadSession";
            TestActions.LoadSession("file:///a.svs");
            compare(root.log, ["first:LoadSession", "second:LoadSession"]);
            // The timer releases it from the event loop, behind the holding middleware.
            tryCompare(root, "heldAction", null);
            compare(root.log, ["first:LoadSession", "second:LoadSession", "third:LoadSession",
                               "store:LoadSession", "released"]);
            compare(root.lastMessage.fileUrlString, "file:///a.svs");
        }

        function test_nestedDispatchIsQueued() {
            root.sendOnType = "NewSession";
            TestActions.NewSession();
            compare(root.log, ["first:NewSession", "second:NewSession", "third:NewSession", "store:NewSession",
                               "first:Plain", "second:Plain", "third:Plain", "store:Plain"]);
            compare(root.lastMessage.name, "fromStore");
        }

        function test_chainFollowsTheCreator() {
            compare(TestActions.dispatcher, AppDispatcher);
            compare(chain.applyTarget, TestActions);
        }
    }
}
