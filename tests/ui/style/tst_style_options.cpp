#include "app/startup/Startup.h"
#include "core/AppOptions.h"
#include "stores/SonavikOptions.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>
#include <vector>

namespace Orvo {

namespace {

// Stands in for the application store as the documents see it: only its parsed command-line
// options, the one member the style reads.
class OptionsStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap AppOptions READ GetAppOptions CONSTANT)

public:
    explicit OptionsStandIn(QVariantMap options) : m_options(std::move(options)) {}
    QVariantMap GetAppOptions() const { return m_options; }

private:
    QVariantMap m_options;
};

// Style.dropShadowEnabled as a fresh engine (a fresh Style singleton) works it out with those
// options published.
QVariant DropShadowEnabled(const QVariantMap &options)
{
    QQmlEngine engine;
    AddImportPaths(engine);
    OptionsStandIn appStore(options);
    engine.rootContext()->setContextProperty(QStringLiteral("AppStore"), &appStore);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport OrvoStyle\nQtObject { property bool shadow: Style.dropShadowEnabled }",
                      QUrl());
    std::unique_ptr<QObject> pObject(component.create());
    if (!pObject) {
        qWarning() << component.errors();
        return QVariant();
    }
    return pObject->property("shadow");
}

void Parse(const QStringList &arguments)
{
    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    for (const QByteArray &argument : storage)
        argv.push_back(argument.constData());
    AppOptions::GetInstance().Parse(static_cast<int>(argv.size()), argv.data(), SonavikOptions::s_OptionIds);
}

} // namespace

// The drop-shadow switch of the style: only "--no-shadow" given alone turns the shadows off.
class TestStyleOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropShadowFromOptions_data()
    {
        QTest::addColumn<QVariantMap>("options");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no options") << QVariantMap() << true;
        QTest::newRow("--no-shadow") << QVariantMap{{"--no-shadow", true}} << false;
        QTest::newRow("--no-shadow=0") << QVariantMap{{"--no-shadow", "0"}} << true;
        QTest::newRow("--no-shadow=true (a text)") << QVariantMap{{"--no-shadow", "true"}} << true;
        QTest::newRow("--no-shadow= (empty text)") << QVariantMap{{"--no-shadow", ""}} << true;
        QTest::newRow("--no-shadow false") << QVariantMap{{"--no-shadow", false}} << true;
        QTest::newRow("other options only") << QVariantMap{{"--opengl", "desktop"}, {"--renderer", true}} << true;
    }

    void dropShadowFromOptions()
    {
        QFETCH(QVariantMap, options);
        QFETCH(bool, expected);
        QCOMPARE(DropShadowEnabled(options), QVariant(expected));
    }

    // The options as the program parses them from its command line (typed in any case).
    void dropShadowFromTheCommandLine()
    {
        QCOMPARE(DropShadowEnabled(AppOptions::GetInstance().GetParsedOptions()), QVariant(true));
        Parse({"sonavik", "--NO-SHADOW"});
        QCOMPARE(DropShadowEnabled(AppOptions::GetInstance().GetParsedOptions()), QVariant(false));
        // A later argument with the same id replaces the earlier one.
        Parse({"sonavik", "--no-shadow", "--no-shadow=Off"});
        QCOMPARE(DropShadowEnabled(AppOptions::GetInstance().GetParsedOptions()), QVariant(true));
    }
};

} // namespace Orvo

QTEST_MAIN(Orvo::TestStyleOptions)
#include "tst_style_options.moc"
