#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/display.h"

namespace platform::render {

// The filter's parameters rounded to the steps the cache tells apart;
// nothing when the filter leaves the pixels as they are.
std::optional<std::string> filterKey(const Filter& f);

// A filtered copy of RGBA32 pixels (the caller frees it); alpha is kept.
// Exposure multiplies by 2^exposure, brightness adds its intensity,
// contrast scales around mid grey, hue turns the colours by its angle,
// invert takes the complement.
SDL_Surface* applyFilter(SDL_Surface* rgba, const Filter& f);

}  // namespace platform::render
