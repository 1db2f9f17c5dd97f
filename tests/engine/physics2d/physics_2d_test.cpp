#include "engine/physics2d/physics_2d.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::ResetEngineState(); }
    void TearDown() override { engine::testing::ResetEngineState(); }

    static PolygonCollider2D* Make(const std::string& name, std::vector<Vector2> path, int layer = 0)
    {
        Node* n = Node::Create(name);
        n->layer = layer;
        auto* c = n->AddComponent<PolygonCollider2D>();
        c->SetPath(0, std::move(path));
        return c;
    }

    // A "U": two arms 0..1 and 2..3 wide joined by a base 0..1 high; the notch between the arms is outside.
    static std::vector<Vector2> UShape() { return {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}; }
};

} // namespace

TEST_F(Physics2DTest, ConcavePolygonInsideAndOutside)
{
    PolygonCollider2D* u = Make("u", UShape());
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.5f, 2.5f}, true},  // left arm
        {{2.5f, 2.5f}, true},  // right arm
        {{1.5f, 0.5f}, true},  // base
        {{1.5f, 2.0f}, false}, // the notch: inside the bounding box, outside the shape
        {{1.5f, 3.5f}, false}, // above the notch
        {{-0.5f, 1.0f}, false},
        {{3.5f, 1.0f}, false},
        {{1.5f, 1.0f + 1e-3f}, false},
        {{1.5f, 1.0f - 1e-3f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->OverlapPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(Physics2D::OverlapPoint(c.p) == u, c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST_F(Physics2DTest, PathsFollowTheNodesWorldTransformAndInnerPathsAreHoles)
{
    // Square 0..2 with a hole 0.5..1.5, on a child rotated 90 degrees and scaled by 2 under a moved parent.
    Node* parent = Node::Create("parent");
    parent->SetLocalPosition({10, 0, 5});
    Node* child = Node::Create("child", parent);
    child->SetLocalEulerAngles({0, 0, 90});
    child->SetLocalScale({2, 2, 1});
    auto* c = child->AddComponent<PolygonCollider2D>();
    c->SetPath(0, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    c->SetPath(1, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}});
    EXPECT_EQ(c->pathCount(), 2);
    // Local (x, y) lands at world (10 - 2y, 2x).
    EXPECT_TRUE(c->OverlapPoint({10 - 2 * 0.25f, 2 * 0.25f}));
    EXPECT_FALSE(c->OverlapPoint({10 - 2 * 1.0f, 2 * 1.0f})); // in the hole
    EXPECT_TRUE(c->OverlapPoint({10 - 2 * 1.8f, 2 * 1.0f}));
    EXPECT_FALSE(c->OverlapPoint({10 + 1.0f, 1.0f}));        // where it would be unrotated
    Bounds b = c->bounds();
    EXPECT_NEAR(b.min().x, 6.0f, 1e-4f);
    EXPECT_NEAR(b.max().x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.min().y, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max().y, 4.0f, 1e-4f);
    EXPECT_NEAR(b.center.z, 5.0f, 1e-4f);

    // Dropping the hole path fills it.
    c->SetPathCount(1);
    EXPECT_TRUE(c->OverlapPoint({10 - 2 * 1.0f, 2 * 1.0f}));
    EXPECT_TRUE(c->GetPath(1).empty());
    EXPECT_TRUE(c->GetPath(-1).empty());
}

TEST_F(Physics2DTest, QueriesFilterByLayerMask)
{
    int tileLayer = Layers::Define("BoardTileCollider");
    int mask = Physics2D::GetMask("BoardTileCollider");
    EXPECT_EQ(mask, 1 << tileLayer);
    PolygonCollider2D* other = Make("other", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0);
    PolygonCollider2D* tile = Make("tile", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, tileLayer);

    EXPECT_EQ(Physics2D::OverlapPoint({2, 2}, mask), tile);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}, mask), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), other);
    EXPECT_EQ(Physics2D::OverlapPointAll({2, 2}), (std::vector<PolygonCollider2D*>{other, tile}));
    EXPECT_EQ(Physics2D::OverlapPointAll({2, 2}, 1 << 0), (std::vector<PolygonCollider2D*>{other}));
    EXPECT_EQ(Physics2D::OverlapPoint({2, 2}, 0), nullptr);
    // Several names combine; an unknown name gets a layer of its own and matches nothing yet.
    EXPECT_EQ(Physics2D::GetMask(std::vector<std::string>{"BoardTileCollider", "Default"}),
              mask | Physics2D::GetMask("Default"));
    int fresh = Physics2D::GetMask("NotYetUsedLayer");
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 2}, fresh), nullptr);
}

TEST_F(Physics2DTest, DisabledInactiveAndDestroyedCollidersAreSkipped)
{
    PolygonCollider2D* a = Make("a", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Vector2 p{0.5f, 0.5f};
    ASSERT_EQ(Physics2D::OverlapPoint(p), a);
    EXPECT_EQ(Physics2D::ColliderCount(), 1);

    a->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint(p), nullptr);
    EXPECT_EQ(Physics2D::ColliderCount(), 0);
    EXPECT_EQ(a->bounds().size(), Vector3::zero()); // out of the simulation, as the engine reports it
    a->SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapPoint(p), a);

    a->node()->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint(p), nullptr);
    EXPECT_EQ(a->bounds().size(), Vector3(1, 1, 0)); // still measurable while enabled
    a->node()->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint(p), a);

    // A copy made by Instantiate is a collider of its own.
    Node* copy = Node::Instantiate(*a->node());
    auto* b = copy->GetComponent<PolygonCollider2D>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->points().size(), 4u);
    EXPECT_EQ(Physics2D::OverlapPointAll(p).size(), 2u);

    Node::DestroyImmediate(a->node());
    EXPECT_EQ(Physics2D::OverlapPoint(p), b);
    Node::Destroy(copy);
    SceneManager::EndFrame();
    EXPECT_EQ(Physics2D::OverlapPoint(p), nullptr);
    EXPECT_EQ(Physics2D::ColliderCount(), 0);
}

TEST_F(Physics2DTest, DegenerateShapesNeverMatch)
{
    PolygonCollider2D* line = Make("line", {{0, 0}, {1, 1}});
    PolygonCollider2D* empty = Make("empty", {});
    Node* flat = Node::Create("flat");
    flat->SetLocalScale({0, 1, 1});
    auto* squashed = flat->AddComponent<PolygonCollider2D>();
    squashed->SetPath(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (Vector2 p : {Vector2{0.5f, 0.5f}, Vector2{0, 0}, Vector2{0.25f, 0.75f}}) {
        EXPECT_FALSE(line->OverlapPoint(p));
        EXPECT_FALSE(empty->OverlapPoint(p));
        EXPECT_FALSE(squashed->OverlapPoint(p));
    }
    EXPECT_EQ(empty->bounds().size(), Vector3::zero());
}

TEST_F(Physics2DTest, RaycastOfZeroLengthIsAPointQueryAndLongerRaysFindTheNearest)
{
    PolygonCollider2D* near = Make("near", {{2, -1}, {3, -1}, {3, 1}, {2, 1}});
    PolygonCollider2D* far = Make("far", {{5, -1}, {6, -1}, {6, 1}, {5, 1}});
    RaycastHit2D inside = Physics2D::Raycast({2.5f, 0}, {0, 0}, 200000);
    EXPECT_EQ(inside.collider, near);
    EXPECT_FLOAT_EQ(inside.distance, 0.0f);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}, 200000));

    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 10);
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 2.0f, 1e-4f);
    EXPECT_EQ(Physics2D::Raycast({4, 0}, {1, 0}, 10).collider, far);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 1.5f)); // too short
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}, 10));
}

TEST_F(Physics2DTest, OverlapsKeepTheOrderCollidersWereEnabledInThroughLeavesAndReturns)
{
    // Twenty overlapping squares; every third leaves, then half of those come back. Queries list the
    // colliders in the order they last joined, whatever gaps the leaving ones left behind.
    std::vector<PolygonCollider2D*> all;
    for (int i = 0; i < 20; ++i) all.push_back(Make("c" + std::to_string(i), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    std::vector<PolygonCollider2D*> expected;
    for (int i = 0; i < 20; ++i)
        if (i % 3 == 0) all[size_t(i)]->SetEnabled(false);
        else expected.push_back(all[size_t(i)]);
    for (int i = 0; i < 20; i += 6) {
        all[size_t(i)]->SetEnabled(true);
        expected.push_back(all[size_t(i)]);
    }
    const Vector2 p{0.5f, 0.5f};
    EXPECT_EQ(Physics2D::OverlapPointAll(p), expected);
    EXPECT_EQ(Physics2D::ColliderCount(), int(expected.size()));
    EXPECT_EQ(Physics2D::OverlapPoint(p), expected.front());

    // Leaving until only two are left squeezes the list; the survivors keep their order.
    for (size_t i = 0; i + 2 < expected.size(); ++i) Node::DestroyImmediate(expected[i]->node());
    const std::vector<PolygonCollider2D*> lastTwo(expected.end() - 2, expected.end());
    EXPECT_EQ(Physics2D::OverlapPointAll(p), lastTwo);
    EXPECT_EQ(Physics2D::Raycast({-1, 0.5f}, {1, 0}, 5).collider, lastTwo.front());
    lastTwo.front()->SetEnabled(false);
    lastTwo.front()->SetEnabled(true); // back in, now behind the other
    EXPECT_EQ(Physics2D::OverlapPointAll(p), (std::vector<PolygonCollider2D*>{lastTwo[1], lastTwo[0]}));
}
