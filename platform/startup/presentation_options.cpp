#include "startup/presentation_choice.h"

namespace platform {

std::span<const PresentationOption> presentationOptions() { return {}; }

}  // namespace platform
