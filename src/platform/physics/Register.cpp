/*
 * Tells the type registry which physics components exist and which of their fields it can reach by
 * name. The three collider types share one list of base fields, to which each adds its own shape
 * field. A field added to a component stays unknown to the registry until it is listed here.
 */
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace pelomir::platform {

void RegisterPhysicsTypes(TypeRegistry& reg) {
    reg.AddEnum<BodyType2D>("BodyType2D", {{"Dynamic", BodyType2D::Dynamic},
                                            {"Kinematic", BodyType2D::Kinematic},
                                            {"Static", BodyType2D::Static}});
    reg.AddComponent<Rigidbody2D>("Rigidbody2D", {
        Field("bodyType", &Rigidbody2D::bodyType),
        Field("gravityScale", &Rigidbody2D::gravityScale),
        Field("drag", &Rigidbody2D::drag),
        Field("angularDrag", &Rigidbody2D::angularDrag),
        Field("mass", &Rigidbody2D::mass),
        Field("fixedRotation", &Rigidbody2D::fixedRotation),
    });
    // Builds a fresh list on each call, since every collider type appends to its copy and then
    // moves it into the registry. A field added here reaches all three.
    auto common = [] {
        return std::vector<FieldInfo>{
            Field("isTrigger", &Collider2D::isTrigger), Field("offset", &Collider2D::offset),
            Field("density", &Collider2D::density),     Field("friction", &Collider2D::friction),
            Field("bounciness", &Collider2D::bounciness),
        };
    };
    auto box = common();
    box.push_back(Field("size", &BoxCollider2D::size));
    reg.AddComponent<BoxCollider2D>("BoxCollider2D", std::move(box));
    auto circle = common();
    circle.push_back(Field("radius", &CircleCollider2D::radius));
    reg.AddComponent<CircleCollider2D>("CircleCollider2D", std::move(circle));
    auto poly = common();
    poly.push_back(Field("points", &PolygonCollider2D::points));
    reg.AddComponent<PolygonCollider2D>("PolygonCollider2D", std::move(poly));
}

}  // namespace pelomir::platform
