/*
 * Draws small scenes with the headless renderer and compares pixels read back with colours worked
 * out by hand. Most tests build on the shared fixture: nodes are added to the scene, DrawFrame
 * renders them into the software target, and At turns a world point into a pixel to read. Tests
 * that loop over cases reset the scene and run SetUp again, so that each case starts with its own
 * camera. Others skip drawing and call the strip builder, the render batch, the camera conversions
 * or the texture loaders directly, checking the numbers they return.
 */
#include "engine/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/draw_math.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_batch.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "tests/engine/render/headless_support.h"

using namespace engine;
using engine::testing::Background;
using engine::testing::SameColor;

namespace {

std::shared_ptr<Mesh> Quad(float x0, float y0, float x1, float y1, Color c)
{
    // Vertices run clockwise from the lower left when x0 < x1 and y0 < y1. Both triangles start at
    // vertex 0 and share the diagonal to vertex 2.
    auto m = std::make_shared<Mesh>();
    m->vertices = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    m->triangles = {0, 1, 2, 0, 2, 3};
    m->SetAllColors(c);
    return m;
}

// A regular hexagon fan around the origin: six triangles sharing the centre.
std::shared_ptr<Mesh> Hexagon(float radius, Color c)
{
    // Vertex 0 is the centre and 1 to 6 are the corners, at 30, 90, ... 330 degrees. That puts
    // flat sides at left and right, about 0.866 * radius from the centre.
    auto m = std::make_shared<Mesh>();
    m->vertices.push_back({0, 0, 0});
    for (int i = 0; i < 6; ++i) {
        float a = Deg2Rad * (60.0f * i + 30.0f);
        m->vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
    }
    // The modulo closes the fan: for i = 5 the triangle is {0, 6, 1}, back to the first corner.
    for (int i = 0; i < 6; ++i) m->triangles.insert(m->triangles.end(), {0, 1 + i, 1 + (i + 1) % 6});
    m->SetAllColors(c);
    return m;
}

// Puts the mesh on a new node and returns the component, so that a test can still change its
// colour, enabled state or node. The default position is the origin, where mesh coordinates equal
// world coordinates.
MeshRenderer* AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, Vector3 pos = {})
{
    Node* n = Node::Create(name);
    n->SetPosition(pos);
    auto* r = n->AddComponent<MeshRenderer>();
    r->sharedMesh = std::move(mesh);
    return r;
}

class RendererTest : public engine::testing::HeadlessTest {};

TEST_F(RendererTest, VertexColoursComeOutExactlyAndTrianglesLeaveNoSeams)
{
    struct Case { Color color; Color tint; };
    const Case cases[] = {
        {Color(0.3f, 0.55f, 0.81f), Color::white()},
        {Color::FromBytes(1, 128, 254), Color::white()},
        {Color(1, 1, 1), Color(0.25f, 0.5f, 0.75f)}, // tint multiplies the vertex colour
    };
    for (const Case& c : cases) {
        // SetUp also creates a new camera and points `camera` at it, so it has to follow the
        // reset; the hexagon of the previous case must not be drawn again.
        SceneManager::Reset();
        SetUp();
        MeshRenderer* r = AddMesh("Hex", Hexagon(200, c.color));
        r->color = c.tint;
        Renderer::DrawFrame();
        Color want = c.color * c.tint;
        // Every pixel well inside the hexagon (its inner circle is 173 px), across all six triangle
        // seams, has the exact colour.
        int wrong = 0, checked = 0;
        // The 168 px circle stays about 5 px inside the 173 px one, so no rim pixel is tested.
        // Stepping y by 2 still leaves about pi * 168 * 168 / 2 = 44,300 samples, which is why
        // more than 40,000 are required below: a loop that checked almost nothing would otherwise
        // pass.
        for (int y = -170; y <= 170; y += 2)
            for (int x = -170; x <= 170; ++x)
                if (x * x + y * y < 168 * 168) {
                    ++checked;
                    if (!SameColor(At(float(x), float(y)), want)) ++wrong;
                }
        EXPECT_GT(checked, 40000);
        EXPECT_EQ(wrong, 0) << "colour " << want.ToHtml();
        EXPECT_TRUE(SameColor(At(0, 0), want));
        // The corners reach only 200 px from the centre, while the target reaches 270 px to the
        // right, so this point is on screen but off the mesh.
        EXPECT_TRUE(SameColor(At(260, 0), Background)); // outside
    }
}

TEST_F(RendererTest, OutlineLoopHasWidthAndMitredCorners)
{
    Node* n = Node::Create("Outline");
    auto* line = n->AddComponent<LineRenderer>();
    // Four corners make three segments, and `loop` adds the fourth, from the last point back to
    // the first along the bottom. With width 8 the band covers 4 px on either side of each line,
    // so the top edge runs from y = 96 to 104.
    line->positions = {{-100, -100, 0}, {-100, 100, 0}, {100, 100, 0}, {100, -100, 0}};
    line->loop = true;
    line->SetWidth(8);
    line->SetColor(Color(1, 0, 0));
    Renderer::DrawFrame();
    Color red(1, 0, 0);
    EXPECT_TRUE(SameColor(At(100, 0), red));    // on the right edge (closing segment included)
    EXPECT_TRUE(SameColor(At(-100, 0), red));
    EXPECT_TRUE(SameColor(At(0, 102), red));    // inside the width
    EXPECT_TRUE(SameColor(At(0, 0), Background));
    EXPECT_TRUE(SameColor(At(0, 108), Background)); // beyond half the width
    // A mitred join fills the outer corner square; a butt join would leave it empty.
    EXPECT_TRUE(SameColor(At(102.5f, 102.5f), red));
    // The loop closes at this corner, so the join between the last segment and the first must be
    // mitred like the others. The point lies 2.5 px outside both lines, within the half width of
    // 4.
    EXPECT_TRUE(SameColor(At(-102.5f, -102.5f), red));
}

TEST(LineStripTest, MitreIsCappedAtSharpCorners)
{
    // A hairpin: the mitre would be very long; it is held to a few half-widths.
    std::vector<Vector3> pts = {{0, 0, 0}, {100, 0.5f, 0}, {0, 1, 0}};
    std::vector<Vector3> verts;
    std::vector<float> along;
    // The two segments meet at about 0.01 radians. With a half width of 1, an uncapped mitre would
    // reach about 1 / sin(0.005) = 200 units from the corner; the checks below allow 4.
    BuildLineStrip(pts, false, 2, 2, verts, along);
    // Each point gives two vertices, one on either side of the line, so point 1 owns verts[2] and
    // verts[3]. The assertion stops the test before those indexes are used on a shorter array.
    ASSERT_EQ(verts.size(), 6u);
    EXPECT_LE(Vector3::Distance(verts[2], pts[1]), 4.0f + 1e-3f);
    EXPECT_LE(Vector3::Distance(verts[3], pts[1]), 4.0f + 1e-3f);
    EXPECT_FLOAT_EQ(along.front(), 0);
    EXPECT_FLOAT_EQ(along.back(), 1);
}

TEST(LineStripTest, StraightAndDegenerateLinesStayFiniteAndKeepTheirWidth)
{
    struct Case { const char* name; std::vector<Vector3> points; bool loop; };
    // The second and third cases contain segments of zero length. Such a segment has no direction,
    // and normalising it carelessly would divide by zero and spread NaN into the vertices.
    const Case cases[] = {
        {"straight", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false},
        {"repeated point", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false},
        {"all the same point", {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, true},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> verts;
        std::vector<float> along;
        BuildLineStrip(c.points, c.loop, 4, 4, verts, along);
        ASSERT_EQ(verts.size(), c.points.size() * 2) << c.name;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_TRUE(std::isfinite(verts[2 * i].x) && std::isfinite(verts[2 * i].y)) << c.name;
            // The two vertices of a point must stay a full width of 4 apart even where all points
            // coincide and there is no direction to measure across.
            EXPECT_NEAR(Vector3::Distance(verts[2 * i], verts[2 * i + 1]), 4, 1e-3) << c.name << " point " << i;
        }
    }
}

TEST_F(RendererTest, NearerZIsDrawnOverFartherWhateverTheCreationOrder)
{
    // Both creation orders are drawn, because with one order alone the test would also pass if
    // meshes were simply painted in the order they were made.
    for (bool nearFirst : {true, false}) {
        SceneManager::Reset();
        SetUp();
        // The camera sits at z = -10 and looks along +z, so this quad is 9 units away and the far
        // one 12. The far quad is twice as large, which leaves (75, 75) covered by it alone.
        auto makeNear = [] { AddMesh("Near", Quad(-50, -50, 50, 50, Color(0, 0, 1)), {0, 0, -1}); };
        auto makeFar = [] { AddMesh("Far", Quad(-100, -100, 100, 100, Color(1, 0, 0)), {0, 0, 2}); };
        if (nearFirst) {
            makeNear();
            makeFar();
        } else {
            makeFar();
            makeNear();
        }
        Renderer::DrawFrame();
        EXPECT_TRUE(SameColor(At(0, 0), Color(0, 0, 1))) << "near created first: " << nearFirst;
        EXPECT_TRUE(SameColor(At(75, 75), Color(1, 0, 0)));
    }
}

TEST_F(RendererTest, DisabledRendererAndInactiveNodeDrawNothing)
{
    MeshRenderer* a = AddMesh("A", Quad(-100, -10, -50, 10, Color(0, 1, 0)));
    MeshRenderer* b = AddMesh("B", Quad(50, -10, 100, 10, Color(0, 1, 0)));
    // There are two separate ways to hide a mesh: switching off the component, and deactivating
    // the node that holds it. The quads lie on opposite sides of the centre so that each is
    // checked on its own.
    a->SetRendererEnabled(false);
    b->node()->SetActive(false);
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(-75, 0), Background));
    EXPECT_TRUE(SameColor(At(75, 0), Background));
    // Enabling must bring the mesh back in the next frame, so hiding it cannot have discarded its
    // data.
    a->SetRendererEnabled(true);
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(-75, 0), Color(0, 1, 0)));
}

// A mesh wholly off screen is left out of the frame; one that reaches in by a pixel is kept whole.
TEST_F(RendererTest, MeshesWhollyOffScreenAreLeftOut)
{
    struct Case { const char* name; float x0, x1; bool kept; };
    const Case cases[] = {
        {"on screen", -20, 20, true},
        {"across the right edge", 260, 400, true},
        {"past the right edge", 280, 400, false},
        {"past the left edge", -400, -280, false},
    };
    // The camera is centred on x = 0 and the target is 540 px wide, so the visible range is -270
    // to 270. A quad from 260 to 400 reaches in by 10 px, while one starting at 280 misses.
    const TargetTransform view = TargetTransform::ForCamera(*camera, Width, Height);
    for (const Case& c : cases) {
        MeshRenderer* r = AddMesh(c.name, Quad(c.x0, -10, c.x1, 10, Color(0, 1, 0)));
        RenderBatch batch;
        batch.targetWidth = Width;
        batch.targetHeight = Height;
        r->Submit(batch, view);
        // The choice is made for the whole mesh: a quad that crosses the edge still submits all 4
        // vertices and 6 indices, with no triangles cut at the border.
        EXPECT_EQ(batch.vertices.size(), c.kept ? 4u : 0u) << c.name;
        EXPECT_EQ(batch.indices.size(), c.kept ? 6u : 0u) << c.name;
        // A camera's viewport clips too: a narrow clip around the centre leaves the edge ones out.
        RenderBatch clipped = batch;
        // The copy keeps the target size but also holds the vertices just submitted. They have to
        // go first, or the count below would include them.
        clipped.Clear();
        // The clip starts at x = 200 and is 140 px wide, so it spans pixels 200 to 340, or world x
        // from -70 to 70. Of the four cases only the quad from -20 to 20 overlaps it.
        clipped.clip = {200, 400, 140, 160};
        r->Submit(clipped, view);
        EXPECT_EQ(clipped.vertices.size(), c.x0 < 70 && c.x1 > -70 ? 4u : 0u) << c.name;
        // Hidden before the next case, and before the final draw: the quad from 260 to 400 would
        // otherwise colour the pixel that is meant to test "Edge".
        r->node()->SetActive(false);
    }
    // What shows is drawn as before.
    AddMesh("Edge", Quad(260, -10, 400, 10, Color(0, 1, 0)));
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(265, 0), Color(0, 1, 0)));
}

TEST_F(RendererTest, SpriteTintAndAtlasRegion)
{
    // Left half opaque white, right half opaque green.
    std::vector<uint8_t> px(8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Pixels are stored row by row with four bytes each, so x = 4, y = 1 starts at byte (8
            // + 4) * 4 = 48. Green is 255 in both halves; red and blue alone tell white from
            // green.
            uint8_t* p = &px[(y * 8 + x) * 4];
            bool left = x < 4;
            p[0] = left ? 255 : 0;
            p[1] = 255;
            p[2] = left ? 255 : 0;
            p[3] = 255;
        }
    auto tex = Texture::FromPixels(8, 4, px);
    ASSERT_TRUE(tex);
    auto atlas = SpriteAtlas::Load(
        tex, R"({"frames":[{"name":"white","x":0,"y":0,"w":4,"h":4},{"name":"green","x":4,"y":0,"w":4,"h":4},)"
             R"({"name":"outside","x":6,"y":0,"w":4,"h":4}]})");
    ASSERT_TRUE(atlas);
    // The third frame spans x = 6 to 10 in a texture 8 px wide. It is dropped by itself, and the
    // two valid frames of the same atlas still load.
    EXPECT_EQ(atlas->spriteCount(), 2); // the frame past the texture edge is skipped
    EXPECT_EQ(atlas->GetSprite("outside"), nullptr);

    Node* w = Node::Create("White");
    w->SetPosition({-100, 0, 0});
    auto* ws = w->AddComponent<SpriteRenderer>();
    ws->sprite = atlas->GetSprite("white");
    ws->size = {100, 100};
    ws->color = Color(1, 0, 0, 0.5f); // half-transparent red over the background
    Node* g = Node::Create("Green");
    g->SetPosition({100, 0, 0});
    auto* gs = g->AddComponent<SpriteRenderer>();
    gs->sprite = atlas->GetSprite("green");
    gs->size = {100, 100};
    Renderer::DrawFrame();

    // Tinting the white sprite gives red at half opacity, so each channel is the mean of red and
    // the background: about 132, 10 and 15 in bytes. The alpha is set to 1 because the target
    // pixel stays opaque.
    Color blended = Color(1, 0, 0) * 0.5f + Background * 0.5f;
    EXPECT_TRUE(SameColor(At(-100, 0), blended.WithAlpha(1), 2));
    EXPECT_TRUE(SameColor(At(100, 0), Color(0, 1, 0), 2));
    EXPECT_TRUE(SameColor(At(100, 60), Background)); // outside the quad
}

TEST_F(RendererTest, ScreenshotIsAPngWithTopRowFirst)
{
    // The quad fills the full width and the top 100 px of the view, so an image written upside
    // down would show the colour in its last rows instead.
    AddMesh("Top", Quad(-270, 380, 270, 480, Color(1, 1, 0)));
    Renderer::DrawFrame();
    auto path = std::filesystem::temp_directory_path() / "vantor_renderer_test.png";
    ASSERT_TRUE(Renderer::SaveScreenshot(path.string()));
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // Converting to RGBA32 fixes the byte order as red, green, blue, alpha, whatever format the
    // PNG loader chose, so the bytes can be read directly.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, Width);
    EXPECT_EQ(rgba->h, Height);
    auto pixel = [&](int x, int y) {
        // Rows are `pitch` bytes apart, which may be more than width * 4 when the surface pads
        // them.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color::FromBytes(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(SameColor(pixel(10, 10), Color(1, 1, 0)));          // the top band is at the top of the file
    EXPECT_TRUE(SameColor(pixel(10, Height - 10), Background));
    SDL_FreeSurface(rgba);
    std::filesystem::remove(path);
    EXPECT_FALSE(Renderer::SaveScreenshot("/nonexistent-dir/x.png"));
}

TEST_F(RendererTest, CameraConvertsBetweenScreenAndWorld)
{
    // The camera is moved off the origin so that a conversion that ignores its position fails. The
    // z of 10 passed in below is the distance from the camera to the z = 0 plane.
    camera->node()->SetPosition({10, 20, -10});
    Vector3 centre = camera->ScreenToWorldPoint({270, 480, 10});
    EXPECT_NEAR(centre.x, 10, 1e-3);
    EXPECT_NEAR(centre.y, 20, 1e-3);
    Vector3 corner = camera->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(corner.x, 10 - 270, 1e-2);
    EXPECT_NEAR(corner.y, 20 - 480, 1e-2);
    // The point is 100 right of and 100 below the camera, which gives 270 + 100 = 370 and 480 -
    // 100 = 380.
    Vector3 s = camera->WorldToScreenPoint({110, -80, 0});
    EXPECT_NEAR(s.x, 370, 1e-2);
    EXPECT_NEAR(s.y, 380, 1e-2);
    EXPECT_NEAR(s.z, 10, 1e-3); // distance in front of the camera
    Vector3 v = camera->ViewportToWorldPoint({1, 1, 0});
    EXPECT_NEAR(v.x, 10 + 270, 1e-2);
    EXPECT_NEAR(v.y, 20 + 480, 1e-2);

    // Perspective: a point projects and un-projects to itself at its depth.
    camera->orthographic = false;
    camera->fieldOfView = 60;
    Vector3 world{35, -12, 40};
    Vector3 screen = camera->WorldToScreenPoint(world);
    // The z of `screen` carries the depth, here 40 + 10 = 50. Without it the pixel would stand for
    // a whole ray and could not be turned back into one point.
    Vector3 back = camera->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, world.x, 1e-2);
    EXPECT_NEAR(back.y, world.y, 1e-2);
    EXPECT_NEAR(back.z, world.z, 1e-2);
    EXPECT_EQ(camera->pixelWidth(), Width);
    EXPECT_EQ(camera->pixelHeight(), Height);
}

TEST_F(RendererTest, PerspectiveCameraDrawsWhatItProjects)
{
    camera->orthographic = false;
    // At 60 units in front the view is about 39 x 69 units wide.
    AddMesh("Sq", Quad(-3, -3, 3, 3, Color(0, 1, 1)), {8, 0, 50});
    Renderer::DrawFrame();
    Vector3 s = camera->WorldToScreenPoint({8, 0, 50});
    // 960 px over about 69 units is roughly 13.9 px per unit, so x = 8 lands near 270 + 111 = 381.
    // Drawn without perspective at one pixel per unit it would be at 278.
    EXPECT_GT(s.x, 270 + 50); // well right of centre: x is divided by depth, not drawn flat
    EXPECT_TRUE(SameColor(Renderer::ReadPixel(int(s.x), int(s.y)), Color(0, 1, 1)));
    Vector3 off = camera->WorldToScreenPoint({-8, 0, 50});
    EXPECT_TRUE(SameColor(Renderer::ReadPixel(int(off.x), int(off.y)), Background));
}

TEST_F(RendererTest, PngFilesAndBytesLoadIntoTexturesAndAtlases)
{
    // A 2 x 1 picture: a red and a blue pixel, written as PNG and read back three ways.
    auto tex = Texture::FromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
    ASSERT_TRUE(tex);
    // The surface uses the texture's pixels in place, so `tex` has to outlive it. The 8 is the row
    // length: two pixels of four bytes.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(tex->Pixels()), 2, 1, 32, 8,
                                                        SDL_PIXELFORMAT_RGBA32);
    auto dir = std::filesystem::temp_directory_path();
    auto png = (dir / "vantor_atlas_test.png").string();
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(png, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto fromFile = Texture::FromFile(png);
    auto fromBytes = Texture::FromPngBytes(bytes.data(), bytes.size());
    for (const auto& t : {fromFile, fromBytes}) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 2);
        // The packed value has red in the highest byte and alpha in the lowest, so blue with alpha
        // 128 reads 0x0000FF80.
        EXPECT_EQ(t->GetPixelRGBA(0, 0), 0xFF0000FFu);
        EXPECT_EQ(t->GetPixelRGBA(1, 0), 0x0000FF80u);
        EXPECT_EQ(t->GetPixelRGBA(2, 0), 0u); // outside
    }
    auto json = (dir / "vantor_atlas_test.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadFiles opens it. The frame "bad" has no rectangle and must be skipped without
    // losing "blue".
    std::ofstream(json) << R"({"frames":[{"name":"blue","x":1,"y":0,"w":1,"h":1},{"name":"bad"}]})";
    auto atlas = SpriteAtlas::LoadFiles(png, json, 1);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->spriteCount(), 1);
    auto blue = atlas->GetSprite("blue");
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->rect, Rect(1, 0, 1, 1));
    EXPECT_EQ(blue->worldSize(), Vector2(1, 1));
    EXPECT_EQ(SpriteAtlas::LoadFiles(png, (dir / "missing.json").string()), nullptr);
    std::filesystem::remove(png);
    std::filesystem::remove(json);
}

TEST_F(RendererTest, CamerasDrawOnlyTheLayersInTheirMask)
{
    AddMesh("Default", Quad(-100, -10, -50, 10, Color(0, 1, 0)));
    MeshRenderer* b = AddMesh("Hidden", Quad(50, -10, 100, 10, Color(0, 1, 0)));
    b->node()->layer = 5;
    // Clears bit 5 alone, so the camera still draws every other layer, including the one new nodes
    // get.
    camera->cullingMask = ~(1u << 5);
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(-75, 0), Color(0, 1, 0)));
    EXPECT_TRUE(SameColor(At(75, 0), Background));
    // A second camera drawing only layer 5 over the first one, without clearing it.
    Node* second = Node::Create("Overlay");
    second->SetPosition({0, 0, -10});
    Camera* overlay = second->AddComponent<Camera>();
    overlay->orthographicSize = camera->orthographicSize;
    overlay->depth = 1;
    // Clearing here would wipe the first camera's quad, which the check at -75 expects to find.
    // The equal orthographic size makes both cameras map a world point to the same pixel.
    overlay->clearToBackground = false;
    overlay->cullingMask = 1u << 5;
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(-75, 0), Color(0, 1, 0)));
    EXPECT_TRUE(SameColor(At(75, 0), Color(0, 1, 0)));
}

TEST(TextureTest, BadInputIsRefusedWithALogLine)
{
    Log::SetCapture(true);
    // Lines captured earlier must not count towards the four expected at the end, one for each
    // refused input.
    Log::ClearCaptured();
    Log::SetEchoToStderr(false);
    EXPECT_EQ(Texture::FromFile("/nonexistent/none.png"), nullptr);
    const char junk[] = "not a png";
    EXPECT_EQ(Texture::FromPngBytes(junk, sizeof junk), nullptr);
    EXPECT_EQ(Texture::FromPixels(4, 4, std::vector<uint8_t>(10)), nullptr);
    // The 1 x 1 texture has its full 4 bytes and is valid, so the refusal comes from the JSON. The
    // call before it fails on size: 4 x 4 pixels need 64 bytes and get 10.
    EXPECT_EQ(SpriteAtlas::Load(Texture::FromPixels(1, 1, std::vector<uint8_t>(4)), "{broken"), nullptr);
    EXPECT_GE(Log::Captured().size(), 4u);
    Log::SetCapture(false);
    Log::SetEchoToStderr(true);
}

} // namespace

// Only an opaque, untextured rectangle over the whole target hides what was drawn before it.
TEST(RenderBatchTest, OnlyAnOpaqueRectangleOverTheWholeTargetCoversIt)
{
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        uint8_t alpha;
        bool textured;
        bool sideShared; // the two triangles share a side, not the diagonal: half the rectangle twice
        bool clipped;
        bool covers;
    };
    const Case cases[] = {
        {"the whole target", 0, 0, 100, 50, 255, false, false, false, true},
        {"reaching past every edge", -10, -10, 120, 60, 255, false, false, false, true},
        {"one pixel short", 0, 0, 100, 49, 255, false, false, false, false},
        {"nearly opaque", 0, 0, 100, 50, 254, false, false, false, false},
        {"a texture, opaque or not", 0, 0, 100, 50, 255, true, false, false, false},
        {"two halves over one half", 0, 0, 100, 50, 255, false, true, false, false},
        {"clipped to a part", 0, 0, 100, 50, 255, false, false, true, false},
    };
    const auto texture = engine::Texture::FromPixels(1, 1, {255, 255, 255, 255});
    ASSERT_TRUE(texture);
    for (const Case& c : cases) {
        engine::RenderBatch batch;
        batch.targetWidth = 100;
        batch.targetHeight = 50;
        if (c.clipped) batch.clip = {0, 0, 50, 50};
        // Something else first, as in a screen's batch.
        const int first = batch.Begin(nullptr);
        const uint8_t grey[4] = {90, 90, 90, 255};
        for (int i = 0; i < 3; ++i) batch.AddVertex(float(i * 10), float(i * 5), grey);
        batch.AddTriangle(first, first + 1, first + 2);
        // Begin returns the index that the next added vertex will have, so triangles are built
        // from `base`. With three vertices already added, the rectangle does not start at zero.
        const int base = batch.Begin(c.textured ? texture.get() : nullptr);
        const uint8_t rgba[4] = {10, 20, 30, c.alpha};
        batch.AddVertex(c.x0, c.y0, rgba);
        batch.AddVertex(c.x1, c.y0, rgba);
        batch.AddVertex(c.x1, c.y1, rgba);
        batch.AddVertex(c.x0, c.y1, rgba);
        batch.AddTriangle(base, base + 1, base + 2);
        // Both triangles then stand on the bottom side and leave the top middle open. Their areas
        // still add up to the full 100 x 50, so comparing areas alone would wrongly report cover.
        if (c.sideShared) batch.AddTriangle(base, base + 1, base + 3);
        else batch.AddTriangle(base, base + 2, base + 3);
        EXPECT_EQ(batch.CoversTarget(), c.covers) << c.what;
    }
}
