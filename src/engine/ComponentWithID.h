#pragma once
// Base of components that keep a record in the save store under their own identifier.
#include <memory>

#include "engine/IdHolder.h"
#include "platform/core/Component.h"

namespace pelomir {

class ComponentWithID : public platform::Component {
public:
    std::shared_ptr<SQLIdHolder> ID;
};

}  // namespace pelomir
