#include "ui/Fonts/ApplicationFonts.h"

#include <QFontDatabase>

namespace Orvo::ApplicationFonts {

const QStringList &ResourcePaths()
{
    // The title font's resource is named with the extension ".tff"; Qt reads a font file by its
    // content, whatever its name.
    static const QStringList s_paths{
        QStringLiteral(":/Fonts/BankGothic-Regular.tff"),
        QStringLiteral(":/Fonts/OpenSans-Regular.ttf"),
        QStringLiteral(":/Fonts/OpenSans-Bold.ttf"),
        QStringLiteral(":/Fonts/Play-Regular.ttf"),
        QStringLiteral(":/Fonts/Play-Bold.ttf"),
        QStringLiteral(":/Fonts/Font Awesome 5 Free-Solid-900.otf"),
        QStringLiteral(":/Fonts/Font Awesome 5 Brands-Regular-400.otf"),
        QStringLiteral(":/Fonts/OrvoIconFont.ttf"),
    };
    return s_paths;
}

int Load()
{
    int loaded = 0;
    for (const QString &path : ResourcePaths()) {
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++loaded;
    }
    return loaded;
}

} // namespace Orvo::ApplicationFonts
