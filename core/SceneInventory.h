#pragma once

#include "core/Inventory.h"

namespace Orvo {

// The scenes (tabs of the channel grid). A scene's "channels" list holds its member channels in the
// order they were added; it is the saved side of the membership relation.
class SceneInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szNameKey = QStringLiteral("name");
        inline static const QString s_szColor = QStringLiteral("color");
        inline static const QString s_szIndex = QStringLiteral("sceneIndex");
        inline static const QString s_szChannels = QStringLiteral("channels");
    };

    explicit SceneInventory(QObject *parent = nullptr);
    ~SceneInventory() override;

    // The scenes, in id order, whose "channels" list holds the channel.
    QStringList FindScenes(const QString &channelId) const;
    // The scene's members in list order; empty for an unknown scene.
    QStringList FindChannels(const QString &sceneId) const;

    // Membership changes go past the trees' update signals; the two signals below announce them.
    // The channel need not exist. False when the scene or its list is absent.
    bool AddChannel(const QString &sceneId, const QString &channelId);
    bool RemoveChannel(const QString &sceneId, const QString &channelId);

Q_SIGNALS:
    void sceneChannelAdded(const QString &szSceneUuid, const QString &szChanelUuid);
    void sceneChannelRemoved(const QString &szSceneUuid, const QString &szChanelUuid);

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
