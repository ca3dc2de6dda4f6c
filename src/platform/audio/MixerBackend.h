#pragma once
// The SDL2_mixer backend; only Audio.cpp sees it.
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace pelomir::platform {

// Opens the sound device; nullptr (and the reason in `why`) when there is none.
std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& why);

}  // namespace pelomir::platform
