/*
 * Filters command-line arguments down to the known double-dash options and keeps them in one map
 * inside a single static instance. Parse adds to that map without clearing it, so a second call
 * merges with the first. The getters and the logging only read it, without a lock, so parsing has
 * to finish before other threads read.
 */
#include "core/AppOptions.h"

#include "core/Utils.h"

namespace Orvo {

namespace {

const QString sOptionPrefix = QStringLiteral("--");
const QChar cValueSeparator = QLatin1Char('=');

} // namespace

AppOptions &AppOptions::GetInstance()
{
    // Function-local static: thread-safe one-time construction, destroyed at process exit.
    static AppOptions s_instance;
    return s_instance;
}

void AppOptions::Parse(int argc, const char *const *argv, const QStringList &knownOptions)
{
    if (argc <= 0 || argv == nullptr)
        return;

    QStringList lowerKnownOptions;
    lowerKnownOptions.reserve(knownOptions.size());
    for (const QString &option : knownOptions)
        lowerKnownOptions.append(option.toLower());

    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        const QString argument = QString::fromLocal8Bit(argv[i]).toLower();
        if (!argument.startsWith(sOptionPrefix))
            continue;

        bool known = false;
        for (const QString &option : lowerKnownOptions) {
            // A prefix test, because the argument may still carry its value: with "--log" known,
            // "--LOG=A=B" passes as "--log=a=b", and so does "--logfile".
            if (argument.startsWith(option)) {
                known = true;
                break;
            }
        }
        if (!known)
            continue;

        QStringList parts = argument.split(cValueSeparator, Qt::KeepEmptyParts);
        // Keeping empty parts guarantees at least one element, so taking the first cannot fail.
        const QString key = parts.takeFirst();
        if (parts.isEmpty())
            m_parsedOptions.insert(key, true);
        else {
            // Rejoining restores separators inside the value: "--log=a=b" gives key "--log" and
            // value "a=b".
            QString value = parts.join(cValueSeparator);
            // An empty value stays an empty (not a null) string, so that GetValue tells it from an
            // option that was not given.
            if (value.isNull())
                value = QStringLiteral("");
            m_parsedOptions.insert(key, value);
        }
    }
}

QVariantMap AppOptions::GetParsedOptions() const
{
    return m_parsedOptions;
}

QString AppOptions::GetValue(const QString &key) const
{
    // The key must be passed in lower case with its dashes, since the lookup is exact.
    const auto it = m_parsedOptions.constFind(key);
    if (it == m_parsedOptions.cend())
        return QString();
    return it.value().toString().toLower();
}

void AppOptions::LogParsedOptions() const
{
    for (auto it = m_parsedOptions.cbegin(); it != m_parsedOptions.cend(); ++it)
        Utils::LogInfo({QStringLiteral("Application option set:"), it.key(), it.value().toString()});
}

} // namespace Orvo
