/*
 * Registers the drawing enums and components with the type registry, pairing each text name with
 * an enumerator or a member pointer. The names are chosen separately from the C++ identifiers, so
 * a member can be renamed without touching its text name. Changing a text name instead changes
 * what serialized data has to say.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLayout.h"

namespace pelomir::platform {

void RegisterRenderTypes(TypeRegistry& reg) {
    // A new ShapeKind enumerator needs an entry here to have a text name, and a case in
    // ShapeOutline or its own branch in ShapeRenderer::Draw to be visible.
    reg.AddEnum<ShapeKind>("ShapeKind", {{"Rect", ShapeKind::Rect},
                                         {"RoundedRect", ShapeKind::RoundedRect},
                                         {"Circle", ShapeKind::Circle},
                                         {"Ellipse", ShapeKind::Ellipse},
                                         {"Polygon", ShapeKind::Polygon},
                                         {"Line", ShapeKind::Line}});
    reg.AddEnum<FontWeight>("FontWeight", {{"Regular", FontWeight::Regular}, {"Bold", FontWeight::Bold}});
    reg.AddEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                           {"UpperCenter", TextAnchor::UpperCenter},
                                           {"UpperRight", TextAnchor::UpperRight},
                                           {"MiddleLeft", TextAnchor::MiddleLeft},
                                           {"MiddleCenter", TextAnchor::MiddleCenter},
                                           {"MiddleRight", TextAnchor::MiddleRight},
                                           {"LowerLeft", TextAnchor::LowerLeft},
                                           {"LowerCenter", TextAnchor::LowerCenter},
                                           {"LowerRight", TextAnchor::LowerRight}});
    reg.AddComponent<Camera>("Camera", {Field("OrthographicSize", &Camera::OrthographicSize),
                                        Field("BackgroundColor", &Camera::BackgroundColor)});
    // Sprite is a std::string holding a content key, so KeyField sends it through the asset key
    // codec in both directions. The text name Color stands for the member Tint.
    reg.AddComponent<SpriteRenderer>("SpriteRenderer", {KeyField("Sprite", &SpriteRenderer::Sprite),
                                                        Field("Color", &SpriteRenderer::Tint),
                                                        Field("FlipX", &SpriteRenderer::FlipX),
                                                        Field("FlipY", &SpriteRenderer::FlipY),
                                                        Field("SortingOrder", &SpriteRenderer::SortingOrder),
                                                        Field("PixelsPerUnit", &SpriteRenderer::PixelsPerUnit),
                                                        Field("Size", &SpriteRenderer::Size)});
    // The fields are registered together whatever the shape, but drawing reads only some of them:
    // Points for Polygon and Line, LineWidth for Line, Radius for RoundedRect, and Size for the
    // rest. Color is stored in Fill.
    reg.AddComponent<ShapeRenderer>("ShapeRenderer", {Field("Shape", &ShapeRenderer::Shape),
                                                      Field("Size", &ShapeRenderer::Size),
                                                      Field("Radius", &ShapeRenderer::Radius),
                                                      Field("Points", &ShapeRenderer::Points),
                                                      Field("LineWidth", &ShapeRenderer::LineWidth),
                                                      Field("Color", &ShapeRenderer::Fill),
                                                      Field("SortingOrder", &ShapeRenderer::SortingOrder)});
}

}  // namespace pelomir::platform
