#pragma once

#include <QString>
#include <QStringList>

namespace Orvo {

// The command-line option ids the program knows, one holder per option with the values that the
// program compares. The entry point hands s_OptionIds to the option parser; the stores read the
// parsed values through AppOptions by these ids. Constants only.
struct SonavikOptions
{
    // The repository the maintenance tool is to look for updates in, instead of its own.
    struct TempRepository
    {
        inline static const QString s_sOptionId = QStringLiteral("--temp-repo");
    };

    // The OpenGL flavour.
    struct OpenGL
    {
        inline static const QString s_sOptionId = QStringLiteral("--opengl");
        inline static const QString s_sDesktop = QStringLiteral("desktop");
        inline static const QString s_sSoftware = QStringLiteral("software");
    };

    // The Qt Quick graphics interface.
    struct Renderer
    {
        inline static const QString s_sOptionId = QStringLiteral("--renderer");
        inline static const QString s_sSoftware = QStringLiteral("software");
        inline static const QString s_sVulkanRhi = QStringLiteral("vulkanrhi");
        inline static const QString s_sOpenGL = QStringLiteral("opengl");
        inline static const QString s_sOpenGLRhi = QStringLiteral("openglrhi");
        inline static const QString s_sDirect3D11Rhi = QStringLiteral("direct3d11rhi");
        inline static const QString s_sDirect3D12 = QStringLiteral("direct3d12");
    };

    // Turns the drop shadows of the user interface off.
    struct NoShadow
    {
        inline static const QString s_sOptionId = QStringLiteral("--no-shadow");
    };

    // The bounds and step of the UI scale factor, "minimum:maximum:step".
    struct ScaleFactor
    {
        inline static const QString s_sOptionId = QStringLiteral("--scale-factor");
    };

    inline static const QStringList s_OptionIds = {TempRepository::s_sOptionId, OpenGL::s_sOptionId,
                                                   Renderer::s_sOptionId, NoShadow::s_sOptionId,
                                                   ScaleFactor::s_sOptionId};
};

} // namespace Orvo
