#pragma once

// Settings of Qt's platform layer that suit a clock left running all day, made before the
// application object exists. A setting the user made in the environment wins.
void applyPlatformDefaults();
