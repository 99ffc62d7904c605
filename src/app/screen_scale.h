// Small shared rules of scenes: proportion correction and image-file names.
#pragma once

#include <string>

namespace engine {
class Node;
}

// Multiplies the node's X scale by CEnviroment::GetScaleX() and its Y scale
// by GetScaleY(), undoing the exact-fit stretch so that the node keeps its
// proportions. Nothing for null.
void ApplyScreenScale(engine::Node* node);

// True when name, in any letter case, ends in ".png", ".jpg" or ".jpeg",
// possibly followed by ".cpt".
bool IsImageFile(const std::string& name);
