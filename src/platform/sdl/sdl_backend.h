// The window's backend: an SDL window, the audio device, the keyboard and the game controllers.
#pragma once

namespace platform {

// Makes the window's backend (once) and installs it: platform.h's operations go to it from now on.
void UseSdlBackend();

}  // namespace platform
