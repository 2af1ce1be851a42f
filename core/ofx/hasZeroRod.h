#pragma once

// Whether a clip has nothing to show at a time.

#include <Clip.h>

// True for a null clip, or when the clip's region of definition at the time, each coordinate
// truncated toward zero, is all zero.
bool hasZeroRod(OFX::Clip* clip, double time);
