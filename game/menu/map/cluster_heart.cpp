/*
 * Shows the experience an unopened cluster needs as a number on a heart, and makes that heart
 * pulse when the cluster is ready to open. Build lays out the parts and leaves the node inactive;
 * Init switches it on, sets number and colours and, for a ready cluster, starts an endless
 * sequence kept in `pulse`. The sequence runs until CancelPulse kills it, which FadeOut does
 * before it fades the whole group.
 */
#include "game/menu/map/cluster_heart.h"

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/data/cluster.h"
#include "game/menu/menu_widgets.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

ClusterXpWidget* ClusterXpWidget::Build(Node* parent)
{
    Node* root = UiFactory::Anchored("ClusterXpWidget", parent, {0.5f, 0.5f}, {220, 220});
    auto* widget = root->AddComponent<ClusterXpWidget>();
    // The heart lets taps through to the locked cluster under it.
    widget->group = UiFactory::Group(root);
    widget->group->blocksRaycasts = false;
    widget->pulseImage = UiFactory::AddImage(UiFactory::Stretch("Pulse", root), ManagedColorKey::Hilite);
    widget->pulseImage->sprite = HeartSprite();
    widget->heart = UiFactory::AddImage(UiFactory::Stretch("Heart", root), ManagedColorKey::Dim);
    widget->heart->sprite = HeartSprite();
    widget->label = UiFactory::AddLabel(UiFactory::Stretch("Label", root), ManagedColorKey::Bg, spectrel::ui::Type::Subheading);
    widget->label->bold = true;
    root->SetActive(false);
    return widget;
}

void ClusterXpWidget::Init(data::Cluster* cluster, bool isPendingOpen)
{
    node()->SetActive(true);
    // A locked heart is a quiet grey with light digits; one ready to open is the accent with dark
    // digits: both keep the number readable.
    const ManagedColorKey heartKey = isPendingOpen ? ManagedColorKey::Hilite : ManagedColorKey::Deco;
    const ManagedColorKey digitsKey = isPendingOpen ? ManagedColorKey::Bg : ManagedColorKey::Fg;
    label->SetText(std::to_string(cluster->XpRequired));
    UiFactory::Style(label->node(), digitsKey);
    label->color = StyleManager::ThemeColor(digitsKey);
    UiFactory::Style(heart->node(), heartKey);
    heart->color = StyleManager::ThemeColor(heartKey);
    // The pulse image is a second heart, shown only when the cluster is ready to open; for a
    // locked one Init ends here without creating a sequence.
    pulseImage->node()->SetActive(isPendingOpen);
    if (!isPendingOpen) return;
    Node* n = pulseImage->node();
    const engine::Color full = StyleManager::ThemeColor(ManagedColorKey::Hilite);
    const engine::Color clear = StyleManager::ThemeColor(ManagedColorKey::Hilite, 0);
    // One round lasts 1.6 seconds. During the first second the second heart grows from 1 to 1.6
    // times its size, while its colour comes in over 0.1 seconds and goes out over the other 0.9;
    // then it rests for 0.6.
    pulse = engine::Sequence::Create()
                .Append(engine::Tween::Scale(n, 1.6f, 1).From(engine::Vector3(1, 1, 1)).SetEase(engine::Ease::OutCirc))
                .Insert(0, TintGraphic(pulseImage, full, 0.1f).From(clear).SetEase(engine::Ease::InCirc))
                .Insert(0.1f, TintGraphic(pulseImage, clear, 0.9f).SetEase(engine::Ease::OutCirc))
                .AppendInterval(0.6f)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetTarget(n);
    pulse.Play();
}

void ClusterXpWidget::CancelPulse(bool immediately)
{
    // Without `immediately` the second heart stays on screen at whatever size and tint the killed
    // sequence left it.
    if (immediately) pulseImage->node()->SetActive(false);
    pulse.Kill();
}

void ClusterXpWidget::FadeOut()
{
    CancelPulse(true);
    group->Fade(0, 0.3f);
}

const std::string& ClusterXpWidget::Text() const { return label->text; }

} // namespace vantor::menu
