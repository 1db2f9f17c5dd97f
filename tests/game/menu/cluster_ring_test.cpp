// Pack icons on a cluster's ring keep their distance however many packs the cluster holds.
#include <gtest/gtest.h>

#include "game/menu/map/cluster_graphic.h"
#include "game/menu/map/cluster_view.h"

namespace {

using vantor::menu::ClusterGraphic;
using vantor::menu::ClusterView;

TEST(ClusterRingTest, NeighbouringIconsNeverCloserThanTheSpacing)
{
    ClusterView view;
    const float guideRadius = view.RingRadiusFor(3);
    for (int packs = 2; packs <= 16; ++packs) {
        const float radius = view.RingRadiusFor(packs);
        EXPECT_GE(radius, guideRadius) << packs << " packs";
        for (int cluster : {0, 1}) // odd clusters start the ring on the other side
            for (int i = 0; i < packs; ++i) {
                const auto a = ClusterGraphic::RingPosition(i, packs, cluster, radius);
                const auto b = ClusterGraphic::RingPosition((i + 1) % packs, packs, cluster, radius);
                EXPECT_GE(engine::Vector2::Distance(a, b), ClusterView::PackSpacing - 0.5f)
                    << packs << " packs, icons " << i << " and " << i + 1;
            }
    }
    // The guide's own ring was too small past a dozen packs: the ring grows instead.
    EXPECT_GT(view.RingRadiusFor(16), guideRadius + 50);
}

} // namespace
