#include "fluxtestobjects.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Gives every QML test document the Flux module and a fresh action creator "TestActions" whose
// signals are bound to that document's engine.
class QuickFluxQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerQuickFluxQmlTypes(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *actions = new TestActions(engine);
        actions->registerSignals(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("TestActions"), actions);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quickflux_qml, QuickFluxQmlSetup)
#include "qml_main.moc"
