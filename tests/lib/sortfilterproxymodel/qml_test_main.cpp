/*
 * Registers the proxy's QML types and the map-backed test model once the application exists,
 * before Qt Quick Test creates its QML engine.
 */
#include "MapListModel.h"

#include "lib/sortfilterproxymodel/QmlTypes.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQml>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        qqsfpm::RegisterQmlTypes();
        qmlRegisterType<MapListModel>("SortFilterProxyModel.Test", 1, 0, "MapListModel");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(sortfilterproxymodel, Setup)

#include "qml_test_main.moc"
