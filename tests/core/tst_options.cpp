/*
 * Checks how command-line arguments become a map from lower-cased option names to values, how one
 * option is read back as text and how the map is logged. The tests work on the one shared
 * AppOptions object, so init() empties its map before each test function and each data row;
 * otherwise options would leak from one case into the next. Arguments go in through
 * ParseArguments(), which turns a string list into the count and pointer array that Parse() takes.
 */
#include "core/AppOptions.h"
#include "core/LoggerHub.h"

#include <QtTest>

#include <vector>

namespace Orvo {

namespace {

const QStringList sEntryPointOptions{"--temp-repo", "--opengl", "--renderer", "--no-shadow", "--scale-factor"};

class CapturingHandler : public ILogHandler
{
public:
    // Appends a copy, so the records can still be examined after the logging call has returned.
    void LogHandler(LogData &logData) override { records.append(logData); }
    QList<LogData> records;
};

} // namespace

class TestAppOptions : public QObject
{
    Q_OBJECT

private:
    static void ParseArguments(const QStringList &arguments, const QStringList &knownOptions = sEntryPointOptions)
    {
        // Owns the bytes that argv points to, so it must live until Parse() returns. The pointers
        // are taken in a second loop, once this vector has stopped growing.
        std::vector<QByteArray> storage;
        std::vector<const char *> argv;
        for (const QString &argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        for (const QByteArray &argument : storage)
            argv.push_back(argument.constData());
        AppOptions::GetInstance().Parse(static_cast<int>(argv.size()), argv.data(), knownOptions);
    }

private Q_SLOTS:
    void init() { AppOptions::GetInstance().m_parsedOptions.clear(); }

    void isOneInstance() { QCOMPARE(&AppOptions::GetInstance(), &AppOptions::GetInstance()); }

    void emptyUntilParsed()
    {
        QVERIFY(AppOptions::GetInstance().GetParsedOptions().isEmpty());
        QVERIFY(AppOptions::GetInstance().GetValue("--opengl").isNull());
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariantMap>("expected");

        // Name and value are both lowered: --OpenGL=Desktop ends up as "desktop" under --opengl.
        // An option without = becomes a boolean true, and the program path leaves no entry.
        QTest::newRow("flag and lower-cased value")
            << QStringList{"/usr/bin/sonavik", "--OpenGL=Desktop", "--no-shadow"}
            << QVariantMap{{"--no-shadow", true}, {"--opengl", "desktop"}};
        // Only the first = separates name from value, so the rest of the text, "a=b", is the
        // value.
        QTest::newRow("value holding =") << QStringList{"--renderer=a=b"} << QVariantMap{{"--renderer", "a=b"}};
        QTest::newRow("one dash and unknown name dropped")
            << QStringList{"-opengl=desktop", "--other=1"} << QVariantMap{};
        QTest::newRow("later argument replaces")
            << QStringList{"--renderer=software", "--renderer=opengl"} << QVariantMap{{"--renderer", "opengl"}};
        QTest::newRow("empty value") << QStringList{"--scale-factor="} << QVariantMap{{"--scale-factor", ""}};
        // Accepted although only --opengl is in the list, and it gets an entry of its own instead
        // of setting --opengl.
        QTest::newRow("longer key kept under its own text")
            << QStringList{"--openglx=software"} << QVariantMap{{"--openglx", "software"}};
        // The first argument is not skipped as a program name; it is tested like the others.
        QTest::newRow("program path counts when it is an option")
            << QStringList{"--temp-repo"} << QVariantMap{{"--temp-repo", true}};
        QTest::newRow("flag then value keeps the value")
            << QStringList{"--no-shadow", "--no-shadow=0"} << QVariantMap{{"--no-shadow", "0"}};
        QTest::newRow("trailing = keeps empty parts")
            << QStringList{"--renderer=a="} << QVariantMap{{"--renderer", "a="}};
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariantMap, expected);

        ParseArguments(arguments);
        const QVariantMap parsed = AppOptions::GetInstance().GetParsedOptions();
        QCOMPARE(parsed, expected);
        // Flags hold a real boolean and values real strings, not texts that merely compare equal.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(parsed.value(it.key()).metaType(), it.value().metaType());
    }

    void knownNamesAreComparedInLowerCase()
    {
        ParseArguments({"--RENDERER=Vulkanrhi"}, {"--Renderer"});
        QCOMPARE(AppOptions::GetInstance().GetParsedOptions(), (QVariantMap{{"--renderer", "vulkanrhi"}}));
    }

    void nothingParsedForNoArguments()
    {
        // With a count of zero a null array is allowed. With -1 nothing is stored either, even
        // though the array holds a known option.
        AppOptions::GetInstance().Parse(0, nullptr, sEntryPointOptions);
        const char *argv[] = {"--opengl"};
        AppOptions::GetInstance().Parse(-1, argv, sEntryPointOptions);
        QVERIFY(AppOptions::GetInstance().GetParsedOptions().isEmpty());
    }

    void getValue()
    {
        ParseArguments({"--no-shadow", "--opengl=software", "--scale-factor="});
        const AppOptions &options = AppOptions::GetInstance();
        // The map holds a boolean for a flag; GetValue() gives it out as the text "true".
        QCOMPARE(options.GetValue("--no-shadow"), QStringLiteral("true"));
        QCOMPARE(options.GetValue("--opengl"), QStringLiteral("software"));
        QVERIFY(options.GetValue("--OPENGL").isNull()); // exact, case-sensitive key
        QVERIFY(options.GetValue("--renderer").isNull());
        // Null means the option was not given, empty means it was given without a value. Callers
        // that need the difference must test isNull(), since isEmpty() is true for both.
        QVERIFY(!options.GetValue("--scale-factor").isNull());
        QVERIFY(options.GetValue("--scale-factor").isEmpty());
    }

    void logParsedOptions()
    {
        CapturingHandler handler;
        LoggerHub::Initialize(&handler);
        AppOptions::GetInstance().LogParsedOptions(); // empty map: nothing
        QVERIFY(handler.records.isEmpty());

        ParseArguments({"--opengl=desktop", "--no-shadow"});
        AppOptions::GetInstance().LogParsedOptions();
        // The hub is reset while the handler still exists; the captured records stay in the
        // handler for the checks below.
        LoggerHub::Reset();

        QCOMPARE(handler.records.size(), 2);
        // Records come in the key order of the map, not in argument order: --no-shadow was passed
        // second but sorts before --opengl.
        QCOMPARE(handler.records.at(0).GetMessage(),
                 QStringLiteral("\"[INF] Application option set: - --no-shadow - true\""));
        QCOMPARE(handler.records.at(1).GetMessage(),
                 QStringLiteral("\"[INF] Application option set: - --opengl - desktop\""));
        QCOMPARE(static_cast<int>(handler.records.at(1).GetType()), 4);
    }
};

} // namespace Orvo

QTEST_GUILESS_MAIN(Orvo::TestAppOptions)
#include "tst_options.moc"
