// Part of the platform layer: the program's own SDL event numbers, for the events that the
// X11 event reader (x11_event_reader.h) makes of raw X events in their place among SDL's,
// so that the event pump's one switch dispatches them with SDL's.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace player {

// A control character that X yielded for a key press (in event.user.code), a click, a
// double click.
inline constexpr std::uint32_t kControlCharacterEvent = SDL_USEREVENT;
inline constexpr std::uint32_t kClickEvent = SDL_USEREVENT + 1;
inline constexpr std::uint32_t kDoubleClickEvent = SDL_USEREVENT + 2;
inline constexpr int kOwnEvents = 3;

}  // namespace player
