#pragma once
// What a block is for, as tools show it. Nothing reads it at run time.
#include <cstdint>
#include <string>
#include <utility>

namespace pelomir {

enum class NodeType : int32_t { Setup = 0, Check = 1, Action = 2 };

// Tag a block type carries for editor tooling (a static member, say).
class NodeAttribute {
public:
    NodeAttribute(NodeType type, std::string name) : nodeType_(type), nodeName_(std::move(name)) {}
    NodeType nodeType() const { return nodeType_; }
    const std::string& NodeName() const { return nodeName_; }

private:
    NodeType nodeType_;
    std::string nodeName_;
};

}  // namespace pelomir
