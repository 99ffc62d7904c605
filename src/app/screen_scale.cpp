/*
 * Corrects a node's proportions for the stretched screen and recognizes image files by their
 * endings.
 */
#include "app/screen_scale.h"

#include <cctype>

#include "app/enviroment.h"
#include "engine/core/node.h"

void ApplyScreenScale(engine::Node* node) {
    if (!node) return;
    const CEnviroment* env = CEnviroment::Instance();
    // Multiplies the present scale, so a second call corrects twice: 0.5 with a factor of 1.2
    // gives 0.6, then 0.72.
    node->setScaleX(node->getScaleX() * env->GetScaleX());
    node->setScaleY(node->getScaleY() * env->GetScaleY());
}

bool IsImageFile(const std::string& name) {
    std::string lower;
    for (unsigned char c : name) lower += static_cast<char>(std::tolower(c));
    auto endsWith = [&lower](const std::string& tail) {
        // The length test keeps the subtraction from wrapping on names shorter than the ending.
        return lower.size() >= tail.size() &&
               lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        if (endsWith(ext) || endsWith(std::string(ext) + ".cpt")) return true;
    }
    return false;
}
